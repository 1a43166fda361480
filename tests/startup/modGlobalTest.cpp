#include "startup/modGlobal.h"
#include "platform/Cp949.h"
#include "support/FifoWatch.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
struct StartCase {
    const char* name;
    bool writeFile;
    QByteArray content;   // cp949 bytes
    const char* problem;  // the message's line after the two set-up lines (%1: the file's path);
                          // nullptr: no message
    QStringList expected; // name, reg no, yoyang no, writer, ssn
};

QByteArray cp(const char* utf8) {
    return Cp949::encode(QString::fromUtf8(utf8));
}

// The set-up message as the clerk reads it, with the line that names the file and what is wrong.
QString setUpText(const QString& problem) {
    return QStringLiteral("환결 설정 내용이 바르지 않습니다. 원장실 프로그램에서\n"
                          "환경설정을 수행하신 후 다시 작업하십시오.\n") +
           problem;
}
} // namespace

TEST(modGlobal, StartUpReadsClinicIdentity) {
    const QStringList full{QStringLiteral("한빛한의원"), QStringLiteral("123-45-67890"),
                           QStringLiteral("12345678"), QStringLiteral("홍길동"),
                           QStringLiteral("700101-1234567")};
    const StartCase cases[] = {
        {"seven lines, no final break", true,
         cp("한빛한의원\nx\n123-45-67890\n12345678\n홍길동\n700101-1234567\ny"), nullptr, full},
        {"three lines",
         true,
         cp("한빛한의원\nx\n123-45-67890\n"),
         "설정 파일이 일곱 줄보다 짧습니다(3줄): %1",
         {QStringLiteral("한빛한의원"), QStringLiteral("123-45-67890"), "", "", ""}},
        // A final break starts no empty seventh line.
        {"six lines and a final break",
         true,
         cp("한빛한의원\nx\n123-45-67890\n12345678\n홍길동\n700101-1234567\n"),
         "설정 파일이 일곱 줄보다 짧습니다(6줄): %1",
         {QStringLiteral("한빛한의원"), QStringLiteral("123-45-67890"), QStringLiteral("12345678"),
          QStringLiteral("홍길동"), QStringLiteral("700101-1234567")}},
        {"empty file", true, {}, "설정 파일이 일곱 줄보다 짧습니다(0줄): %1", {"", "", "", "", ""}},
        {"missing file", false, {}, "설정 파일이 없습니다: %1", {"", "", "", "", ""}},
        {"nine lines", true,
         cp("한빛한의원\nx\n123-45-67890\n12345678\n홍길동\n700101-1234567\ny\n8\n9\n"), nullptr,
         full},
        {"empty line 4",
         true,
         cp("한빛한의원\nx\n123-45-67890\n\n홍길동\n700101-1234567\ny\n"),
         nullptr,
         {QStringLiteral("한빛한의원"), QStringLiteral("123-45-67890"), "",
          QStringLiteral("홍길동"), QStringLiteral("700101-1234567")}},
        {"CR LF file", true,
         cp("한빛한의원\r\nx\r\n123-45-67890\r\n12345678\r\n홍길동\r\n700101-1234567\r\ny\r\n"),
         nullptr, full},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        FakeServices services;
        modGlobal::ResetForTests();
        if (c.writeFile)
            home.write(QStringLiteral("MAININIT.INI"), c.content);
        modGlobal::EnsureStarted();
        modGlobal::EnsureStarted(); // once per process: no second read, no second message
        ASSERT_EQ(services.messages().shown().size(), c.problem ? 1 : 0);
        if (c.problem) {
            const auto& m = services.messages().shown().first();
            EXPECT_EQ(m.title, QStringLiteral("환경 설정"));
            // The two set-up lines, then the file's full path and what is wrong with it.
            EXPECT_EQ(m.text.toStdString(),
                      setUpText(QString::fromUtf8(c.problem).arg(
                                    QDir(home.path()).filePath(QStringLiteral("MAININIT.INI"))))
                          .toStdString());
            EXPECT_EQ(m.icon, MessageService::Icon::Information);
        }
        EXPECT_EQ(
            (QStringList{modGlobal::strHospitalName, modGlobal::strOfficeRegNo,
                         modGlobal::strYoyanNo, modGlobal::strWriterName, modGlobal::strWriterSSN}),
            c.expected);
    }
    modGlobal::ResetForTests();
}

TEST(modGlobal, FolderEndingInSeparatorFindsTheFile) {
    TempHome home;
    FakeServices services;
    home.write(QStringLiteral("MAININIT.INI"), "a\nb\nc\nd\ne\nf\ng\n");
    const QByteArray old = qgetenv("EDI060_HOME");
    qputenv("EDI060_HOME", (home.path() + QLatin1Char('/')).toLocal8Bit());
    modGlobal::ResetForTests();
    modGlobal::EnsureStarted();
    qputenv("EDI060_HOME", old);
    EXPECT_TRUE(services.messages().shown().isEmpty());
    EXPECT_EQ(modGlobal::strYoyanNo, QStringLiteral("d"));
    modGlobal::ResetForTests();
}

