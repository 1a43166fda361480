#pragma once

#include <memory>

class PrintDocument;
class QWidget;

// The print preview window as other classes open it: shows a finished print document modally
// over the owner and returns when the clerk has closed the window. Tests install a fake that
// keeps the document instead of showing it.
class IPrintPreview {
public:
    virtual ~IPrintPreview() = default;

    virtual void ShowPreview(QWidget* owner, const PrintDocument& document) = 0;

    // The installed implementation, or the real window when none is installed.
    static IPrintPreview& instance();
    // Installs an implementation; null goes back to the window.
    static void install(std::shared_ptr<IPrintPreview> impl);
};
