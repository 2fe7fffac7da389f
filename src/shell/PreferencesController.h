#pragma once

#include <functional>

class Dialogs;
class Preferences;
class QWidget;

// Opens the preferences window on the stored values and keeps what the user confirms.
class PreferencesController
{
public:
    PreferencesController(Preferences& preferences, Dialogs& dialogs);

    // Called after a confirmed change of the search mode (the searches on view run again).
    std::function<void()> searchModeChanged;
    // Called after a confirmed change of the loan period.
    std::function<void()> loanPeriodChanged;

    void open(QWidget* parent);

private:
    Preferences& m_preferences;
    Dialogs& m_dialogs;
};
