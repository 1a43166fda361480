/*
 * Converts between Qt strings and cp949 bytes with iconv, going through UTF-8, and reads and
 * writes cp949 text files as CR LF lines. convert turns each character it cannot convert into "?"
 * and goes on. charByteLength keeps each character's byte count in one shared table, so
 * byteLength, used for byte limits, calls iconv only once for each distinct character.
 */
#include "Cp949.h"

#include "FileCause.h"

#include <QFile>
#include <QSaveFile>

#include <array>
#include <cerrno>
#include <iconv.h>
#include <mutex>

namespace {

// One converter per direction and thread: iconv descriptors carry shift state and are not
// shareable between threads.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts; an input sequence the target cannot hold becomes "?" and is skipped by
    // skipLength bytes (one character).
    QByteArray convert(const QByteArray& in, int (*skipLength)(const char*, size_t)) {
        QByteArray out;
        if (!valid() || in.isEmpty())
            return out;
        // Resets the descriptor's shift state so that state left by an earlier call cannot affect
        // this input.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        // The buffer starts at twice the input plus slack; on E2BIG it doubles and the loop
        // resumes where iconv stopped, because iconv has already advanced both pointers.
        out.resize(in.size() * 2 + 8);
        char* inPtr = const_cast<char*>(in.constData());
        size_t inLeft = static_cast<size_t>(in.size());
        size_t used = 0;
        while (inLeft > 0) {
            char* outPtr = out.data() + used;
            size_t outLeft = static_cast<size_t>(out.size()) - used;
            const size_t rc = iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft);
            used = static_cast<size_t>(outPtr - out.data());
            if (rc != static_cast<size_t>(-1))
                break;
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            // EILSEQ or EINVAL: one character that cannot be converted.
            if (static_cast<size_t>(out.size()) - used < 1)
                out.resize(out.size() * 2);
            out[static_cast<qsizetype>(used++)] = '?';
            const size_t skip =
                std::min(inLeft, static_cast<size_t>(std::max(1, skipLength(inPtr, inLeft))));
            inPtr += skip;
            inLeft -= skip;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        out.resize(static_cast<qsizetype>(used));
        return out;
    }

private:
    iconv_t m_cd;
};

// The length of a UTF-8 sequence from its lead byte, cut to the bytes left; for example, 0xEA
// starts a 3-byte sequence, as Hangul syllables do.
int utf8CharLength(const char* p, size_t left) {
    const auto c = static_cast<unsigned char>(*p);
    int n = 1;
    if (c >= 0xF0)
        n = 4;
    else if (c >= 0xE0)
        n = 3;
    else if (c >= 0xC0)
        n = 2;
    return static_cast<int>(std::min<size_t>(n, left));
}

int cp949CharLength(const char* p, size_t left) {
    const auto c = static_cast<unsigned char>(*p);
    // A lead byte from 0x81 to 0xFE with a second byte after it counts as a two-byte character;
    // any other byte counts as one.
    return (c >= 0x81 && c <= 0xFE && left >= 2) ? 2 : 1;
}

Converter& toCp949() {
    thread_local Converter c("CP949", "UTF-8");
    return c;
}

Converter& fromCp949() {
    thread_local Converter c("UTF-8", "CP949");
    return c;
}

} // namespace

QByteArray Cp949::encode(const QString& text) {
    return toCp949().convert(text.toUtf8(), &utf8CharLength);
}

QString Cp949::decode(const QByteArray& bytes) {
    return QString::fromUtf8(fromCp949().convert(bytes, &cp949CharLength));
}

int Cp949::charByteLength(QChar ch) {
    const char16_t u = ch.unicode();
    if (u < 0x80)
        return 1;
    // A lone surrogate half counts as one byte; byteLength handles a full pair itself.
    if (ch.isSurrogate())
        return 1;
    // Zero marks a character not yet measured, so every stored count is at least 1.
    static std::array<unsigned char, 65536> cache{};
    static std::mutex lock;
    {
        std::lock_guard<std::mutex> g(lock);
        if (cache[u] != 0)
            return cache[u];
    }
    const QByteArray b = encode(QString(ch));
    // A character that encodes as "?" could not be mapped and counts one byte; an empty result is
    // stored as 1.
    const unsigned char n = b == "?" ? 1 : static_cast<unsigned char>(b.size());
    std::lock_guard<std::mutex> g(lock);
    cache[u] = n == 0 ? 1 : n;
    return cache[u];
}

int Cp949::byteLength(const QString& text) {
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i; // one character outside the BMP: written as one "?"
            ++n;
            continue;
        }
        n += charByteLength(ch);
    }
    return n;
}

QStringList Cp949::splitLines(const QByteArray& bytes) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const char c = bytes.at(i);
        if (c == '\r' || c == '\n') {
            // Each break ends a line, and a CR directly followed by LF is one break: "a\r\nb"
            // gives "a" and "b", while "a\r\rb" gives "a", "" and "b".
            lines << decode(bytes.mid(start, i - start));
            if (c == '\r' && i + 1 < n && bytes.at(i + 1) == '\n')
                ++i;
            start = i + 1;
        }
        ++i;
    }
    // Text after the last break becomes a final line; a trailing break adds no empty line.
    if (start < n)
        lines << decode(bytes.mid(start));
    return lines;
}

bool Cp949::readLines(const QString& path, QStringList& lines, QString* error) {
    QFile f(path);
    auto failed = [&] {
        if (error)
            *error = FileCause::OfText(f.errorString(), path);
        return false;
    };
    if (!f.open(QIODevice::ReadOnly))
        return failed();
    const QByteArray all = f.readAll();
    // A read error after a successful open is reported too, instead of splitting partial content.
    if (f.error() != QFileDevice::NoError)
        return failed();
    lines = splitLines(all);
    return true;
}

QByteArray Cp949::encodeLines(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += encode(line) + QByteArrayLiteral("\r\n");
    return bytes;
}

bool Cp949::writeLines(const QString& path, const QStringList& lines, QString* error) {
    QSaveFile f(path);
    auto failed = [&] {
        if (error)
            *error = FileCause::OfText(f.errorString(), path);
        return false;
    };
    // Unbuffered, and written whole: a write the disk takes only in part is then followed by one
    // that the system refuses with its reason (a full disk), which a buffered flush would turn
    // into an unknown error.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed();
    // The error text is taken first, then cancelWriting drops the temporary file so the target
    // keeps its earlier content.
    if (!FileCause::WriteAll(f, encodeLines(lines))) {
        const bool result = failed();
        f.cancelWriting();
        return result;
    }
    if (!f.commit())
        return failed();
    return true;
}
