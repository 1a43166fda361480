#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

class QWidget;

// Copying chart notes into statement remarks, as the wizard opens it. True when the clerk
// confirmed: strEDINote then holds the edited remarks, trimmed of blanks at both ends. False after
// a cancel or when the notes cannot be read; strEDINote is then untouched.
class ICopyFreeNoteDialog {
public:
    virtual ~ICopyFreeNoteDialog() = default;

    virtual bool CopyFreeNoteToEDINote(QWidget* frmOwner, qint32 lngCustPK, int intYear,
                                       int intMonth, QString& strEDINote) = 0;

    // The installed implementation, or the real window when none is installed.
    static ICopyFreeNoteDialog& instance();
    // Installs an implementation (tests script the clerk's choice); null goes back to the window.
    static void install(std::shared_ptr<ICopyFreeNoteDialog> impl);
};
