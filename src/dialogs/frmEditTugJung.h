#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QTabWidget;
class QWidget;

// The special-note editor: one page per note code of the chosen level; the clerk types one new
// note on the page in view. Opens no database and writes nothing: the caller stores the note.
class frmEditTugJung : public QDialog {
    Q_OBJECT
public:
    // True when confirmed: strCode and strContents are then set.
    static bool GetNewItem4Myeong(QString& strCode, QString& strContents);
    static bool GetNewItem4Jul(QString& strCode, QString& strContents);
    // An existing note cannot be edited in this window: no effect.
    static void EditItem(const QString& strTJCode, const QString& strTJContents);

    explicit frmEditTugJung(QWidget* parent = nullptr);

    // Shows the pages of one level, its first page current.
    void ShowLevel(bool bLineLevel);

    bool confirmed() const { return m_bConfirmed; }
    const QString& code() const { return m_strCode; }
    const QString& contents() const { return m_strContents; }

    void reject() override;

private:
    static bool Run(bool bLineLevel, QString& strCode, QString& strContents);
    QWidget* MakePage(int intPage);
    QStringList PageValues(int intPage) const;
    void Confirm();

    bool m_bConfirmed = false;
    QString m_strCode;
    QString m_strContents;

    QTabWidget* m_c1tabTugJung = nullptr;
    QPushButton* m_cmdConfirm = nullptr;
    QPushButton* m_cmdCancel = nullptr;
};
