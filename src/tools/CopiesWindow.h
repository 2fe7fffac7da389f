#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

// The safety copies of the current base, opened from the Options tab: date, kind, numbers of books, authors and
// loans of each copy, newest first. Built when opened, at base geometry; the controller fills it and acts.
class CopiesWindow : public QDialog
{
    Q_OBJECT
public:
    explicit CopiesWindow(QWidget* parent = nullptr);

    enum Column { DateColumn, KindColumn, BooksColumn, AuthorsColumn, LoansColumn, FileColumn };
    // Each row carries the copy's path in this role of its first column.
    static constexpr int pathRole = Qt::UserRole;

    QLabel* baseLabel = nullptr;
    QTreeWidget* copyList = nullptr;
    QLabel* folderLabel = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* restoreButton = nullptr;
    QPushButton* closeButton = nullptr;
};
