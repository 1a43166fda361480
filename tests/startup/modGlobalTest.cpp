#include "startup/modGlobal.h"
#include "platform/Cp949.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {
struct StartCase {
    const char* name;
    bool writeFile;
    QByteArray content; // cp949 bytes
    bool message;
    QStringList expected; // name, reg no, yoyang no, writer, ssn
};

QByteArray cp(const char* utf8) {
    return Cp949::encode(QString::fromUtf8(utf8));
}
} // namespace

TEST(modGlobal, StartUpReadsClinicIdentity) {
    const QStringList full{QStringLiteral("한빛한의원"), QStringLiteral("123-45-67890"),
                           QStringLiteral("12345678"), QStringLiteral("홍길동"),
                           QStringLiteral("700101-1234567")};
    const StartCase cases[] = {
        {"seven lines, no final break", true,
         cp("한빛한의원\nx\n123-45-67890\n12345678\n홍길동\n700101-1234567\ny"), false, full},
        {"three lines",
         true,
         cp("한빛한의원\nx\n123-45-67890\n"),
         true,
         {QStringLiteral("한빛한의원"), QStringLiteral("123-45-67890"), "", "", ""}},
        {"missing file", false, {}, true, {"", "", "", "", ""}},
        {"nine lines", true,
         cp("한빛한의원\nx\n123-45-67890\n12345678\n홍길동\n700101-1234567\ny\n8\n9\n"), false,
         full},
        {"empty line 4",
         true,
         cp("한빛한의원\nx\n123-45-67890\n\n홍길동\n700101-1234567\ny\n"),
         false,
         {QStringLiteral("한빛한의원"), QStringLiteral("123-45-67890"), "",
          QStringLiteral("홍길동"), QStringLiteral("700101-1234567")}},
        {"CR LF file", true,
         cp("한빛한의원\r\nx\r\n123-45-67890\r\n12345678\r\n홍길동\r\n700101-1234567\r\ny\r\n"),
         false, full},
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
        ASSERT_EQ(services.messages().shown().size(), c.message ? 1 : 0);
        if (c.message) {
            const auto& m = services.messages().shown().first();
            EXPECT_EQ(m.title, QStringLiteral("환경 설정"));
            EXPECT_EQ(m.text,
                      QStringLiteral("환결 설정 내용이 바르지 않습니다. 원장실 프로그램에서\n"
                                     "환경설정을 수행하신 후 다시 작업하십시오."));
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
