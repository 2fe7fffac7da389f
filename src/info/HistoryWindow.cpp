/*
 * Builds a fixed 840 by 700 window and turns notes separated by carriage returns into lines of the
 * text view. The owner calls showNotes, gives webView its source and connects closeButton, since
 * nothing here reacts to its click.
 */
#include "info/HistoryWindow.h"

#include "kit/Widgets.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>

namespace {
const QColor background(254, 255, 255);
}

HistoryWindow::HistoryWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("historyWindow"));
    setWindowTitle(QString());
    ui::setColours(this, std::nullopt, background);
    setFixedSize(840, 700);

    heading =
        ui::label(this, "heading", {0, 10, 840, 30}, QStringLiteral("HISTORIQUE DES MISE A JOUR"), ui::Align::Centre);
    ui::setColours(heading, std::nullopt, background);
    notesEditor = ui::make<QPlainTextEdit>(this, "notesEditor", {10, 50, 820, 210});
    notesEditor->setReadOnly(true);
    // Tab moves the focus to the next control.
    notesEditor->setTabChangesFocus(true);
    webView = ui::make<QTextBrowser>(this, "webView", {10, 260, 820, 280});
    // A click on a link leaves the loaded page in place.
    webView->setOpenLinks(false);
    picture = ui::pictureView(this, "picture", {20, 545, 200, 150}, 40);
    ui::setSunken(picture);
    closeButton = ui::button(this, "closeButton", {600, 600, 170, 30}, QStringLiteral("Femer"));
    ui::centreOnScreen(this);
}

void HistoryWindow::showNotes(const QString& notes)
{
    QString shown = notes;
    // One carriage return gives one line feed, so "A\r----\rB" shows as three lines, the dashes
    // alone on the middle one.
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    notesEditor->setPlainText(shown);
}

void HistoryWindow::closeEvent(QCloseEvent* event)
{
    // Only the window manager's request is refused: the program itself may still close everything.
    if (event->spontaneous())
        event->ignore();
}
