#pragma once

#include "documents/DocumentView.h"

#include <QDialog>
#include <QPrinter>

#include <memory>

class Dialogs;
class PreviewPages;
class PreviewPageView;
class QLabel;
class QLineEdit;
class QPushButton;

// The print preview of a document: it opens on the first pages while the rest is laid out, shows the pages as they
// will print (numbered), and prints from its "Imprimer…" button through the printer dialog.
class DocumentPreview : public QDialog
{
    Q_OBJECT
public:
    DocumentPreview(const DocumentView::Text& text, Dialogs& dialogs, QString failureCaption,
                    QWidget* parent = nullptr);
    ~DocumentPreview() override;

    QPrinter* printer() { return &m_printer; }
    PreviewPages& pages() { return *m_pages; }
    // The page shown at the top of the view, from 1.
    int currentPage() const;
    void showPage(int page);

    // Prints the document on printer with a progress window; a document cut short is told. False when cancelled
    // or cut short.
    bool print(QPrinter& printer);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void askAndPrint();
    void updatePageControls();

    DocumentView::Text m_text;
    Dialogs& m_dialogs;
    QString m_failureCaption;
    QPrinter m_printer{QPrinter::HighResolution};
    std::unique_ptr<PreviewPages> m_pages;
    PreviewPageView* m_view = nullptr;
    QPushButton* m_printButton = nullptr;
    QPushButton* m_previousButton = nullptr;
    QPushButton* m_nextButton = nullptr;
    QLineEdit* m_pageField = nullptr;
    QLabel* m_pageCount = nullptr;
    QPushButton* m_zoomOutButton = nullptr;
    QPushButton* m_zoomInButton = nullptr;
    QPushButton* m_fitWidthButton = nullptr;
    QPushButton* m_closeButton = nullptr;
};
