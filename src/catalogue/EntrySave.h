#pragma once

#include "catalogue/EntryForm.h"

#include <QColor>
#include <QString>
#include <map>
#include <optional>

class CatalogueBase;
class Clock;
class Dialogs;

// Colour a check gives to a field's text: Accepted green, Rejected red, Unchanged keeps its colour.
enum class Verdict { Unchanged, Accepted, Rejected };

// RGB(0, 150, 0) for Accepted, RGB(150, 0, 0) for Rejected, nullopt for Unchanged.
std::optional<QColor> verdictColour(Verdict verdict);

struct PersonValues {
    QString name, firstName, birthDate, deathDate, birthplace, nationality, biography, notes;
};

struct PublisherValues {
    QString name, address1, address2, town, founder, country, notes;
    qint64 postcode = 0;       // 0 = none
    qint64 foundationYear = 0; // 0 = none
};

// The values a check takes from the form; a value whose field was rejected stays empty (or 0).
struct EntryValues {
    QString title;
    qint64 year = 0; // 0 = none
    QString isbn, type, language, summary, notes;
    qint64 storageId = 0, categoryId = 0, subCategoryId = 0; // 0 = none
    PersonValues author, coAuthor;
    PublisherValues publisher;
};

struct EntryCheck {
    // Starts with "Votre saisie comporte les erreurs suivantes: \r", then one message per failed rule.
    QString errors;
    // True when no rule failed.
    bool ok = false;
    // One verdict for every field.
    std::map<EntryField, Verdict> verdicts;
    EntryValues values;
};

struct SaveOutcome {
    // True when the whole entry was written; the window is then reset and closed.
    bool saved = false;
    EntryCheck check;
    // Id of the written book when saved.
    qint64 bookId = 0;
    // Nothing was written because another program changed the loaded records, and the user asked to see them
    // as they now stand.
    bool reload = false;
    // Nothing was written because another program deleted the loaded book (nothing was said: the caller asks
    // bookGoneQuestion()).
    bool bookGone = false;
};

// Save of the entry window: checks the form, confirms changes to existing records, and writes the author,
// the co-author, the publisher and the book in one transaction.
class EntrySave
{
public:
    EntrySave(CatalogueBase& base, Dialogs& dialogs, const Clock& clock);

    // Runs the eighteen rules in order. Writes "#--ERREUR--#" into the fields the rules mark and empties the
    // eight co-author fields (not its id) when its name or first name is empty.
    EntryCheck check(EntryForm& form) const;

    // Asks, for the author, the co-author and the publisher whose id is not empty, whether the stored record
    // may be changed when a field differs from it; a No empties that id, so the save inserts a new record.
    // A record that no longer exists is not asked about: its update then fails and is reported. A read that
    // fails throws (the save reports it and writes nothing).
    void confirm(EntryForm& form);

    // check, confirm, then either the error list in a message box, or the writes. A failing write, or an
    // update that finds no row to change, rolls everything back and is reported; saved is then false and the
    // form keeps what check and confirm made. Only the fields changed since a record was loaded are written (a
    // form equal to what was loaded writes nothing), and only while the loaded records are stored as they were:
    // when another program changed them, the user is asked whether to overwrite, else whether to reload; when it
    // deleted the book, bookGone is set.
    // The whole save waits at most once for another program's lock.
    SaveOutcome save(EntryForm& form);

    // The question about records changed elsewhere (lines: one per record, naming its changed fields), and the
    // offer to reload that follows a No.
    static QString changedElsewhereQuestion(const QString& lines);
    static QString reloadQuestion();
    // Asked when the book being modified was deleted by another program: record the form as a new book, or close.
    static QString bookGoneQuestion();

private:
    CatalogueBase& m_base;
    Dialogs& m_dialogs;
    const Clock& m_clock;
};
