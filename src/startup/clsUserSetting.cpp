#include "clsUserSetting.h"

#include "platform/EdiError.h"
#include "platform/FileCause.h"
#include "platform/Services.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QTime>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <mutex>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Prop = clsUserSetting::Prop;
using Type = clsUserSetting::Type;
using Rule = clsUserSetting::Rule;
using Section = clsUserSetting::Section;

const clsUserSetting::Property kProperties[] = {
#define EDI060_USER_SETTING_ROW(name, key, section, type, rule, def)                               \
    {#name, key, Section::section, Type::type, Rule::rule, def},
    EDI060_USER_SETTINGS(EDI060_USER_SETTING_ROW)
#undef EDI060_USER_SETTING_ROW
};
static_assert(std::size(kProperties) == static_cast<size_t>(Prop::Count));

const QString kApplication = QStringLiteral("Velmora");
const QString kProtectedTag = QStringLiteral("enc1:");

QString& storeOverride() {
    static QString path;
    return path;
}

QString& keyOverride() {
    static QString path;
    return path;
}

// The file of the store: the override, else where the platform's per-user store of the
// application keeps it (QSettings reads it as soon as it is made, so it is named first).
QString storePath() {
    const QString& file = storeOverride();
    if (!file.isEmpty())
        return file;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/%1/%1.conf").arg(kApplication);
}

std::unique_ptr<QSettings> openStore() {
    QString cause;
    if (!clsUserSetting::storeIsUsable(&cause))
        throw FileError(cause);
    const QString& file = storeOverride();
    if (!file.isEmpty())
        return std::make_unique<QSettings>(file, QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, kApplication,
                                       kApplication);
}

QString settingPath(const clsUserSetting::Property& p) {
    return clsUserSetting::sectionName(p.section) + QLatin1Char('/') + QString::fromUtf8(p.key);
}

// The stored text of a key; false when the key is missing.
bool readStored(const clsUserSetting::Property& p, QString& value) {
    auto store = openStore();
    if (store->status() != QSettings::NoError)
        throw FileError(QStringLiteral("The per-user settings store cannot be read."));
    const QVariant v = store->value(settingPath(p));
    if (!v.isValid())
        return false;
    // A hand-edited INI value with commas comes back as a list; it is still one text.
    if (v.typeId() == QMetaType::QStringList)
        value = v.toStringList().join(QLatin1Char(','));
    else
        value = v.toString();
    return true;
}

void writeStored(const clsUserSetting::Property& p, const QString& value) {
    auto store = openStore();
    store->setValue(settingPath(p), value);
    store->sync();
    if (store->status() != QSettings::NoError)
        throw FileError(QStringLiteral("The per-user settings store cannot be written."));
}

// ---- Integer conversions ----

qint32 toIntegerType(double value, Type type) {
    // Half goes to the even neighbour under the default rounding mode.
    const double r = std::nearbyint(value);
    const double lo = type == Type::Int16 ? -32768.0 : -2147483648.0;
    const double hi = type == Type::Int16 ? 32767.0 : 2147483647.0;
    if (!std::isfinite(r) || r < lo || r > hi)
        throw RangeError(QStringLiteral("Overflow"));
    return static_cast<qint32>(r);
}

// Length of the longest leading part of s that reads as a decimal number (sign, digits, a
// fraction, an exponent); 0 when there is none.
qsizetype leadingNumberLength(const QString& s) {
    qsizetype i = 0;
    const qsizetype n = s.size();
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        ++i;
    qsizetype digits = 0;
    while (i < n && s[i].isDigit() && s[i].unicode() < 0x80) {
        ++i;
        ++digits;
    }
    if (i < n && s[i] == QLatin1Char('.')) {
        qsizetype j = i + 1;
        qsizetype fraction = 0;
        while (j < n && s[j].isDigit() && s[j].unicode() < 0x80) {
            ++j;
            ++fraction;
        }
        if (digits + fraction > 0) {
            i = j;
            digits += fraction;
        }
    }
    if (digits == 0)
        return 0;
    if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E') ||
                  s[i] == QLatin1Char('d') || s[i] == QLatin1Char('D'))) {
        qsizetype j = i + 1;
        if (j < n && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-')))
            ++j;
        const qsizetype expStart = j;
        while (j < n && s[j].isDigit() && s[j].unicode() < 0x80)
            ++j;
        if (j > expStart)
            i = j;
    }
    return i;
}

