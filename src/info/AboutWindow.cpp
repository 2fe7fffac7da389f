/*
 * Builds a fixed-size window of text lines, two pictures and two buttons, laid out by absolute
 * coordinates, with its texts taken from InfoTexts. The constructor does all the layout, and
 * closeEvent() then decides which close requests go through.
 */
#include "info/AboutWindow.h"

#include "info/InfoTexts.h"
#include "kit/Widgets.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

namespace {
// Shared by the window and its text lines, so that a label's rectangle does not stand out.
const QColor background(254, 255, 255);

QLabel* line(QWidget* parent, const char* name, const QRect& geometry, const QString& text,
             ui::Align align = ui::Align::Centre)
{
    QLabel* label = ui::label(parent, name, geometry, text, align);
    ui::setColours(label, std::nullopt, background);
    return label;
}
} // namespace

// CustomizeWindowHint with only the title hint asks for a title bar without the usual system
// buttons.
AboutWindow::AboutWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("aboutWindow"));
    setWindowTitle(QString());
    ui::setColours(this, std::nullopt, background);
    setFixedSize(500, 600);

    titleLine = line(this, "titleLine", {0, 0, 500, 20}, QStringLiteral("Ovidal Tesk version:"));
    versionLine = line(this, "versionLine", {0, 20, 500, 20}, InfoTexts::version());
    picture = ui::pictureView(this, "picture", {0, 40, 500, 375}, 39);
    closeButton = ui::button(this, "closeButton", {20, 420, 190, 20}, QStringLiteral("Fermer"));
    historyButton = ui::button(this, "historyButton", {290, 420, 190, 20}, QStringLiteral("Détail des versions"));
    lowerPicture = ui::pictureView(this, "lowerPicture", {0, 445, 500, 125}, 38);
    webAddressLine = line(this, "webAddressLine", {0, 570, 500, 20}, InfoTexts::webAddress());
    const QStringList credits = InfoTexts::creditLines();
    const int tops[] = {70, 90, 110, 140};
    // Created after picture, these labels are stacked above it: their tops fall within its span
    // from 40 to 415. value() gives an empty text if there are fewer than four credits.
    for (int i = 0; i < 4; ++i) {
        const QByteArray name = "creditLine" + QByteArray::number(i + 1);
        creditLines[i] = line(this, name.constData(), {280, tops[i], 190, 20}, credits.value(i), ui::Align::Left);
    }
    ui::centreOnScreen(this);
}

// A spontaneous event comes from the window system, for instance a close shortcut; close() called
// in code sends one that is not, and it stays accepted.
void AboutWindow::closeEvent(QCloseEvent* event)
{
    // Only the window manager's request is refused: the program itself may still close everything.
    if (event->spontaneous())
        event->ignore();
}
