#pragma once

#include <QWidget>

class QCloseEvent;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTextBrowser;

// The version history window: the release notes, the donation page and a picture. It has no close box:
// only its "Femer" button closes it. Controls are named after their members and keep their base geometry.
class HistoryWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HistoryWindow(QWidget* parent = nullptr);

    // Shows notes whose lines are separated by carriage returns, one line of the text per line.
    void showNotes(const QString& notes);

    QLabel* heading = nullptr;
    QPlainTextEdit* notesEditor = nullptr;
    QTextBrowser* webView = nullptr;
    QLabel* picture = nullptr;
    QPushButton* closeButton = nullptr;

protected:
    // The window manager's close request (the close box of a title bar that shows one) is refused.
    void closeEvent(QCloseEvent* event) override;
};