double parseDecimal(QString s) {
    for (QChar& c : s)
        if (c == QLatin1Char('d') || c == QLatin1Char('D'))
            c = QLatin1Char('e');
    bool ok = false;
    const double d = QLocale::c().toDouble(s, &ok);
    if (!ok)
        throw RangeError(QStringLiteral("Overflow"));
    return d;
}

// ---- Dates and times ----

QDate parseDate(const QString& text) {
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t.left(10), Qt::ISODate);
    if (d.isValid() &&
        (t.size() == 10 || t.at(10) == QLatin1Char(' ') || t.at(10) == QLatin1Char('T')))
        return d;
    static const char* const formats[] = {"yyyy/M/d", "yyyy.M.d", "yyyy. M. d", "yyyy. M. d.",
                                          "yyyy-M-d"};
    for (const char* f : formats) {
        d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    d = QLocale().toDate(t, QLocale::ShortFormat);
    if (d.isValid())
        return d;
    throw ConversionError(QStringLiteral("Type mismatch: the stored text is not a date."));
}

// The module's short date form (the Korean system's "yyyy-MM-dd").
QString shortDate(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// "hh:mm AMPM": hour of the 12-hour clock in two digits, minute, the locale's designator.
QString amPmTime(const QTime& t) {
    int h = t.hour() % 12;
    if (h == 0)
        h = 12;
    const QLocale locale;
    return QStringLiteral("%1:%2 %3")
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.hour() < 12 ? locale.amText() : locale.pmText());
}

bool parseTime(const QString& text, QTime& out) {
    const QString t = text.trimmed();
    const QLocale locale;
    const QString am = locale.amText();
    const QString pm = locale.pmText();
    // A designator in front (the Korean order) or behind, in the locale's words or AM/PM.
    QString rest = t;
    int half = -1; // -1 none, 0 morning, 1 afternoon
    auto take = [&](const QString& word, int which) {
        if (word.isEmpty() || half != -1)
            return;
        if (rest.startsWith(word, Qt::CaseInsensitive)) {
            rest = rest.mid(word.size()).trimmed();
            half = which;
        } else if (rest.endsWith(word, Qt::CaseInsensitive)) {
            rest = rest.left(rest.size() - word.size()).trimmed();
            half = which;
        }
    };
    take(am, 0);
    take(pm, 1);
    take(QStringLiteral("AM"), 0);
    take(QStringLiteral("PM"), 1);
    QTime time;
    for (const char* f : {"H:mm:ss", "H:mm", "HH:mm:ss", "HH:mm"}) {
        time = QTime::fromString(rest, QString::fromLatin1(f));
        if (time.isValid())
            break;
    }
    if (!time.isValid())
        return false;
    if (half != -1) {
        if (time.hour() < 1 || time.hour() > 12)
            return false;
        const int h = time.hour() % 12 + (half == 1 ? 12 : 0);
        time = QTime(h, time.minute(), time.second());
    }
    out = time;
    return true;
}

// ---- Protection of the password ----

constexpr size_t kKeyBytes = crypto_secretbox_KEYBYTES;
using Key = std::array<unsigned char, kKeyBytes>;

// Wipes the key when it leaves scope.
struct KeyHolder {
    Key key{};
    ~KeyHolder() { sodium_memzero(key.data(), key.size()); }
};

void ensureSodium() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = sodium_init() >= 0; });
    if (!ready)
        throw ComponentError(QStringLiteral("The data protection library cannot start."));
}