namespace {
// MAININIT.INI's path in the folder, the set-up message EnsureStarted showed (empty when none) and
// nothing read.
struct StartSeen {
    QString text;
    QString hospital;
};

StartSeen startIn(FakeServices& services) {
    modGlobal::ResetForTests();
    services.messages().clear();
    modGlobal::EnsureStarted();
    StartSeen seen;
    seen.hospital = modGlobal::strHospitalName;
    if (services.messages().shown().size() == 1)
        seen.text = services.messages().shown().first().text;
    else if (!services.messages().shown().isEmpty())
        seen.text = QStringLiteral("<%1 messages>").arg(services.messages().shown().size());
    return seen;
}

// The same in a child process that has become an ordinary account (root reads every file); the
// message comes back through a pipe. Empty hospital: the child read nothing.
StartSeen startAsOrdinaryAccount(FakeServices& services) {
    int fds[2];
    if (::pipe(fds) != 0)
        return {QStringLiteral("<no pipe>"), QString()};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const StartSeen seen = startIn(services);
        const QByteArray out = seen.text.toUtf8() + '\0' + seen.hospital.toUtf8();
        const bool written = ::write(fds[1], out.constData(), out.size()) == out.size();
        ::_exit(written ? 0 : 3);
    }
    ::close(fds[1]);
    QByteArray in;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        in.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return {QStringLiteral("<the child failed: %1>").arg(status), QString()};
    const qsizetype nul = in.indexOf('\0');
    return {QString::fromUtf8(in.left(nul)), QString::fromUtf8(in.mid(nul + 1))};
}
} // namespace

// Something other than a readable file where MAININIT.INI belongs: the set-up message names the
// file's full path and what stands there or why it cannot be read, a FIFO never keeps the start
// waiting, and what stands there is left as it is.
TEST(modGlobal, SetUpMessageTellsWhatStandsWhereTheIdentityFileBelongs) {
    enum class Plant { Folder, Fifo, UnreadableFile, UnreadableFolder };
    // The system's text for a refused access: the C library's for the folder, Qt's own for the
    // file, which Qt opens.
    const QString refusedByQt = qt_error_string(EACCES);
    const QString refusedBySystem = QString::fromLocal8Bit(std::strerror(EACCES));
    const struct {
        const char* name;
        Plant plant;
        const char* problem; // %1: the file's path, %2: the system's text for a refused access
        QString refused;
    } cases[] = {
        {"a folder", Plant::Folder, "설정 파일 자리에 폴더가 있습니다: %1", QString()},
        {"a FIFO", Plant::Fifo, "설정 파일 자리에 FIFO가 있습니다: %1", QString()},
        {"a file the account may not read", Plant::UnreadableFile,
         "설정 파일을 읽을 수 없습니다. 쓰기 또는 읽기 권한이 없습니다: %1 (%2)", refusedByQt},
        {"a component folder the account may not enter", Plant::UnreadableFolder,
         "설정 파일을 읽을 수 없습니다. 쓰기 또는 읽기 권한이 없습니다: %1 (%2)", refusedBySystem},
    };
    const QByteArray seven =
        cp("한빛한의원\nx\n123-45-67890\n12345678\n홍길동\n700101-1234567\ny\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        FakeServices services;
        const QString path = home.file(QStringLiteral("MAININIT.INI"));
        std::unique_ptr<FifoWatch> fifo;
        StartSeen seen;
        switch (c.plant) {
        case Plant::Folder:
            ASSERT_TRUE(QDir().mkdir(path));
            seen = startIn(services);
            EXPECT_TRUE(QFileInfo(path).isDir());
            break;
        case Plant::Fifo:
            fifo = std::make_unique<FifoWatch>(path);
            ASSERT_TRUE(fifo->made());
            seen = startIn(services);
            EXPECT_FALSE(fifo->released()) << "the start waited on the FIFO";
            EXPECT_TRUE(fifo->standing());
            break;
        case Plant::UnreadableFile:
        case Plant::UnreadableFolder:
            if (::geteuid() != 0)
                GTEST_SKIP() << "only the superuser can start as another account";
            home.write(QStringLiteral("MAININIT.INI"), seven);
            // The folder open to every account, the file for its owner only; or the file open
            // to all in a folder only its owner may enter.
            ASSERT_EQ(::chmod(QFile::encodeName(home.path()).constData(),
                              c.plant == Plant::UnreadableFile ? 0755 : 0700),
                      0);
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(),
                              c.plant == Plant::UnreadableFile ? 0600 : 0644),
                      0);
            seen = startAsOrdinaryAccount(services);
            QFile kept(path);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), seven);
            break;
        }
        QString problem = QString::fromUtf8(c.problem).arg(path);
        if (!c.refused.isEmpty())
            problem = problem.arg(c.refused);
        EXPECT_EQ(seen.text.toStdString(), setUpText(problem).toStdString());
        EXPECT_TRUE(seen.hospital.isEmpty()) << seen.hospital.toStdString();
    }
    modGlobal::ResetForTests();
}
