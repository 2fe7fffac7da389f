/*
 * Typed access to one QSettings store: the loan period and search mode are checked on reading,
 * because a stored value can be missing or edited by hand, while free keys pass through as they
 * are.
 */
#include "store/Preferences.h"

#include <QSettings>
#include <algorithm>

namespace {
// Stored names and values: changing one makes preferences already saved under it read as the
// default.
const QString loanPeriodKey = QStringLiteral("prets/duree_jours");
const QString searchModeKey = QStringLiteral("recherche/mode");
const QString startMode = QStringLiteral("debut");
const QString containsMode = QStringLiteral("contient");
const QString exactMode = QStringLiteral("exacte");
} // namespace

Preferences::Preferences() : m_settings(std::make_unique<QSettings>()) {}

Preferences::Preferences(const QString& filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

// Defined here because the unique_ptr needs the complete QSettings type to delete it.
Preferences::~Preferences() = default;

int Preferences::loanPeriodDays() const
{
    bool ok = false;
    const int days = m_settings->value(loanPeriodKey).toInt(&ok);
    // A missing key or a non-number leaves ok false. Out-of-range values give the default, not the
    // nearest limit: a stored 4000 reads as 30, whereas setLoanPeriodDays(4000) stores 3650.
    if (!ok || days < minLoanPeriodDays || days > maxLoanPeriodDays)
        return defaultLoanPeriodDays;
    return days;
}

void Preferences::setLoanPeriodDays(int days)
{
    m_settings->setValue(loanPeriodKey, std::clamp(days, minLoanPeriodDays, maxLoanPeriodDays));
}

Preferences::SearchMode Preferences::searchMode() const
{
    const QString mode = m_settings->value(searchModeKey).toString();
    if (mode == containsMode)
        return SearchMode::Contains;
    if (mode == exactMode)
        return SearchMode::Exact;
    // A missing or unknown word ends here too.
    return SearchMode::Start;
}

void Preferences::setSearchMode(SearchMode mode)
{
    switch (mode) {
    case SearchMode::Start:
        m_settings->setValue(searchModeKey, startMode);
        break;
    case SearchMode::Contains:
        m_settings->setValue(searchModeKey, containsMode);
        break;
    case SearchMode::Exact:
        m_settings->setValue(searchModeKey, exactMode);
        break;
    }
}

QString Preferences::text(const QString& key) const
{
    return m_settings->value(key).toString();
}

void Preferences::setText(const QString& key, const QString& value)
{
    m_settings->setValue(key, value);
}

bool Preferences::sync()
{
    m_settings->sync();
    // Read after the sync, since a change may wait in memory until then and its failure would not
    // show.
    return m_settings->status() == QSettings::NoError;
}
