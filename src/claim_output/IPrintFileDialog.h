#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

// The open and save dialogs of the print preview window. A filter is given as pairs of a
// description and a pattern joined by "|" ("출력파일 (*.vsp)|*.VSP"). Both members return the
// chosen path, or the empty text when the clerk cancelled. Neither adds an extension to a typed
// name or starts in a particular folder.
class IPrintFileDialog {
public:
    virtual ~IPrintFileDialog() = default;

    // A file that exists.
    virtual QString GetOpenFileName(QWidget* owner, const QString& title,
                                    const QString& filter) = 0;
    // A file in a folder that exists; an existing file is named only after the clerk agreed to
    // replace it.
    virtual QString GetSaveFileName(QWidget* owner, const QString& title,
                                    const QString& filter) = 0;

    // The filter as the platform dialog's name filters: one per description, each with its
    // patterns in both letter cases (file names are case-sensitive here), "*.*" meaning every
    // file.
    static QStringList NameFilters(const QString& filter);

    // The installed implementation, or the platform's file dialog when none is installed.
    static IPrintFileDialog& instance();
    // Installs an implementation (tests script the clerk's choice); null goes back to the dialog.
    static void install(std::shared_ptr<IPrintFileDialog> impl);
};
