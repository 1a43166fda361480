#pragma once

#include <QDate>
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

// The writer and receiver dialog of the claim-file step: writer data of the claim sheet, the
// approval number and agency code by claim-rule version, the receiver and title of the document
// header file, and the differential-fee figures by option. It writes nothing but the user's
// default receiver, and that only on a confirmation that passed its checks.
class frmEDIManInfo : public QDialog {
    Q_OBJECT
public:
    static bool GetCheongGuInfoByVersionAndCatagory(
        QWidget* frmOwner, int intFormat, int intChadungOption, qint32 lngCheongGuNum,
        QString& strYoyang, QString& strCheongGuName, QString& strName, QString& strSSN,
        QDate& dWriteDate, QString& strSusinCode, QString& strDocTitle,
        qint16* intDoctorCount = nullptr, qint16* intDayCount = nullptr,
        double* dblChadungJisu = nullptr, qint32* lngChadungCheonggu = nullptr,
        QString* strTestSungin = nullptr, QString* strDaeHaeng = nullptr);

    explicit frmEDIManInfo(QWidget* parent = nullptr);

    // Lays out and fills the window for one call.
    void Prepare(int intFormat, int intChadungOption, qint32 lngCheongGuNum,
                 const QString& strDocTitle, qint16 intDoctorCount, qint16 intDayCount,
                 double dblChadungJisu, qint32 lngChadungCheonggu);

    bool confirmed() const { return m_bConfirmed; }

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Confirm();
    QLineEdit* AddTextBox(QWidget* parent, const QString& objectName, int maxBytes);

    int m_intFormat = 0;
    int m_intChadungOption = 0;
    bool m_bConfirmed = false;

    QTabWidget* m_c1tabWriterAndETC = nullptr;
    QLineEdit* m_txtCheongGuNum = nullptr;
    QLineEdit* m_txtYoyanNo = nullptr;
    QLineEdit* m_txtCheongGu_Name = nullptr;
    QLineEdit* m_txtWrite_Name = nullptr;
    QLineEdit* m_txtWrite_SSN = nullptr;
    QDateEdit* m_dtpWrite_Date = nullptr;
    QLineEdit* m_txtWrite_TestSungin = nullptr;
    QCheckBox* m_chkInputDaeHeang = nullptr;
    QLineEdit* m_txtInputDaeHaeng = nullptr;
    QComboBox* m_cboSusinSelect = nullptr;
    QLineEdit* m_txtDocTitle = nullptr;
    QListWidget* m_lstSusinCode = nullptr;
    QGroupBox* m_ssfChadung = nullptr;
    QLineEdit* m_txtDoctorCount = nullptr;
    QLineEdit* m_txtDayCount = nullptr;
    QGroupBox* m_ssfChadungBowanChuga = nullptr;
    QLineEdit* m_txtChadungJisu = nullptr;
    QLabel* m_lblChadungCheongGu = nullptr;
    QLineEdit* m_txtChadungCheongGu = nullptr;
    QPushButton* m_cmdConfirm = nullptr;
    QPushButton* m_cmdCancel = nullptr;
};
