#include "SamFileSet.h"

#include "clsData2SAM.h"
#include "platform/ComponentHome.h"
#include "platform/Cp949.h"

#include <QFile>

#include <filesystem>
#include <system_error>

const QList<SamFileSet::ClaimFile>& SamFileSet::Files() {
    static const QList<ClaimFile> files = {
        {QStringLiteral("H010"), QStringLiteral("K010"), {QStringLiteral("청구번호")}},
        {QStringLiteral("K020.1"),
         QStringLiteral("K0201"),
         {QStringLiteral("청구번호"), QStringLiteral("명세서일련번호")}},
        {QStringLiteral("K020.2"),
         QStringLiteral("K0202"),
         {QStringLiteral("청구번호"), QStringLiteral("명세서일련번호")}},
        // Treatment lines by 항번호 and 목번호 within a statement, not by 줄번호.
        {QStringLiteral("K020.3"),
         QStringLiteral("K0203"),
         {QStringLiteral("청구번호"), QStringLiteral("명세서일련번호"), QStringLiteral("항번호"),
          QStringLiteral("목번호")}},
        {QStringLiteral("K020.4"),
         QStringLiteral("K0204"),
         {QStringLiteral("청구번호"), QStringLiteral("명세서일련번호"), QStringLiteral("줄번호")}},
    };
    return files;
}

bool SamFileSet::WriteAll(const QString& strDataBase, const QString& strDictionary,
                          const QString& strFolder, QString* strFailedFile) {
    QStringList parts;
    auto removeParts = [&parts]() {
        for (const QString& p : parts)
            QFile::remove(p);
    };
    for (const ClaimFile& f : Files()) {
        const QString part = ComponentHome::pathOf(strFolder, QStringLiteral(".") + f.file +
                                                                  QStringLiteral(".part"));
        clsData2SAM converter;
        converter.DSP_SetDataBase(strDataBase);
        converter.DSP_SetSamFile(part);
        converter.DSP_SetDictionary(strDictionary);
        converter.DSP_SetTableName(f.table);
        converter.DSP_SetOrder(f.order);
        QFile::remove(part);
        parts << part;
        if (!converter.DSW_Convert()) {
            removeParts();
            if (strFailedFile)
                *strFailedFile = f.file;
            return false;
        }
    }
    for (qsizetype i = 0; i < parts.size(); ++i) {
        std::error_code ec;
        std::filesystem::rename(
            QFile::encodeName(parts.at(i)).toStdString(),
            QFile::encodeName(ComponentHome::pathOf(strFolder, Files().at(i).file)).toStdString(),
            ec);
        if (ec) {
            removeParts();
            if (strFailedFile)
                *strFailedFile = Files().at(i).file;
            return false;
        }
    }
    return true;
}

bool SamFileSet::WriteSet(const QString& strDataBase, const QString& strDictionary,
                          const QString& strFolder, const QStringList& medlogLines,
                          const std::function<void(const QString&)>& onFile, QString* strFailedFile,
                          QString* strCause) {
    if (onFile)
        onFile(Files().first().file);
    if (!WriteAll(strDataBase, strDictionary, strFolder, strFailedFile)) {
        if (strCause)
            *strCause = strFailedFile ? *strFailedFile : QString();
        return false;
    }
    if (medlogLines.isEmpty())
        return true;
    if (onFile)
        onFile(QStringLiteral("MEDLOG.ENC"));
    if (!Cp949::writeLines(ComponentHome::pathOf(strFolder, QStringLiteral("MEDLOG.ENC")),
                           medlogLines)) {
        if (strFailedFile)
            *strFailedFile = QStringLiteral("MEDLOG.ENC");
        return false;
    }
    return true;
}

QString SamFileSet::RecoverHandOver(const QString&) {
    return QString();
}

bool SamFileSet::FindUnencodable(QSqlDatabase, bool, QList<UnencodableValue>& values, QString*) {
    values.clear();
    return true;
}
