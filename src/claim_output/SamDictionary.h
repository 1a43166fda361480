#pragma once

#include "platform/BundledDatabases.h"
#include "platform/FileCause.h"

#include <QList>
#include <QString>

// The claim-file dictionary EDIDICT060.MDB: one table per claim table that becomes a claim file
// (K010, K0201, K0202, K0203, K0204), each row one field of the record (FD_Order, FD_Name,
// FD_Type, FD_Length). The field layouts travel inside the library as a CSV text
// (data/claim-file-layouts.csv), so the dictionary can be built wherever the module runs.
class SamDictionary {
public:
    struct Field {
        QString file;  // claim file, e.g. "K020.1"
        QString table; // claim table and dictionary table, e.g. "K0201"
        int order = 0;
        QString name;
        QString type; // "an" text, anything else number
        int length = 0;
    };

    // The fields of one claim file as the dictionary at path lays them out, in FD_Order order:
    // what the claim files are written by and what their size is worked out from. False, with
    // the cause, when the dictionary or its table cannot be read or a width is not a whole
    // number from 0 to 32,767; kind then says what kind of cause it is.
    static bool readFields(const QString& path, const QString& table, QList<Field>& fields,
                           QString* error = nullptr, FileCause::Kind* kind = nullptr);

    // The bundled layout text; empty when the resource is missing.
    static QString bundledLayouts();

    // Parses the layout text (header line "file,table,FD_Order,FD_Name,FD_Type,FD_Length").
    // False, with the line in error, when a line has the wrong number of fields or a number
    // that does not read.
    static bool parseLayouts(const QString& csv, QList<Field>& fields, QString* error = nullptr);

    // Builds the dictionary at targetPath from layout text. The database is made under a
    // temporary name beside the target and renamed over it once complete, so a half-made
    // dictionary never stands under the target's name; on failure the target is as it was.
    static bool createFromLayouts(const QString& csv, const QString& targetPath,
                                  QString* error = nullptr);

    // createFromLayouts with the bundled layouts.
    static bool create(const QString& targetPath, QString* error = nullptr);

    // Makes sure EDIDICT060.MDB in the component folder is sound: created when missing; when it is
    // not a readable database, lacks one of the five tables or one of their FD_ columns, or has a
    // table without a single field, it is set aside under a name that says it is damaged, made
    // anew and the clerk is told once (BundledDatabases::ensureSound). A sound dictionary is left
    // untouched, whatever its fields, and so is one another program holds locked or one that
    // cannot be read (False with the cause). True when a sound file stands there after.
    static bool ensureDictionary(QString* error = nullptr);

    // Whether the dictionary at path is sound in the sense of ensureDictionary; the first
    // shortcoming in why, and in verdict whether it is damaged or only cannot be read now (held
    // locked by another program, no permission).
    static bool isSound(const QString& path, QString* why = nullptr,
                        BundledDatabases::Verdict* verdict = nullptr);

    static constexpr const char* kDictionaryFile = "EDIDICT060.MDB";
    static constexpr const char* kLayoutResource = ":/edi060/claim-file-layouts.csv";
};
