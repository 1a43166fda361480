/*
 * Reads a system id from a file and accepts it only when it is 32 or 36 characters of hexadecimal
 * digits and dashes; the boot id's path can be replaced.
 */
#include "SystemIds.h"

#include <QFile>

#include <cctype>

QByteArray SystemIds::InFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // At most 128 bytes are read, so a large file is never read whole.
    const QByteArray id = file.read(128).trimmed();
    if (id.size() != 32 && id.size() != 36)
        return {};
    for (const char c : id) {
        if (!std::isxdigit(static_cast<unsigned char>(c)) && c != '-')
            return {};
    }
    return id;
}

QByteArray SystemIds::ThisBoot() {
    return InFile(BootIdFile());
}

QString& SystemIds::BootIdFile() {
    static QString file = QStringLiteral("/proc/sys/kernel/random/boot_id");
    return file;
}
