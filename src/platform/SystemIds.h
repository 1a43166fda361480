#pragma once

#include <QByteArray>
#include <QString>

// The ids the system gives this computer and its boot, as the files that hold them hold them:
// what the module writes beside its own files (locks, the probes and reserves of a run) so that
// what a process of an earlier boot left can be told from what a process living now under the
// same number made.
class SystemIds {
public:
    // An id as systemd's and D-Bus's machine-id files and the kernel's boot id hold it: the id
    // alone, its white space dropped; empty when the file is missing or holds no id (systemd
    // writes "uninitialized" until the first boot has set it up).
    static QByteArray InFile(const QString& path);
    // This boot's id (the kernel's /proc/sys/kernel/random/boot_id, new at every start); empty
    // when it cannot be read.
    static QByteArray ThisBoot();
    // For tests: the file the boot id is read from.
    static QString& BootIdFile();
};
