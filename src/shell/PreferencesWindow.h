#pragma once

#include <QDialog>

class QGroupBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The program's preferences (loan period, search mode), opened from the Options tab. Built when opened, at
// base geometry; the controller fills and reads its controls.
class PreferencesWindow : public QDialog
{
    Q_OBJECT
public:
    explicit PreferencesWindow(QWidget* parent = nullptr);

    QGroupBox* loanFrame = nullptr;
    QSpinBox* loanPeriodSpin = nullptr;
    QGroupBox* searchFrame = nullptr;
    QRadioButton* searchStartOption = nullptr;
    QRadioButton* searchContainsOption = nullptr;
    QRadioButton* searchExactOption = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
};
