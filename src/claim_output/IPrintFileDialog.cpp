/*
 * Supplies the print preview's open and save dialogs by wrapping QFileDialog, with the caller's
 * "description|pattern" filter turned into platform name filters by NameFilters. instance hands
 * out whatever install put in the ServiceSlot and falls back to one static platform object
 * whenever the slot is empty, so the dialogs can be swapped at any time.
 */
#include "IPrintFileDialog.h"

#include "platform/ServiceSlot.h"
#include "platform/Services.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

class PlatformPrintFileDialog : public IPrintFileDialog {
public:
    QString GetOpenFileName(QWidget* owner, const QString& title, const QString& filter) override {
        QFileDialog dlg(owner, title);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::ExistingFile);
        dlg.setNameFilters(NameFilters(filter));
        if (dlg.exec() != QDialog::Accepted)
            return QString();
        return dlg.selectedFiles().value(0);
    }

    QString GetSaveFileName(QWidget* owner, const QString& title, const QString& filter) override {
        // Loops until the clerk cancels or names a path whose folder exists; each pass builds a
        // fresh dialog.
        for (;;) {
            QFileDialog dlg(owner, title);
            dlg.setAcceptMode(QFileDialog::AcceptSave);
            dlg.setFileMode(QFileDialog::AnyFile);
            dlg.setNameFilters(NameFilters(filter));
            // The dialog asks before an existing file is replaced (the platform default).
            if (dlg.exec() != QDialog::Accepted)
                return QString();
            const QString path = dlg.selectedFiles().value(0);
            // An accepted dialog with no selection counts as a cancel.
            if (path.isEmpty())
                return QString();
            // Only the folder is checked, so a new file in an existing folder is returned, while a
            // path into a missing folder brings a warning naming it and the dialog again.
            if (QFileInfo(path).absoluteDir().exists())
                return path;
            Services::messages().notice(
                title,
                {QStringLiteral("%1").arg(path), QStringLiteral("경로가 존재하지 않습니다.")},
                MessageService::Icon::Warning);
        }
    }
};

} // namespace

QStringList IPrintFileDialog::NameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Reads the parts in pairs: a last part without a pattern is dropped, and an empty filter
    // yields no name filters at all.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts.at(i).trimmed();
        QStringList patterns;
        // The description may show patterns of its own in parentheses; they join the list.
        static const QRegularExpression shown(QStringLiteral("\\(([^()]*)\\)\\s*$"));
        const QRegularExpressionMatch m = shown.match(description);
        QString raw = parts.at(i + 1);
        if (m.hasMatch()) {
            raw += QLatin1Char(';') + m.captured(1);
            description = description.left(m.capturedStart()).trimmed();
        }
        for (QString p :
             raw.split(QRegularExpression(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts)) {
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
            // Example: "Output (*.vsp)|*.VSP" gives raw "*.VSP;*.vsp", the variants collapse to
            // "*.VSP" and "*.vsp", and the result is "Output (*.VSP *.vsp)".
            for (const QString& variant : {p, p.toLower(), p.toUpper()}) {
                if (!patterns.contains(variant))
                    patterns << variant;
            }
        }
        // A pair whose pattern part is blank matches every file.
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        out << QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' ')));
    }
    return out;
}

IPrintFileDialog& IPrintFileDialog::instance() {
    if (IPrintFileDialog* installed = ServiceSlot<IPrintFileDialog>::get())
        return *installed;
    static PlatformPrintFileDialog platform;
    return platform;
}

void IPrintFileDialog::install(std::shared_ptr<IPrintFileDialog> impl) {
    ServiceSlot<IPrintFileDialog>::set(std::move(impl));
}
