#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Where the KTEDI client (the medical EDI network's client program) lives and how its programs
// are started. The client's root is one setting: the environment variable KTEDI_ROOT when set,
// else the per-user setting "KTEDI 설치 폴더" of the product section, else ~/ktedi. Paths under
// the root are written as the client names them ("tr\GEN_IN", "UI\Bin\SndMap.Exe"); every
// component that exists is matched without regard to letter case, so "UI\Bin" and "ui\bin" are
// one folder.
class clsKTEDIClient {
public:
    static constexpr const char* kRootVariable = "KTEDI_ROOT";

    static QString Root();
    // The per-user setting (empty when none is set) and its change.
    static QString UserSettingRoot();
    static void SetUserSettingRoot(const QString& strRoot);

    // The full path of a path below the root. Components separated by "\" or "/"; each one is
    // replaced by the entry of its folder that has the same name without regard to case, and
    // kept as written from the first one that has no such entry.
    static QString PathOf(const QString& strRelativePath);

    // The client's input folder "tr\GEN_IN", where the claim files and MEDLOG.ENC go.
    static QString InputFolder();

    // Starts a program with a fixed argument list, without a shell and without waiting; true when
    // it was started. Tests replace the starter; null goes back to the real one.
    using Starter = std::function<bool(const QString& strProgram, const QStringList& args)>;
    static void SetStarter(Starter starter);
    static bool Start(const QString& strProgram, const QStringList& args);
};
