#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The import window of the Options tab: the file, what was found in it, the mapping of its columns, the first
// rows as they will be stored, and where the books go. Built when opened, at base geometry; the controller
// fills and reads its controls.
class ImportWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ImportWindow(QWidget* parent = nullptr);

    QLineEdit* fileField = nullptr;
    QPushButton* chooseFileButton = nullptr;
    QLabel* detectedLabel = nullptr;
    // One row per column of the file: its header and, in a combo box, the field it fills.
    QTableWidget* mappingTable = nullptr;
    QTableWidget* previewTable = nullptr;
    QComboBox* subCategoryCombo = nullptr;
    QComboBox* storageCombo = nullptr;
    QCheckBox* keepDuplicatesCheck = nullptr;
    QPushButton* importButton = nullptr;
    QPushButton* closeButton = nullptr;
};
