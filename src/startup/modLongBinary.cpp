#include "modLongBinary.h"

#include "AnnotationControl.h"
#include "ImageControl.h"
#include "PictureBox.h"
#include "platform/ComponentHome.h"
#include "platform/GuardedFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QSqlRecord>

#include <cstdlib>
#include <functional>
#include <memory>
#include <zip.h>

namespace modLongBinary {

namespace {

const QString kSave = QStringLiteral("Save");
const QString kOpen = QStringLiteral("Open");
const QString kPictureFile = QStringLiteral("~pictre.tmp");
const QString kPictureArchive = QStringLiteral("~pictre.zip");
const QString kImageFile = QStringLiteral("~ixpImg.tmp");
const QString kAnnotationFile = QStringLiteral("~nxpImg.tmp");

// The private temporary folder of one transfer, made afresh under a unique name in the component
// folder (else in the system's temporary folder). The component folder is shared: the folder is
// held open and written and emptied through its descriptor, so a link put in its place meanwhile
// is never followed, and it is emptied name by name (the transfer keeps it flat), never
// recursively through a path.
class TempFolder {
public:
    TempFolder() {
        for (const QString& base : {ComponentHome::folder(), QDir::tempPath()})
            if (make(base))
                return;
    }
    ~TempFolder() { remove(); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool isValid() const { return m_folder.isOpen(); }
    QString path() const { return m_folder.anchored(QString()); }
    QString file(const QString& name) const { return m_folder.anchored(name); }
    // Removes the folder with its files now; false when that fails.
    bool remove() {
        if (!m_folder.isOpen())
            return true;
        bool ok = true;
        for (const QString& name : m_folder.names())
            ok = m_folder.RemoveFile(name, nullptr, true) && ok;
        m_folder = GuardedFolder();
        ok = m_parent.RemoveFolder(m_name) && ok;
        m_parent = GuardedFolder();
        return ok;
    }

private:
    bool make(const QString& base) {
        QByteArray name =
            QFile::encodeName(ComponentHome::pathOf(base, QStringLiteral("~~~PIC-XXXXXX")));
        if (!::mkdtemp(name.data())) // mode 0700, a name no one held before
            return false;
        m_name = QFileInfo(QFile::decodeName(name)).fileName();
        m_parent = GuardedFolder::Open(base);
        m_folder = m_parent.Own(m_name, nullptr, false);
        return m_folder.isOpen();
    }

    GuardedFolder m_parent;
    GuardedFolder m_folder;
    QString m_name;
};

bool readFile(const QString& path, QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    bytes = f.readAll();
    return f.error() == QFileDevice::NoError;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

// The field's bytes; false when the record has no such field or it is Null.
bool fieldBytes(const QSqlRecord& rs, const QString& field, QByteArray& bytes) {
    const int i = rs.indexOf(field);
    if (i < 0)
        return false;
    const QVariant v = rs.value(i);
    if (!v.isValid() || v.isNull())
        return false;
    bytes = v.toByteArray();
    return true;
}

bool hasField(const QSqlRecord& rs, const QString& field) {
    return rs.indexOf(field) >= 0;
}

void setField(QSqlRecord& rs, const QString& field, const QByteArray& bytes) {
    rs.setValue(rs.indexOf(field), bytes);
}

// Wildcard match with '*' (any run, folders included) and '?' (one character), ignoring case.
bool wildcardMatch(const QString& pattern, const QString& name) {
    qsizetype p = 0;
    qsizetype n = 0;
    qsizetype starP = -1;
    qsizetype starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == QLatin1Char('?') ||
                                          pattern[p].toCaseFolded() == name[n].toCaseFolded())) {
            ++p;
            ++n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

struct ZipCloser {
    void operator()(zip_t* za) const {
        if (za)
            zip_discard(za);
    }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const {
        if (f)
            zip_fclose(f);
    }
};

bool extractMember(zip_t* za, zip_uint64_t index, const QString& target) {
    std::unique_ptr<zip_file_t, ZipFileCloser> member(zip_fopen_index(za, index, 0));
    if (!member)
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const zip_int64_t n = zip_fread(member.get(), buffer, sizeof buffer);
        if (n < 0) {
            out.cancelWriting();
            return false;
        }
        if (n == 0)
            break;
        if (out.write(buffer, n) != n) {
            out.cancelWriting();
            return false;
        }
    }
    return out.commit();
}

// The steps of a transfer through a private temporary folder: produce under "Save" returns the
// bytes for the field, consume under "Open" takes the field's bytes and returns a step to run
// once the folder is gone (or none).
using Produce = std::function<bool(const TempFolder&, QByteArray&)>;
using Consume = std::function<bool(const TempFolder&, const QByteArray&, std::function<void()>&)>;

qint16 transfer(QSqlRecord& rs, const QString& field, const QString& mode, const Produce& produce,
                const Consume& consume) {
    try {
        if (mode == kSave) {
            if (!hasField(rs, field))
                return 1;
            TempFolder folder;
            QByteArray bytes;
            if (!folder.isValid() || !produce(folder, bytes) || !folder.remove())
                return 1;
            setField(rs, field, bytes); // only now that the bytes are complete
            return 0;
        }
        if (mode == kOpen) {
            QByteArray bytes;
            if (!fieldBytes(rs, field, bytes))
                return 1;
            TempFolder folder;
            std::function<void()> finish;
            if (!folder.isValid() || !consume(folder, bytes, finish) || !folder.remove())
                return 1;
            if (finish)
                finish();
            return 0;
        }
        return 0;
    } catch (...) {
        return 1;
    }
}

} // namespace

bool ZipTempFile(const QString& folder, const QString& fileName, const QString& archiveName) {
    const QByteArray archive = QFile::encodeName(QDir(folder).filePath(archiveName));
    const QByteArray file = QFile::encodeName(QDir(folder).filePath(fileName));
    int error = 0;
    std::unique_ptr<zip_t, ZipCloser> za(
        zip_open(archive.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!za)
        return false;
    zip_source_t* source = zip_source_file(za.get(), file.constData(), 0, -1);
    if (!source)
        return false;
    const zip_int64_t index =
        zip_file_add(za.get(), fileName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        return false;
    }
    if (zip_set_file_compression(za.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 2) !=
        0)
        return false;
    if (zip_close(za.get()) != 0)
        return false;
    za.release(); // closed
    return true;
}

bool UnzipTempFiles(const QString& folder, const QString& pattern, const QString& archiveName) {
    const QByteArray archive = QFile::encodeName(QDir(folder).filePath(archiveName));
    int error = 0;
    std::unique_ptr<zip_t, ZipCloser> za(zip_open(archive.constData(), ZIP_RDONLY, &error));
    if (!za)
        return false;
    bool all = true;
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* raw = zip_get_name(za.get(), index, ZIP_FL_ENC_GUESS);
        if (!raw)
            continue;
        const QString name = QString::fromUtf8(raw);
        if (!wildcardMatch(pattern, name))
            continue;
        // Flat: the member's own file name only, so no name can reach outside the folder.
        const qsizetype cut =
            std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
        const QString base = name.mid(cut + 1);
        if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
            continue;
        if (!extractMember(za.get(), index, QDir(folder).filePath(base)))
            all = false;
    }
    return all;
}

qint16 PictureBoxBlob(QSqlRecord& rs, const QString& strField, PictureBox& pic,
                      const QString& strMode) {
    return transfer(
        rs, strField, strMode,
        [&pic](const TempFolder& folder, QByteArray& bytes) {
            const QImage image = pic.image();
            if (image.isNull() || !image.save(folder.file(kPictureFile), "BMP"))
                return false;
            if (!ZipTempFile(folder.path(), kPictureFile, kPictureArchive))
                return false;
            return readFile(folder.file(kPictureArchive), bytes);
        },
        [&pic](const TempFolder& folder, const QByteArray& bytes, std::function<void()>& finish) {
            if (!writeFile(folder.file(kPictureArchive), bytes))
                return false;
            // A failed extraction shows as the missing picture file below.
            UnzipTempFiles(folder.path(), QStringLiteral("*.tmp"), kPictureArchive);
            // Archives written on Windows may spell the member in other letter case; the file
            // system there did not tell the names apart.
            const QStringList found =
                QDir(folder.path()).entryList({kPictureFile}, QDir::Files | QDir::Hidden);
            QImage image;
            if (found.isEmpty() || !image.load(folder.file(found.first())))
                return false;
            finish = [&pic, image] { pic.setPicture(image); };
            return true;
        });
}

namespace {

template <class Control>
qint16 controlBlob(QSqlRecord& rs, const QString& field, Control& ctl, const QString& mode,
                   const QString& fileName) {
    return transfer(
        rs, field, mode,
        [&ctl, &fileName](const TempFolder& folder, QByteArray& bytes) {
            const QString path = folder.file(fileName);
            return ctl.saveToFile(path) && readFile(path, bytes);
        },
        [&ctl, &fileName](const TempFolder& folder, const QByteArray& bytes,
                          std::function<void()>&) {
            const QString path = folder.file(fileName);
            // The control reads the file now, before the folder goes.
            return writeFile(path, bytes) && ctl.loadFromFile(path);
        });
}

} // namespace

qint16 ImageControlBlob(QSqlRecord& rs, const QString& strField, ImageControl& ctl,
                        const QString& strMode) {
    return controlBlob(rs, strField, ctl, strMode, kImageFile);
}

qint16 AnnotationBlob(QSqlRecord& rs, const QString& strField, AnnotationControl& ctl,
                      const QString& strMode) {
    return controlBlob(rs, strField, ctl, strMode, kAnnotationFile);
}

qint16 FileBlob(QSqlRecord& rs, const QString& strField, const QString& strPath,
                const QString& strMode) {
    try {
        if (strMode == kSave) {
            QByteArray bytes;
            if (!hasField(rs, strField) || !readFile(strPath, bytes))
                return 1;
            setField(rs, strField, bytes);
            return 0;
        }
        if (strMode == kOpen) {
            QByteArray bytes;
            if (!fieldBytes(rs, strField, bytes) || !writeFile(strPath, bytes))
                return 1;
            return 0;
        }
        return 0;
    } catch (...) {
        return 1;
    }
}

} // namespace modLongBinary