// Reads the key file; false when it is missing or not a key.
bool readKey(const QString& path, Key& key) {
    const QByteArray native = QFile::encodeName(path);
    // Not blocking: a FIFO at the key's name must not keep the read waiting.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
              st.st_size == static_cast<off_t>(kKeyBytes);
    if (ok && (st.st_mode & (S_IRWXG | S_IRWXO)))
        ::fchmod(fd, S_IRUSR | S_IWUSR); // keep it the user's alone
    if (ok) {
        size_t got = 0;
        while (got < kKeyBytes) {
            const ssize_t n = ::read(fd, key.data() + got, kKeyBytes - got);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        ok = got == kKeyBytes;
    }
    ::close(fd);
    return ok;
}

// Creates a fresh key file readable by the user alone. An existing file that is a key wins (two
// processes creating at once end with the same key); one that is not a key is replaced.
void createKey(const QString& path, Key& key) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray tmpl = QFile::encodeName(path + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(tmpl.data()); // created with mode 0600
    if (fd < 0)
        throw ComponentError(QStringLiteral("The settings key file cannot be created."));
    randombytes_buf(key.data(), key.size());
    size_t put = 0;
    while (put < kKeyBytes) {
        const ssize_t n = ::write(fd, key.data() + put, kKeyBytes - put);
        if (n <= 0)
            break;
        put += static_cast<size_t>(n);
    }
    const bool written = put == kKeyBytes && ::fsync(fd) == 0;
    ::close(fd);
    const QByteArray target = QFile::encodeName(path);
    bool placed = false;
    if (written) {
        if (::link(tmpl.constData(), target.constData()) == 0)
            placed = true;
        else if (errno == EEXIST && readKey(path, key))
            placed = true; // another process was first
        else
            placed = ::rename(tmpl.constData(), target.constData()) == 0;
    }
    ::unlink(tmpl.constData());
    if (!placed)
        throw ComponentError(QStringLiteral("The settings key file cannot be created."));
}

QString protect(const QString& plain) {
    if (plain.isEmpty())
        return QString();
    ensureSodium();
    KeyHolder k;
    const QString path = clsUserSetting::keyFile();
    if (!readKey(path, k.key))
        createKey(path, k.key);
    QByteArray message = plain.toUtf8();
    QByteArray box(static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) +
                       message.size(),
                   Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.constData()),
                          static_cast<unsigned long long>(message.size()), nonce, k.key.data());
    sodium_memzero(message.data(), static_cast<size_t>(message.size()));
    return kProtectedTag + QString::fromLatin1(box.toBase64());
}

// False when the text is protected but cannot be recovered (no key, another key, damaged).
bool unprotect(const QString& stored, QString& plain) {
    plain.clear();
    ensureSodium();
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(kProtectedTag.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    const QByteArray& box = decoded.decoded;
    const auto overhead =
        static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);
    if (box.size() < overhead)
        return false;
    KeyHolder k;
    if (!readKey(clsUserSetting::keyFile(), k.key))
        return false;
    QByteArray message(box.size() - overhead, Qt::Uninitialized);
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    const bool ok = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(message.data()),
                                               nonce + crypto_secretbox_NONCEBYTES,
                                               static_cast<unsigned long long>(box.size()) -
                                                   crypto_secretbox_NONCEBYTES,
                                               nonce, k.key.data()) == 0;
    if (ok)
        plain = QString::fromUtf8(message);
    sodium_memzero(message.data(), static_cast<size_t>(message.size()));
    return ok;
}

QString readPassword(const clsUserSetting::Property& p) {
    QString stored;
    if (!readStored(p, stored) || stored.isEmpty())
        return QString();
    if (stored.startsWith(kProtectedTag)) {
        QString plain;
        return unprotect(stored, plain) ? plain : QString();
    }
    // Still in plain form from an older version: use it and keep it protected from now on. When
    // protection is not possible here the value stays as it is; the read still succeeds.
    try {
        writeStored(p, protect(stored));
    } catch (const EdiError&) {
    }
    return stored;
}

} // namespace

const clsUserSetting::Property& clsUserSetting::property(Prop p) {
    return kProperties[static_cast<int>(p)];
}

QString clsUserSetting::sectionName(Section s) {
    switch (s) {
    case Section::Director:
        return QStringLiteral("원장실 설정");
    case Section::Reception:
        return QStringLiteral("접수실 설정");
    case Section::Product:
        break;
    }
    return QStringLiteral("Velmora");
}

void clsUserSetting::setStoreFile(const QString& path) {
    storeOverride() = path;
}

