#pragma once

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QStringList>
#include <QTranslator>
#include <gtest/gtest.h>

// Qt's Korean translation for the object's life, when the system has it; Qt's sentences are then
// in Korean, as in the clinic. Tests that fail a database under it show that what the clerk is
// told carries SQLite's own words and none of Qt's.
class QtKorean {
public:
    QtKorean() {
        m_installed = m_translator.load(QStringLiteral("qtbase_ko"),
                                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
                      QCoreApplication::installTranslator(&m_translator);
    }
    ~QtKorean() {
        if (m_installed)
            QCoreApplication::removeTranslator(&m_translator);
    }
    QtKorean(const QtKorean&) = delete;
    QtKorean& operator=(const QtKorean&) = delete;

    // Qt's own sentences of its SQLite driver, as Qt words them in English and in the translation
    // installed.
    static QStringList driverSentences() {
        const struct {
            const char* context;
            const char* text;
        } kSentences[] = {
            {"QSQLiteResult", "Unable to fetch row"},
            {"QSQLiteResult", "Unable to execute statement"},
            {"QSQLiteResult", "Unable to bind parameters"},
            {"QSQLiteDriver", "Unable to begin transaction"},
            {"QSQLiteDriver", "Unable to commit transaction"},
            {"QSQLiteDriver", "Error opening database"},
        };
        QStringList out;
        for (const auto& s : kSentences)
            out << QString::fromLatin1(s.text) << QCoreApplication::translate(s.context, s.text);
        return out;
    }

    // Whether told holds SQLite's words and none of Qt's sentences.
    static ::testing::AssertionResult inSqlitesWords(const QString& told, const QString& sqlite) {
        if (!told.contains(sqlite))
            return ::testing::AssertionFailure()
                   << "\"" << sqlite.toStdString() << "\" not in \"" << told.toStdString() << "\"";
        for (const QString& qt : driverSentences())
            if (told.contains(qt))
                return ::testing::AssertionFailure()
                       << "Qt's \"" << qt.toStdString() << "\" in \"" << told.toStdString() << "\"";
        return ::testing::AssertionSuccess();
    }

private:
    QTranslator m_translator;
    bool m_installed = false;
};
