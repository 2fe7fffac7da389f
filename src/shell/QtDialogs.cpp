#include "shell/QtDialogs.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {
// Lines inside a message end with a carriage return; the box shows them as line breaks.
QString displayed(const QString& text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

// "label|mask|label|mask" as Qt's "label (mask);;label (mask)"; a label that shows its mask already is kept.
QString qtFilter(const QString& filter)
{
    if (filter.isEmpty())
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString mask = parts[i + 1];
        const QString shownMask = QStringLiteral("(") + mask + QStringLiteral(")");
        entries << (parts[i].endsWith(shownMask) ? parts[i] : parts[i] + QLatin1Char(' ') + shownMask);
    }
    return entries.join(QStringLiteral(";;"));
}
} // namespace

void QtDialogs::information(const QString& caption, const QString& text)
{
    QMessageBox::information(parentWindow(), caption, displayed(text), QMessageBox::Ok);
}

bool QtDialogs::question(const QString& caption, const QString& text)
{
    return QMessageBox::question(parentWindow(), caption, displayed(text), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

QString QtDialogs::textInput(const QString& title, const QString& prompt, const QString& defaultText)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(parentWindow(), title, prompt, QLineEdit::Normal, defaultText, &ok);
    return ok ? answer : QString();
}

QString QtDialogs::openFile(const QString& title, const QString& proposed, const QString& filter)
{
    return QFileDialog::getOpenFileName(parentWindow(), title, proposed, qtFilter(filter));
}

QString QtDialogs::saveFile(const QString& title, const QString& proposed, const QString& filter)
{
    // The program adds its own extension, so the dialog must not add one or ask about overwriting.
    return QFileDialog::getSaveFileName(parentWindow(), title, proposed, qtFilter(filter), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString QtDialogs::chooseFolder(const QString& title, const QString& startFolder)
{
    const QString folder = QFileDialog::getExistingDirectory(parentWindow(), title, startFolder);
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

int QtDialogs::exec(QDialog& dialog)
{
    return dialog.exec();
}
