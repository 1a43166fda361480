#pragma once

#include "claim_output/IPrintFileDialog.h"
#include "claim_output/IPrintPreview.h"
#include "claim_output/IPrinterChoice.h"
#include "claim_output/PrintDocument.h"

#include <QPdfWriter>
#include <QStringList>

#include <memory>

// Fakes and small readers shared by the print tests.
namespace printtest {

// Keeps the document instead of showing the preview window.
class FakePreview : public IPrintPreview {
public:
    void ShowPreview(QWidget* owner, const PrintDocument& document) override {
        ++shown;
        lastOwner = owner;
        last = document;
    }
    int shown = 0;
    QWidget* lastOwner = nullptr;
    PrintDocument last;
};

// Answers the open and save dialogs with scripted paths and records how they were asked.
class FakeFileDialog : public IPrintFileDialog {
public:
    QString GetOpenFileName(QWidget*, const QString& title, const QString& filter) override {
        asked << QStringLiteral("open|") + title + QStringLiteral("|") + filter;
        return openPath;
    }
    QString GetSaveFileName(QWidget*, const QString& title, const QString& filter) override {
        asked << QStringLiteral("save|") + title + QStringLiteral("|") + filter;
        return savePath;
    }
    QString openPath;
    QString savePath;
    QStringList asked;
};

// Hands out a PDF writer in place of a printer (or cancels when told to).
class FakePrinterChoice : public IPrinterChoice {
public:
    bool ChoosePrinter(QWidget*, int pageCount, Choice& choice) override {
        ++asked;
        lastPageCount = pageCount;
        if (cancel)
            return false;
        choice.device = std::make_unique<QPdfWriter>(pdfPath);
        choice.printerName = QStringLiteral("PDF");
        choice.portName = pdfPath;
        choice.fromPage = fromPage;
        choice.toPage = toPage;
        return true;
    }
    QString pdfPath;
    bool cancel = false;
    int fromPage = 0;
    int toPage = 0;
    int asked = 0;
    int lastPageCount = 0;
};

// Installs a fake for the life of the object.
template <class Interface, class Fake> class Installed {
public:
    Installed() : fake(std::make_shared<Fake>()) { Interface::install(fake); }
    ~Installed() { Interface::install(nullptr); }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;
    Fake* operator->() const { return fake.get(); }
    std::shared_ptr<Fake> fake;
};

inline const PrintItem* findItem(const PrintPage& page, const QString& name) {
    for (const PrintItem& item : page.items) {
        if (item.name == name)
            return &item;
    }
    return nullptr;
}

// Texts of the form's labels (text items that belong to no field).
inline QStringList labels(const PrintPage& page) {
    QStringList out;
    for (const PrintItem& item : page.items) {
        if (item.kind == PrintItem::Kind::Text && item.name.isEmpty())
            out << item.text;
    }
    return out;
}

inline QStringList fieldNames(const PrintPage& page) {
    QStringList out;
    for (const PrintItem& item : page.items) {
        if (!item.name.isEmpty())
            out << item.name;
    }
    return out;
}

// Number of pages a PDF file holds.
inline int pdfPageCount(const QByteArray& pdf) {
    int count = 0;
    qsizetype at = 0;
    const QByteArray tag("/Type /Page");
    while ((at = pdf.indexOf(tag, at)) >= 0) {
        at += tag.size();
        if (at < pdf.size() && pdf.at(at) == 's')
            continue; // "/Type /Pages", the page tree
        ++count;
    }
    return count;
}

} // namespace printtest
