#pragma once

#include "platform/FileCause.h"

#include <QDate>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>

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
    // (frmEDIWork060.cpp, frmEDIWork060Build.cpp, frmEDIWork060Sheet.cpp,
    // frmEDIWork060Browse.cpp, frmEDIWork060Send.cpp)

    ~frmEDIWork060() override;

    // The window for an entry call. A window that shows a browsed claim (also after it was
    // closed) is replaced by a fresh one, so that nothing a browse load hid or locked outlives
    // it; the path of the latest claim database and the earlier claim's figures carry over.
    static frmEDIWork060& instanceForEntry();

    // Browse mode: copies the claim database strSelectedFileName into a fresh temporary claim
    // database and shows it on the two review tabs, with the editing controls hidden or locked.
    // False, with its message and the window as it was, when another window or program holds
    // the claim work or no claim database file stands at strSelectedFileName (nothing there, a
    // folder, a FIFO, ...); beforeTelling, when given, runs after the refusal and before the
    // message (the entry class abandons the window there, so no claim screen stands behind it).
    // A load that cannot read the claim database throws the load's EdiError (the entry class
    // tells the clerk); the window then stays, in browse mode, as far as it was set up, and the
    // load does not count as done.
    bool BrowseOldEDI(const QString& strSelectedCheongGuNum, const QString& strSelectedInsuType,
                      const QString& strSelectedGubun, const QString& strSelectedFileName,
                      const std::function<void()>& beforeTelling = nullptr);
    // Whether the latest browse load of the window got to its end.
    bool isBrowseLoaded() const { return m_bBrowse && m_bBrowseLoaded; }
    // For a browse that could not start: the window keeps nothing that builds or makes claim
    // files (no tab, button, key or menu reaches them) and closes without a question.
    void AbandonBrowse();

    // The claim settings, read from the first tab's controls whenever an operation runs.
    // InsuKind: 0 health insurance, 1 medical aid. CheongGuKind: the ticked claim-kind option
    // (0 to 3). Year and month: the number at the start of the box's text (0 when there is none),
    // rounded half to even; a value outside 16 bits reads as 0.
    int InsuKind() const;
    int CheongGuKind() const;
    int ClaimYear() const;
    int ClaimMonth() const;
    // The number at the start of a text after leading blanks (sign, digits, fraction, exponent);
    // 0 when the text does not begin with one.
    static double LeadingNumber(const QString& text);
    // LeadingNumber rounded half to even into 16 bits; 0 when it does not fit.
    static int LeadingInt16(const QString& text);

    // The claim builder of the current claim (renewed by every reset and browse load).
    class clsEDITemp060* claimBuilder() const {
        return insEDITemp.get();
    }
    // The claim database of the latest complete claim-file run of this window; empty before.
    QString cheongGuFileName() const { return m_strCheongGuFileName; }

    // Figures of the pre-send checks that need no database. The differential-fee index of a
    // visit count over doctor-days (0 when there are none), to seven decimals.
    static double GetChadungJisu(qint32 intJinchalCount, qint32 intDoctorDays);
    // The claimed sum after the cut of the consultation fees by the index, to tens of won.
    static qint32 ChadungCheonggu(qint32 lngCheongGuSum, qint32 lngJinchalSum, double dblJisu);
    // The default document title of MEDLOG.ENC, e.g. "2004년 07월 보험 원청구".
    static QString DefaultDocTitle(int intYear, int intMonth, int intInsuKind, int intCheongGuKind);
    // The lines of MEDLOG.ENC the run writes: the receiver's code, "NULL" and the document title.
    static QStringList MedlogLines(const QString& strSusinCode, const QString& strDocTitle);
    // The index as the differential question shows it: plain decimals, at most seven.
    static QString JisuText(double dblJisu);
    // What the claim-file run tells when it stops making the claim database at strStage (the
    // label of the stage) or the claim file strFile, before the line on what stands recorded:
    // the heading, the advice to ask the maker only when the cause's kind is none the clinic can
    // mend, and the cause with the stage or the file named once.
    static QStringList ClaimDataBaseFailureLines(const QString& strStage,
                                                 const FileCause::Cause& cause);
    static QStringList ClaimFileFailureLines(const QString& strFile, const FileCause::Cause& cause);

    // ---- Third tab: statement review ----
    // (frmEDIWork060Review/Summary/Patient/Notes.cpp; views are SqlRecordset,
    // "platform/SqlRecordset.h")

    // The reset's step for the review (also the browse load's): builds the third tab into the
    // panel "sspTabPanel(2)" on first use, makes five new unopened views rsK0201, rsK0202,
    // rsK0203, rsK0204_M, rsK0204_J bound to their grids, and fills the drop-down lists
    // m_xSangHae and m_xTugJung anew. Clears the panel, summary sheet and warning.
    void ResetReviewViews();
    // After a build, a copy of an earlier claim or a browse load: opens rsK0201 on every
    // statement of insEDITemp's temporary claim database (ERS_MakeK0201) and binds dgK0201
    // anew (which reloads the current statement). The status column reads rows by position
    // without moving the cursor, so it needs no second cursor.
    void OpenReviewViews();
    // The one way to reload the views of the current statement (dependent grids, summary sheet,
    // patient panel, warning). lastRow is the previous current row's bookmark; -1 forces it.
    void RefreshCurrentStatement(qint64 lastRow = -1);
    // The statement status rules: empty or "오류1" .. "오류7". intInsuKind 1 is medical aid.
    static QString GetStatementStatus(const QString& strSSN, const QString& strSymbol,
                                      const QString& strInsuNo, const QString& strOwner,
                                      int intInsuKind);
    // The status of one row of rsK0201 under the first tab's InsuKind (optInsuSelect(1)).
    QString StatementStatusOfRow(int row) const;
    // The statement grid's reference columns 접수번호/명세서/사유 (the grid's second split):
    // shown or hidden, and locked against the clerk's editing or not. The builds set it by
    // claim kind (shown and editable for 1 and 2), the browse load by its claim kind.
    void SetReferenceColumns(bool bShown, bool bLocked);
    // Browse mode's locks of the third tab: EDI_Select, the three reference columns, 상해외인
    // and 특정기호 locked; the panel's save/reload/remark/copy buttons, cmdCancelError and both
    // note toolbars hidden.
    void LockReviewForBrowse();

    // ---- Faults of the runs: claim work lock, failed builds, interrupted hand-over ----

    // A window apart from the process's one instance, as a second host session would have its
    // own; two of them work on the same component folder (tests of the claim work lock).
    static std::unique_ptr<frmEDIWork060> createSecondWindow();

