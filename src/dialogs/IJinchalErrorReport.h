#pragma once

#include <memory>

class GridArray;
class QWidget;

// The report of statements whose visit days and consultation counts disagree, as the wizard
// opens it after a build. It only shows the four-column list and returns when the clerk closes
// it.
class IJinchalErrorReport {
public:
    virtual ~IJinchalErrorReport() = default;

    virtual void ShowError(const GridArray& xErrorList, QWidget* frmMain) = 0;

    // The installed implementation, or the real window when none is installed.
    static IJinchalErrorReport& instance();
    // Installs an implementation (tests record the call); null goes back to the window.
    static void install(std::shared_ptr<IJinchalErrorReport> impl);
};
