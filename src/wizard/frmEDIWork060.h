#pragma once

#include <QMainWindow>

class QTabWidget;
class QGroupBox;
class QProgressBar;
class QLabel;
class QMenu;
class QAction;

// The claim wizard: one window per process, reset by every entry call.
class frmEDIWork060 : public QMainWindow {
    Q_OBJECT
public:
    // The one wizard window of the process, created on first use.
    static frmEDIWork060& instance();
    // Whether the window has been created (tests and the host stand-in).
    static bool exists();
    // Closes and destroys the window without asking; for the host's shut-down and tests.
    static void destroyInstance();

    // The reset for a new claim; shows the window and returns 0.
    int EDICheongGu060();

    // Sizes the window to factor of its screen and centres it, when it is neither minimised nor
    // maximised; then maximises it.
    void placeForEntry(double factor = 0.9);

    bool isBrowse() const { return m_bBrowse; }

    // ---- Entry, frame, first tab, build run, second tab, browse, fourth tab ----

    // ---- Third tab: statement review ----

signals:
    void closedByClerk();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    explicit frmEDIWork060(QWidget* parent = nullptr);
    void buildFrame();
    void EnablePhaseTabs(bool enabled);

    // ---- Handlers: entry, frame, first, second and fourth tabs, browse ----

    // ---- Handlers: third tab ----

    QTabWidget* m_tabs = nullptr;
    QGroupBox* m_fraProgress = nullptr;
    QProgressBar* m_pbProgress = nullptr;
    QLabel* m_lblProgress = nullptr;
    QMenu* m_mnuEDISetup = nullptr;
    QMenu* m_mnuEDISendOldDocument = nullptr;
    bool m_bBrowse = false;

    // ---- State and controls: entry, frame, first, second and fourth tabs, browse ----

    // ---- State and controls: third tab ----
};
