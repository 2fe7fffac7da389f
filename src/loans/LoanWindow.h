#pragma once

#include <QWidget>

class QCalendarWidget;
class QDateEdit;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

// The small window, without title bar or close box, in which a loan or a return is recorded. It is owned
// by the window given as parent and only holds its controls; the loan operations drive them.
// Controls are named after their members and keep their base geometry (relative to the panel).
class LoanWindow : public QWidget
{
    Q_OBJECT
public:
    explicit LoanWindow(QWidget* parent);

    // Tooltip and accessible name of the confirm button: what it records.
    void setConfirmAction(const QString& action);

    // Sunken panel at 10, 10 that holds every other control.
    QFrame* panel = nullptr;
    QLabel* promptLabel = nullptr;
    // The shown book's title.
    QLabel* titleLabel = nullptr;
    // The borrower's name; keeps its text from one opening to the next.
    QLineEdit* borrowerField = nullptr;
    // The loan date or the return date.
    QCalendarWidget* calendar = nullptr;
    // When lending: the day the book is due back, never before the loan day.
    QLabel* dueLabel = nullptr;
    QDateEdit* dueEdit = nullptr;
    QPushButton* confirmButton = nullptr;
    QPushButton* cancelButton = nullptr;

protected:
    // Enter confirms, Escape cancels, from whichever control has the keyboard.
    void keyPressEvent(QKeyEvent* event) override;
};
