/*
 * Runs one modal round trip: stored values go into the window's controls, and after acceptance
 * they are read back, stored and synced. The callbacks come last and only for a value that differs
 * from the one read at opening, so a listener already finds the new preferences set. Cancelling
 * returns before anything is written.
 */
#include "shell/PreferencesController.h"

#include "dialogs/Dialogs.h"
#include "shell/PreferencesWindow.h"
#include "store/Preferences.h"

#include <QRadioButton>
#include <QSpinBox>

PreferencesController::PreferencesController(Preferences& preferences, Dialogs& dialogs)
    : m_preferences(preferences), m_dialogs(dialogs)
{
}

void PreferencesController::open(QWidget* parent)
{
    PreferencesWindow window(parent);
    // The range comes before the value: QSpinBox clamps setValue to its current range, which is 0
    // to 99 by default.
    window.loanPeriodSpin->setRange(Preferences::minLoanPeriodDays, Preferences::maxLoanPeriodDays);
    const int period = m_preferences.loanPeriodDays();
    window.loanPeriodSpin->setValue(period);
    const Preferences::SearchMode mode = m_preferences.searchMode();
    window.searchStartOption->setChecked(mode == Preferences::SearchMode::Start);
    window.searchContainsOption->setChecked(mode == Preferences::SearchMode::Contains);
    window.searchExactOption->setChecked(mode == Preferences::SearchMode::Exact);
    if (m_dialogs.exec(window) != QDialog::Accepted)
        return;

    const int newPeriod = window.loanPeriodSpin->value();
    const Preferences::SearchMode newMode = window.searchContainsOption->isChecked() ? Preferences::SearchMode::Contains
                                            : window.searchExactOption->isChecked()  ? Preferences::SearchMode::Exact
                                                                                     : Preferences::SearchMode::Start;
    m_preferences.setLoanPeriodDays(newPeriod);
    m_preferences.setSearchMode(newMode);
    // A failed sync only informs the user; the callbacks still run, as the new values hold for
    // this session.
    if (!m_preferences.sync())
        m_dialogs.information(QStringLiteral("Ovidal tesk:Info"),
                              QStringLiteral("Les préférences n'ont pas pu être enregistrées : elles valent pour cette "
                                             "session seulement."));
    if (newPeriod != period && loanPeriodChanged)
        loanPeriodChanged();
    if (newMode != mode && searchModeChanged)
        searchModeChanged();
}
