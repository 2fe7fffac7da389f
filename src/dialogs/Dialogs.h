#pragma once

#include <QString>

class QDialog;
class QWidget;

// Every modal of the program goes through this seam: the application uses QtDialogs,
// tests a scripted one that records each call and answers from a queue.
class Dialogs
{
public:
    virtual ~Dialogs() = default;

    // Information box with an OK button.
    virtual void information(const QString& caption, const QString& text) = 0;
    // Yes/No question; true only for Yes.
    virtual bool question(const QString& caption, const QString& text) = 0;
    // Text input; a cancel gives the empty text.
    virtual QString textInput(const QString& title, const QString& prompt, const QString& defaultText = QString()) = 0;
    // File dialogs; a cancel gives the empty text. filter is a list of label|mask pairs ("*.ovd|*.ovd"),
    // empty for none.
    virtual QString openFile(const QString& title, const QString& proposed, const QString& filter) = 0;
    virtual QString saveFile(const QString& title, const QString& proposed, const QString& filter) = 0;
    virtual QString chooseFolder(const QString& title, const QString& startFolder) = 0;
    // The program's own modal dialogs (print preview and the like); returns QDialog::exec's result.
    virtual int exec(QDialog& dialog) = 0;

    // Window over which the modals are shown (may be null).
    void setParentWindow(QWidget* parent) { m_parent = parent; }
    QWidget* parentWindow() const { return m_parent; }

private:
    QWidget* m_parent = nullptr;
};