signals:
    void closedByClerk();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    explicit frmEDIWork060(QWidget* parent = nullptr);
    void buildFrame();
    void EnablePhaseTabs(bool enabled);
    // The first and fourth tabs, their controls and the EDI client's menus: shown and usable in a
    // claim, hidden and disabled in browse mode (no key, shortcut or menu reaches them).
    void SetBuildAndSendReachable(bool bReachable);

    // ---- Handlers: entry, frame, first, second and fourth tabs, browse ----
    void resizeEvent(QResizeEvent* event) override;
    // Runs one event handler's work behind modDialogSupport::RunGuarded in the window's style:
    // an error that reaches it hides the progress and is shown as a warning under the handler's
    // title, after "작업 도중 오류가 발생했습니다.", instead of leaving the handler.
    void RunGuarded(const QString& strTitle, const std::function<void()>& work);
    // Lays the tab page out with its content in the middle, the spare room shared round it.
    static void CentreOnPage(QWidget* panel, QWidget* content);
    void buildFirstTab(QWidget* panel);
    void buildSecondTab(QWidget* panel);
    void buildFourthTab(QWidget* panel);
    void buildEdiMenus();
    void PlaceProgressFrame();
    void ConnectBuilder();
    void builder_MaxInfo(int lngCount);
    void builder_CurrentInfo(int lngCurrent);
    void cheongGu_MaxInfo(int lngCount);
    void cheongGu_CurrentInfo(int lngCurrent);
    // The progress bars: a step's maximum, and its values redrawn at most some tens of times a
    // second (the first and the last always); shown measures the time since the last redraw.
    void ShowBarMaximum(QProgressBar* bar, QElapsedTimer& shown, int lngCount);
    void ShowBarValue(QProgressBar* bar, QElapsedTimer& shown, int lngCurrent);
    // Draws at once what a progress setting changed: the whole frame when asked or when it has
    // not been drawn since it was shown; a value alone the bar draws itself.
    void PaintProgress(QProgressBar* bar, bool bWithFrame);
    void optInsuSelect_Click();
    void optCheongGuSelect_Click();
    void txtCheongGuYearMonth_Change();
    void chkPeriod_Click();
    // Frame keys: Ctrl+Enter swallowed, Ctrl+Down / Ctrl+Up move the focus; true when consumed.
    bool FormKeyDown(QKeyEvent* key);

    // Build run.
    void cmdCreateEDI_Click();
    void cmdCreateEDIAfterInsuCustSelect_Click();
    // The period of the run: false when the run ends (bad range or the clerk said No).
    bool ReadPeriod(int intYear, int intMonth, QDate& dStart, QDate& dEnd);
    bool AskHistoryWarning(int intYear, int intMonth, int intInsuKind, int intCheongGuKind);
    void SetStatementGridLayout(int intCheongGuKind);
    void BuildFromOldCheongGu(int intInsuKind, int intCheongGuKind, const QDate& dStart,
                              const QDate& dEnd, const QString& strFileName);
    // The build steps in order; false when one failed (the clerk has been told).
    bool RunBuildSteps(bool bLeftOut, int intInsuKind, const QDate& dStart, const QDate& dEnd,
                       const QString& strCondition, bool bWelfare);
    void SetBuildStep(const QString& strCaption, bool bShowBar);
    void FinishBuild();
    // 청구구분코드 of a supplementary or additional claim on every statement, none selected;
    // false when the write failed (the clerk has been told and the build counts as failed).
    bool SetK0201CheongGuCode();

    // Second tab and tab changes.
    void c1tabEDIWork_Switch(int index);
    // Makes the tab current; its tab-change handling runs also when it was current already.
    void MakeTabCurrent(int index);
    void ShowTotals();
    void cmdSaveCheongGuNote_Click();

    // Claim-file run and the pre-send figures.
    struct ClaimFileRun; // the working values of one run (frmEDIWork060Send.cpp)
    void cmdMakeSAMFile_Click();
    // strRoomRefusal: where a step could not be journalled for want of room on the disk, its
    // refusal (with the figures of the journal's room) is given there instead of told.
    bool CompleteHiddenNotes(QString* strRoomRefusal = nullptr);
    // The second line of a notice about a correction of the temporary claim database that could
    // not be written (strError: the system's or SQLite's text of the failure): the disk's shortage
    // with its figures and who looks at it where the disk lacks the room the correction's journal
    // needs, else the advice to check the database connection.
    QString CorrectionFailedLine(const QString& strError = QString()) const;
    bool CheckSelectedStatements(int intCheongGuKind);
    bool CheckHandOverNames(ClaimFileRun& run);
    // The room for the set and the claim database counted and given by the disks (CheckRoom),
    // the clerk told of a refusal; after a Take that failed for want of room it always refuses.
    bool CheckRoomOfRun(ClaimFileRun& run);
    bool CheckClaimCanBeWritten(const ClaimFileRun& run);
    bool AskWriterAndFigures(ClaimFileRun& run);
    bool MakeClaimDataBase(ClaimFileRun& run);
    bool WriteClaimFiles(ClaimFileRun& run);
    void cmdPrintCheongGuSummary_Click();
    void SetCurrentWorking(const QString& strCaption);
    // How the build and the claim-file run wait for a flush of a file, a commit or a disk
    // (SlowCall): off the window's thread; past a few milliseconds the window drawn and the
    // clerk's input dropped meanwhile, a long wait named by tell and the line given its text back
    // after.
    std::function<void(const std::function<void()>&)>
    DiskWaitRunner(QLabel* lblLine, const std::function<void(const QString&)>& tell);
    qint16 GetSelectedErrorCount();
    qint16 GetMissingBowanInfoCount();
    // The differential-fee figures of the selected statements. False, with the driver's text in
    // strCause and the figure as the caller set it, when their query fails: a figure read from a
    // failed query would be a wrong amount on the claim.
    bool GetDayCount(qint16& intDayCount, QString& strCause);
    bool GetJinchalCount(qint16& intJinchalCount, QString& strCause);
    bool GetJinchalMoneySum(qint32& lngJinchalMoneySum, QString& strCause);
    bool GetJinchalMoneyOfStatement(const QString& strIlbun, qint32& lngJinchalMoney,
                                    QString& strCause);
    bool GetCheongGuSum(qint32& lngCheongGuSum, QString& strCause);

    // EDI client programs.
    void StartKTEDIProgram(const QString& strRelativePath, const QString& strArgument,
                           const QString& strTitle);

    // ---- Handlers: third tab ----
    // The third tab, built in steps: the grids' models, the statement pane, the detail pane, the
    // columns' widths, then how the grids, the name search and the buttons behave.
    void buildReviewTab(QWidget* panel);
    void makeStatementModel();
    void makeDiagnosisModel();
    void makeLineModel();
    void makeNoteModels();
    void makeDiagnosisLists();
    void buildStatementPane(class QSplitter* main);
    QWidget* buildNameSearchBar(QWidget* parent);
    QWidget* buildStatementGrid(QWidget* parent);
    QWidget* buildWarningBar(QWidget* parent);
    void buildDetailPane(class QSplitter* main);
    QWidget* buildSummaryColumn(QWidget* parent);
    QWidget* buildNoteAndLineColumn(QWidget* parent);
    void fitReviewColumns();
    // The treatment lines' code-and-name column narrows so that the columns up to the amount
    // show whole in the grid's width.
    void yieldLineNameColumn();
    void connectReviewGrids();
    void connectNameSearch();
    void connectReviewActions();
    void onStatementCurrentChanged(int row, int previousRow);
    void onLineCurrentChanged(int row, int previousRow);
    void RefreshCurrentLine(qint64 lastRow);
    void cmdCustomerFindName_Click();
    bool ConfirmDiagnosisCode(int column, const QString& text);
    void ShowStatementSummary(const QString& strIlbun);
    void ShowStatementWarning(bool bNoStatement);
    void ShowInsuPanel(const QString& strIlbun);
    void chkcmdGetDovrik_Click();
    void chkcmdLoadProfile_Click();
    void chkcmdSaveInsuInfo_Click();
    void chkcmdCopyFromFreeNote_Click();
    void cmdSaveInsuNote_Click();
    void cmdCancelError_Click();
    // The special-note toolbars (ssrMyeongTugJungTool, ssrJulTugJungTool): button 0 adds a note
    // to the current statement, or with bLineLevel to its current treatment line; button 1
    // deletes the current note of that level.
    void TugJungTool_Click(bool bLineLevel, int index);
    int reviewInsuKind() const;

    QTabWidget* m_tabs = nullptr;
    QGroupBox* m_fraProgress = nullptr;
    QProgressBar* m_pbProgress = nullptr;
    QLabel* m_lblProgress = nullptr;
    QMenu* m_mnuEDISetup = nullptr;
    bool m_bBrowse = false;
    bool m_bBrowseLoaded = false; // the latest browse load got to its end
    QElapsedTimer m_pbProgressShown;
    QElapsedTimer m_pbCopyProgressShown;

    // ---- State and controls: entry, frame, first, second and fourth tabs, browse ----
    std::unique_ptr<class clsEDITemp060> insEDITemp;
    std::unique_ptr<class clsEDICheongGu060> insEDICheongGu;
    QString m_strCheongGuFileName;
    QString m_strOldDoctorCount = QStringLiteral("0");
    QString m_strOldDateCount = QStringLiteral("0");
    QString m_strOldChadungJisu = QStringLiteral("0");
    class QObject* m_formKeys = nullptr; // sees every key of the window first
    QAction* m_actEDISendOldDocument = nullptr;

    // First tab.
    class QGroupBox* m_fraWorkSelect = nullptr;
    class QRadioButton* m_optInsuSelect[2] = {};
    class QRadioButton* m_optCheongGuSelect[4] = {};
    class QLineEdit* m_txtCheongGuYear = nullptr;
    class QLineEdit* m_txtCheongGuMonth = nullptr;
    QWidget* m_udCheonguYear = nullptr;
    QWidget* m_udCheonguMonth = nullptr;
    class QCheckBox* m_chkPeriod = nullptr;
    class QFrame* m_fraPeriod = nullptr;
    class QLineEdit* m_txtStartDay = nullptr;
    class QLineEdit* m_txtEndDay = nullptr;
    QWidget* m_udStartDay = nullptr;
    QWidget* m_udEndDay = nullptr;
    class QCheckBox* m_chkUseOldCheongGu = nullptr;
    class QPushButton* m_cmdCreateEDI = nullptr;
    class QPushButton* m_cmdCreateEDIAfterInsuCustSelect = nullptr;

    // Second tab.
    QWidget* m_sspHiddenFor2Phase = nullptr;
    QLabel* m_sspJin[6] = {};
    QLabel* m_sspCheong[6] = {};
    class QPlainTextEdit* m_txtCheongGuNote = nullptr;
    class QPushButton* m_cmdSaveCheongGuNote = nullptr;

    // Fourth tab.
    QWidget* m_sspHiddenFor4Phase = nullptr;
    class QPushButton* m_cmdMakeSAMFile = nullptr;
    class QPushButton* m_cmdPrintCheongGuSummary = nullptr;
    QLabel* m_lblCurrentWorking = nullptr;
    QProgressBar* m_pbCopyProgress = nullptr;
    class QPushButton* m_cmdCallSendUI_1 = nullptr;

    // ---- State and controls: third tab ----
    // The five review views (owned by the window; replaced at every reset). The claim-file run
    // and the pre-send checks walk rsK0201 through isOpen(), hasCurrent(), moveFirst(),
    // rowCount(), value() and setValue() (written at once).
    class SqlRecordset* rsK0201 = nullptr;
    class SqlRecordset* rsK0202 = nullptr;
    class SqlRecordset* rsK0203 = nullptr;
    class SqlRecordset* rsK0204_M = nullptr;
    class SqlRecordset* rsK0204_J = nullptr;
    class ReviewState* m_review = nullptr; // widgets and lists of the third tab

    // ---- Faults of the runs ----
    // Takes (or keeps) the claim work lock of the component folder; false, with the busy
    // message under strTitle, when another window or process holds it. beforeTelling, when
    // given, runs after the refusal and before the message.
    bool TakeClaimWorkLock(const QString& strTitle,
                           const std::function<void()>& beforeTelling = nullptr);
    // How a lock's second look waits in this window: the progress line says that it waits for a
    // lock file being made, and the window stays drawn.
    std::function<void(const QString&, int)> LockFileWaiter();
    // The start of a build's work on the temporary claim database: the previous build is gone,
    // so the later tabs lock until this one has finished.
    void StartBuild();
    // A build step failed: one message naming the step and its cause; the progress frame goes
    // and the later tabs stay locked.
    // bConnectLine: the line about the database connection heads the notice; a disk short of room
    // is told without it (nothing about a connection helps there).
    void FailBuild(const QString& strCaption, const QString& strCause, bool bConnectLine = true);
    void TellSkippedVisits();
    // Completes or undoes a hand-over into the input folder that a killed run left half done,
    // and tells the clerk when it did.
    void TellHandOverRecovery(const QString& strInputFolder);
    std::unique_ptr<class ClaimWorkLock> m_claimLock;
    bool m_bBuilt = false; // the latest build of this window finished without a failed step
};
