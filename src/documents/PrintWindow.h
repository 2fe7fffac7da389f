#pragma once

#include "documents/DocumentView.h"
#include "documents/SelectionModel.h"

#include <QWidget>
#include <array>

class QCloseEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeView;

// The window in which records are ticked and printed through a template. It only holds its controls; the
// document operations drive them. Controls are named after their members and keep their base geometry.
class PrintWindow : public QWidget
{
    Q_OBJECT
public:
    explicit PrintWindow(QWidget* parent = nullptr);

    // Data-set toggles (checkable image buttons).
    QPushButton* booksToggle = nullptr;
    QPushButton* authorsToggle = nullptr;
    QPushButton* publishersToggle = nullptr;
    QPushButton* categoriesToggle = nullptr;
    QPushButton* overdueToggle = nullptr;
    // Document kind toggles; the card kind is down from the start.
    QPushButton* listKindToggle = nullptr;
    QPushButton* cardKindToggle = nullptr;
    QLabel* currentDocumentLabel = nullptr;
    QPushButton* tickAllButton = nullptr;
    QPushButton* untickAllButton = nullptr;
    QLabel* searchLabel = nullptr;
    // Column names of the active data set.
    QComboBox* searchCombo = nullptr;
    QLineEdit* searchField = nullptr;
    // Records of the active data set, one checkable row each, in selectionItems.
    QTreeView* selectionList = nullptr;
    SelectionModel* selectionItems = nullptr;
    QLabel* placeholderLabel = nullptr;
    // Placeholders of the active data set; always disabled.
    QListWidget* placeholderList = nullptr;
    // Holds the generated document.
    DocumentView* webView = nullptr;
    QPushButton* listPrintButton = nullptr;
    QPushButton* cardPrintButton = nullptr;
    QPushButton* chooseButton = nullptr;
    QPushButton* documentPrintButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QLabel* smallLogo = nullptr;
    QLabel* largeLogo = nullptr;
    // Disabled image buttons at x 10, 130, 250, 370 and 490 of the bottom strip.
    std::array<QPushButton*, 5> bottomButtons{};
    // Never shown.
    QPushButton* hiddenButton = nullptr;

Q_SIGNALS:
    // The close box was used; the program ends.
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
};