bool clsUserSetting::storeIsUsable(QString* cause) {
    // A FIFO or device at the store or at its lock file would keep the read waiting for ever;
    // a folder there is no store either.
    const QString path = storePath();
    for (const QString& place : {path, path + QStringLiteral(".lock")}) {
        struct stat st {};
        const QByteArray native = QFile::encodeName(place);
        // The store may be a link the user made; the lock file is never followed.
        const int rc =
            place == path ? ::stat(native.constData(), &st) : ::lstat(native.constData(), &st);
        if (rc == 0 && !S_ISREG(st.st_mode)) {
            if (cause)
                *cause = QStringLiteral("%1 자리에 일반 파일이 아닌 것(%2)이 있어 설정 파일을 "
                                        "읽거나 쓰지 않았습니다. 병원 전산 담당자가 이것을 "
                                        "다른 곳으로 옮긴 뒤에 다시 진행하십시오")
                             .arg(place, FileCause::KindOfMode(st.st_mode));
            return false;
        }
    }
    return true;
}

QString clsUserSetting::storeFile() {
    // Named without reading it: a FIFO there must not keep anyone waiting.
    return storePath();
}

void clsUserSetting::setKeyFile(const QString& path) {
    keyOverride() = path;
}

QString clsUserSetting::keyFile() {
    if (!keyOverride().isEmpty())
        return keyOverride();
    return QFileInfo(storeFile()).absoluteDir().filePath(QStringLiteral("Velmora.key"));
}

QString clsUserSetting::readText(Prop p) const {
    const Property& prop = property(p);
    if (prop.rule == Rule::Protected)
        return readPassword(prop);
    QString value;
    const bool stored = readStored(prop, value);
    switch (prop.rule) {
    case Rule::NoticeDate: {
        const QDate today = Services::clock().today();
        if (stored && !value.isEmpty() && parseDate(value) == today)
            return shortDate(today);
        return shortDate(QDate(9999, 12, 31));
    }
    case Rule::AmPmTime:
        return stored ? value : amPmTime(QTime(0, 0));
    case Rule::BackupFolderDefault:
        return stored ? value : readText(Prop::DBBackupFolder);
    default:
        break;
    }
    if (!stored)
        value = QString::fromUtf8(prop.defaultText);
    if (prop.type != Type::Text) // an integer read as text keeps its decimal form
        return QString::number(readNumber(p));
    return value;
}

qint32 clsUserSetting::readNumber(Prop p) const {
    const Property& prop = property(p);
    if (prop.type == Type::Text)
        throw ArgumentError(QStringLiteral("%1 is a text setting.").arg(QLatin1String(prop.name)));
    QString value;
    if (!readStored(prop, value))
        value = QString::fromUtf8(prop.defaultText);
    return prop.rule == Rule::Lenient ? lenientNumber(value, prop.type)
                                      : strictNumber(value, prop.type);
}

void clsUserSetting::writeText(Prop p, const QString& value) const {
    const Property& prop = property(p);
    switch (prop.rule) {
    case Rule::Protected:
        writeStored(prop, protect(value));
        return;
    case Rule::AmPmTime: {
        // A text that is not a time is kept as it was given.
        QTime t;
        writeStored(prop, parseTime(value, t) ? amPmTime(t) : value);
        return;
    }
    default:
        break;
    }
    if (prop.type != Type::Text) {
        writeNumber(p, strictNumber(value, prop.type));
        return;
    }
    writeStored(prop, value);
}

void clsUserSetting::writeNumber(Prop p, qint32 value) const {
    const Property& prop = property(p);
    if (prop.type == Type::Text) {
        writeText(p, QString::number(value));
        return;
    }
    if (prop.type == Type::Int16 &&
        (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max()))
        throw RangeError(QStringLiteral("Overflow"));
    writeStored(prop, QString::number(value));
}

qint32 clsUserSetting::strictNumber(const QString& text, Type type) {
    const QString t = text.trimmed();
    if (leadingNumberLength(t) != t.size() || t.isEmpty())
        throw ConversionError(QStringLiteral("Type mismatch: the stored text is not a number."));
    return toIntegerType(parseDecimal(t), type);
}

qint32 clsUserSetting::lenientNumber(const QString& text, Type type) {
    // Blanks anywhere in the text are passed over, as the platform's leading-number reading did.
    QString compact;
    compact.reserve(text.size());
    for (const QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') &&
            c != QLatin1Char('\r'))
            compact += c;
    const qsizetype n = leadingNumberLength(compact);
    if (n == 0)
        return 0;
    return toIntegerType(parseDecimal(compact.left(n)), type);
}
