#pragma once

#include <QString>

class QSqlRecord;
class PictureBox;
class ImageControl;
class AnnotationControl;

// Pictures, annotation data and files moved between the screen or the disk and a byte field of
// a row. The row is a QSqlRecord holding the field by name (matched without regard to case);
// "Save" sets the field's value only (the caller writes the row), "Open" reads it. The mode is
// compared exactly: any other text transfers nothing and returns 0.
//
// Each routine returns 0 when done and 1 on any failure, without a message. The field (under
// "Save") or the picture box (under "Open") is changed only once the transfer is complete, so a
// failed transfer leaves it as it was. A Null field fails under "Open".
//
// Transfers that need files use a private temporary folder of their own ("~~~PIC-" and a unique
// suffix, owner-only, in the component's folder or else the system's temporary folder), removed
// when the transfer ends; transfers may therefore run side by side.
namespace modLongBinary {

// "Save": the picture box's image as a Windows bitmap, in a ZIP archive whose one member is
// "~pictre.tmp" (deflate, level 2). "Open": the "*.tmp" members of the stored archive are
// extracted without their folders, and "~pictre.tmp" becomes the picture box's picture.
qint16 PictureBoxBlob(QSqlRecord& rs, const QString& strField, PictureBox& pic,
                      const QString& strMode);

// The file the image control saves ("~ixpImg.tmp"), and the control loading it back.
qint16 ImageControlBlob(QSqlRecord& rs, const QString& strField, ImageControl& ctl,
                        const QString& strMode);

// The file the annotation control saves ("~nxpImg.tmp"), and the control loading it back.
qint16 AnnotationBlob(QSqlRecord& rs, const QString& strField, AnnotationControl& ctl,
                      const QString& strMode);

// The bytes of a file unchanged. "Open" replaces an existing file of the path (atomically).
qint16 FileBlob(QSqlRecord& rs, const QString& strField, const QString& strPath,
                const QString& strMode);

// The archive steps, on files of a folder. ZipTempFile archives folder/fileName alone as the
// member fileName into folder/archiveName; UnzipTempFiles extracts every member whose name
// matches the pattern ('*' and '?', without regard to case, '*' crossing folders) into the
// folder under its own file name, replacing files. True when the archive step went through.
bool ZipTempFile(const QString& folder, const QString& fileName, const QString& archiveName);
bool UnzipTempFiles(const QString& folder, const QString& pattern, const QString& archiveName);

} // namespace modLongBinary
