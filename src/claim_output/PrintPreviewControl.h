#pragma once

#include "PrintDocument.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

// The print document of the preview window with its own page, zoom and print functions: it shows
// the pages of a document, moves between them, zooms and prints them on a printer the clerk
// chooses. It saves and loads documents as files of the page model.
class PrintPreviewControl : public QWidget {
    Q_OBJECT
public:
    // The zoom choices in the order of the zoom box.
    enum class Zoom { FitPage = 0, FitWidth = 1, TwoPages = 2, AllPages = 3 };

    explicit PrintPreviewControl(QWidget* parent = nullptr);
    ~PrintPreviewControl() override;

    void setDocument(const PrintDocument& document);
    const PrintDocument& document() const { return m_document; }
    void clear() { setDocument(PrintDocument()); }

    // Saves the document under the path; false with the reason when it cannot be written.
    bool saveDoc(const QString& path, QString* error = nullptr) const;
    // Replaces the document by the one in the file; false (the document unchanged) when the file
    // cannot be read as a print document.
    bool loadDoc(const QString& path, QString* error = nullptr);

    // Prints the document on the printer the clerk chooses, showing its progress with a way to
    // stop. False when there is nothing to print, the clerk cancelled or the print failed.
    bool printDoc();

    Zoom zoom() const { return m_zoom; }
    void setZoom(Zoom zoom);
    // Page shown first, counted from 0.
    int currentPage() const { return m_current; }
    void setCurrentPage(int page);
    int pageCount() const { return static_cast<int>(m_document.pages.size()); }

    // Millimetres to screen pixels at the present zoom.
    double scale() const { return m_scale; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Canvas;

    void Relayout();
    void UpdatePageControls();

    PrintDocument m_document;
    Zoom m_zoom = Zoom::FitPage;
    int m_current = 0;
    double m_scale = 1.0;

    QComboBox* m_cboZoom = nullptr;
    QToolButton* m_cmdPrevPage = nullptr;
    QToolButton* m_cmdNextPage = nullptr;
    QLabel* m_lblPage = nullptr;
    QPushButton* m_cmdPrint = nullptr;
    QScrollArea* m_scroll = nullptr;
    Canvas* m_canvas = nullptr;
};
