/*
 * Implements the Dialogs interface with Qt's modal boxes, each call blocking until the user has
 * answered.
 */
#pragma once

#include "dialogs/Dialogs.h"

// The real modals: QMessageBox, QInputDialog and QFileDialog.
class QtDialogs : public Dialogs
{
public:
    void information(const QString& caption, const QString& text) override;
    bool question(const QString& caption, const QString& text) override;
    QString textInput(const QString& title, const QString& prompt, const QString& defaultText) override;
    QString openFile(const QString& title, const QString& proposed, const QString& filter) override;
    QString saveFile(const QString& title, const QString& proposed, const QString& filter) override;
    // A chosen folder comes back ending in a slash, ready for a file name; cancelling gives an
    // empty string.
    QString chooseFolder(const QString& title, const QString& startFolder) override;
    int exec(QDialog& dialog) override;
};
