/*
 * Builds a fixed-size dialog with a loan period group, a search mode group and two buttons wired
 * to accept and reject. No preference is read or stored here: the range, the value and the checked
 * option are left to the caller, which reads the public controls once the dialog has closed.
 */
#include "shell/PreferencesWindow.h"

#include "kit/Widgets.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

PreferencesWindow::PreferencesWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("preferencesWindow"));
    setWindowTitle(QStringLiteral("Ovidal tesk: Préférences"));
    // The controls sit at fixed coordinates without a layout, so they would not follow a resize.
    setFixedSize(460, 250);

    loanFrame = ui::make<QGroupBox>(this, "loanFrame", {10, 10, 440, 60});
    loanFrame->setTitle(QStringLiteral("Prêts"));
    ui::label(loanFrame, "loanPeriodCaption", {15, 27, 280, 22},
              QStringLiteral("Durée d'un prêt avant la date de retour, en jours :"));
    loanPeriodSpin = ui::make<QSpinBox>(loanFrame, "loanPeriodSpin", {330, 25, 90, 26});
    loanPeriodSpin->setAccessibleName(QStringLiteral("Durée d'un prêt, en jours"));

    searchFrame = ui::make<QGroupBox>(this, "searchFrame", {10, 80, 440, 120});
    searchFrame->setTitle(QStringLiteral("Recherche dans les listes"));
    // The three options must keep the same parent: Qt makes sibling radio buttons exclusive, so
    // checking one unchecks the others.
    searchStartOption = ui::make<QRadioButton>(searchFrame, "searchStartOption", {15, 25, 415, 22});
    searchStartOption->setText(QStringLiteral("début : le titre ou le nom commence par le texte tapé"));
    searchContainsOption = ui::make<QRadioButton>(searchFrame, "searchContainsOption", {15, 50, 415, 22});
    searchContainsOption->setText(QStringLiteral("contient : un mot du titre ou du nom commence par le texte tapé"));
    searchExactOption = ui::make<QRadioButton>(searchFrame, "searchExactOption", {15, 75, 415, 22});
    searchExactOption->setText(QStringLiteral("exacte : le début, accents compris, capitales sans accent ignorées"));
    ui::label(searchFrame, "searchNote", {15, 97, 415, 20},
              QStringLiteral("En début et contient, accents et capitales ne comptent pas (é = e, œ = oe)."));

    okButton = ui::button(this, "okButton", {250, 212, 95, 28}, QStringLiteral("Valider"));
    cancelButton = ui::button(this, "cancelButton", {355, 212, 95, 28}, QStringLiteral("Annuler"));
    // Enter then confirms from the spin box too, while Escape rejects through QDialog itself.
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}
