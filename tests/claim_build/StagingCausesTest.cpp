// The copy of the template into the temporary claim database when the machine stops it: a full
// disk under EDI_DATA_060, a template another program holds locked.
#include "StagingTestFixture.h"

#include "platform/ComponentHome.h"
#include "support/SmallDisk.h"

#include <QDir>

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(StagingFixture, ACopyOfTheTemplateOnAFullDiskIsToldAsAFullDisk) {
    SmallDisk disk(256 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no small file system can be mounted here";
    // An administrator put EDI_DATA_060 on another disk, which is full.
    ASSERT_TRUE(QFile::link(disk.path(), ComponentHome::path(QStringLiteral("EDI_DATA_060"))));
    disk.fill(4096);
    builder->EP_SetSelectPeriod(0, 0, QDate(2004, 11, 1), QDate(2004, 11, 30));
    builder->EP_SetTempDataBaseFileName();
    EXPECT_FALSE(builder->EW_CopyEDITempDataBase());
    const QString cause = builder->EW_LastFailure().strCause;
    EXPECT_TRUE(cause.startsWith(QStringLiteral("EDITEMP.MDB: 디스크 공간이 부족합니다: ")))
        << cause.toStdString();
    EXPECT_TRUE(cause.contains(QStringLiteral("No space left on device"))) << cause.toStdString();
    EXPECT_FALSE(QFileInfo::exists(builder->EP_GetTempDataBaseFileName()));
}

TEST_F(StagingFixture, ATemplateHeldByAnotherProgramIsToldAsInUse) {
    const QString path = ComponentHome::path(QStringLiteral("EDISTRCT060.MDB"));
    const QByteArray before = bytesOf(path);
    QSqlDatabase other = SqlUtil::openSqlite(path);
    ASSERT_TRUE(SqlUtil::exec(other, QStringLiteral("BEGIN EXCLUSIVE")));
    builder->EP_SetSelectPeriod(0, 0, QDate(2004, 11, 1), QDate(2004, 11, 30));
    builder->EP_SetTempDataBaseFileName();
    EXPECT_FALSE(builder->EW_CopyEDITempDataBase());
    const QString cause = builder->EW_LastFailure().strCause;
    EXPECT_TRUE(cause.contains(path + QStringLiteral(" 파일을 다른 프로그램이 사용하고 있습니다. "
                                                     "잠시 후에 다시 시도하십시오")))
        << cause.toStdString();
    EXPECT_TRUE(cause.contains(QStringLiteral("database is locked")));

    // The template's own check says the same and leaves it where it is.
    QString error;
    EXPECT_FALSE(BundledDatabases::ensureTemplate(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("다른 프로그램이 사용하고 있습니다")))
        << error.toStdString();
    SqlUtil::exec(other, QStringLiteral("ROLLBACK"));
    SqlUtil::closeAndRemove(other);
    EXPECT_EQ(bytesOf(path), before);
    EXPECT_TRUE(QDir(home.path()).entryList({QStringLiteral("*.damaged-*")}).isEmpty());
    EXPECT_TRUE(services.messages().shown().isEmpty());
}
