#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The names already given to borrowers, for completing the borrower field: what is typed matches the start of a
// name, or of one of its words, with case, accents and the kind of apostrophe ignored. Each name is offered as
// typed before; names that fold alike are offered once, in the spelling of the latest loan.
class BorrowerNames
{
public:
    // names: latest loan first (LoanLedger::borrowerNames()).
    explicit BorrowerNames(const QStringList& names = {});

    // At most limit names that typed completes, in alphabetical order of their folded form.
    QStringList complete(const QString& typed, int limit = 20) const;

    // Lower case without accents, the typographic apostrophe as "'", runs of spaces as one, no spaces at the ends.
    static QString fold(const QString& text);

private:
    struct Key {
        QString folded; // the whole name, or the name from one of its words on
        int name;       // index in m_names
    };
    QStringList m_names;
    QStringList m_folded; // fold() of each name
    std::vector<Key> m_keys; // sorted by folded
};
