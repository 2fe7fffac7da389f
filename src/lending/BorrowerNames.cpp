/*
 * Completes borrower names from a sorted list of keys, one for each whole name and one for each
 * later word in it. The constructor folds the names and builds the keys; complete() folds the
 * typed text the same way and finds the matches by binary search, so both sides must go through
 * fold().
 */
#include "lending/BorrowerNames.h"

#include <QSet>
#include <algorithm>

BorrowerNames::BorrowerNames(const QStringList& names)
{
    QSet<QString> seen;
    for (const QString& name : names) {
        const QString folded = fold(name);
        // The first spelling of a name wins, which is the latest one given the order of the list.
        // Names made only of spaces are dropped.
        if (folded.isEmpty() || seen.contains(folded))
            continue;
        seen.insert(folded);
        const int index = static_cast<int>(m_names.size());
        m_names << name;
        m_folded << folded;
        m_keys.push_back({folded, index});
        // Each later word starts a key too: "dup" finds "Jean Dupont", "arc" finds "Jeanne d'Arc".
        for (qsizetype i = 1; i < folded.size(); ++i) {
            // "jean-marie d'arc" also gets the keys "marie d'arc", "d'arc" and "arc".
            const QChar before = folded.at(i - 1);
            if ((before == u' ' || before == u'\'' || before == u'-') && folded.at(i) != u' ')
                m_keys.push_back({folded.mid(i), index});
        }
    }
    std::sort(m_keys.begin(), m_keys.end(), [](const Key& a, const Key& b) { return a.folded < b.folded; });
}

QStringList BorrowerNames::complete(const QString& typed, int limit) const
{
    const QString prefix = fold(typed);
    QStringList found;
    if (prefix.isEmpty())
        return found;
    // In sorted order the keys that start with the prefix form one run, which begins at the first
    // key not less than it.
    auto it = std::lower_bound(m_keys.begin(), m_keys.end(), prefix,
                               [](const Key& key, const QString& value) { return key.folded < value; });
    std::vector<int> names;
    for (; it != m_keys.end() && it->folded.startsWith(prefix); ++it) {
        // One name can match by several words: "ma" reaches "marie martin" through two keys.
        if (std::find(names.begin(), names.end(), it->name) == names.end())
            names.push_back(it->name);
    }
    std::vector<std::pair<QString, int>> ordered;
    for (int index : names)
        ordered.emplace_back(m_folded.at(index), index);
    std::sort(ordered.begin(), ordered.end());
    for (const auto& [folded, index] : ordered) {
        // Cut after sorting, so the limit keeps the alphabetically first names.
        if (found.size() >= limit)
            break;
        found << m_names.at(index);
    }
    return found;
}

QString BorrowerNames::fold(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    bool space = false;
    for (const QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
            category == QChar::Mark_Enclosing)
            continue;
        if (c.isSpace()) {
            // A space is only noted here and written before the next letter, so none appears at
            // either end: "  Zoé   Noël " becomes "zoe noel".
            space = !folded.isEmpty();
            continue;
        }
        if (space) {
            folded += u' ';
            space = false;
        }
        if (c == u'\u2019' || c == u'\u2018' || c == u'\u02BC' || c == u'`' || c == u'\u00B4')
            folded += u'\'';
        else
            folded += c.toCaseFolded();
    }
    // Letters that do not decompose.
    folded.replace(u'\u0153', QLatin1String("oe")).replace(u'\u00E6', QLatin1String("ae")).replace(u'\u00DF', QLatin1String("ss"));
    folded.replace(u'\u00F8', u'o').replace(u'\u0142', u'l');
    return folded;
}
