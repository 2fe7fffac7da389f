/*
 * Builds the window in which a loan or a return is entered, and turns Enter, Escape and the
 * calendar's activation into clicks on its two buttons. Nothing is stored or checked here: whoever
 * connects to those clicks gets keyboard, mouse and calendar alike. The panel is made first,
 * because the other controls are its children and are placed relative to it.
 */
#include "loans/LoanWindow.h"

#include "kit/Resources.h"
#include "kit/Widgets.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QColor lineColour(4, 50, 255);
const int lineFont = 11;

QLabel* textLine(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* label = ui::label(parent, name, geometry, QString(), ui::Align::Centre);
    ui::setSunken(label);
    ui::setColours(label, lineColour);
    label->setFont(Resources::font(lineFont));
    return label;
}

} // namespace

LoanWindow::LoanWindow(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("loanWindow"));
    resize(405, 337);

    // The frame leaves 10 pixels at the left and top, 5 at the right (405 - 10 - 390) and 7 at the
    // bottom (337 - 10 - 320).
    panel = ui::make<QFrame>(this, "panel", QRect(10, 10, 390, 320));
    ui::setSunken(panel);
    promptLabel = textLine(panel, "promptLabel", QRect(10, 10, 370, 30));
    titleLabel = textLine(panel, "titleLabel", QRect(10, 50, 370, 30));
    borrowerField = ui::make<QLineEdit>(panel, "borrowerField", QRect(10, 90, 370, 30));
    calendar = ui::make<QCalendarWidget>(panel, "calendar", QRect(10, 130, 220, 180));
    // Day names and week numbers in full do not fit 220 pixels.
    calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    dueLabel = ui::label(panel, "dueLabel", QRect(240, 130, 140, 20), QStringLiteral("à rendre le:"));
    dueEdit = ui::make<QDateEdit>(panel, "dueEdit", QRect(240, 155, 140, 30));
    dueEdit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dueEdit->setCalendarPopup(true);
    dueEdit->setAccessibleName(QStringLiteral("Date de retour prévue"));
    confirmButton = ui::imageButton(panel, "confirmButton", QRect(250, 260, 60, 50), 36);
    cancelButton = ui::imageButton(panel, "cancelButton", QRect(320, 260, 60, 50), 37);
    // This must come after confirmButton is made, since the method uses it; the wording for a loan
    // is the starting one.
    setConfirmAction(QStringLiteral("Enregistrer le prêt"));
    cancelButton->setToolTip(QStringLiteral("Annuler"));
    cancelButton->setAccessibleName(QStringLiteral("Annuler"));
    borrowerField->setAccessibleName(QStringLiteral("Emprunteur"));
    // The calendar keeps Enter for itself and says so by activating its day.
    connect(calendar, &QCalendarWidget::activated, confirmButton, &QPushButton::click);
}

void LoanWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // click() does nothing on a disabled button, so the keyboard cannot confirm what the mouse
        // could not.
        confirmButton->click();
        return;
    case Qt::Key_Escape:
        cancelButton->click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void LoanWindow::setConfirmAction(const QString& action)
{
    // Both texts change together, so the tooltip and what a screen reader announces stay the same.
    confirmButton->setToolTip(action);
    confirmButton->setAccessibleName(action);
}
