/*
 * Drives the entry window: fills it with a new or stored book, suggests known authors and
 * publishers while a name is typed, and saves the result. Opening hides the main window and puts
 * the entry window at the same place and size; backToMain reverses this and resets the form.
 * Loading a stored record fills the controls and keeps a snapshot of them with the stored row, and
 * readForm hands these snapshots to the save. While m_loading is set, text written by the program
 * starts no name search. A save writes corrected texts and colours back to the controls first,
 * then either stays on the form, reloads it, offers the book as a new one, or returns to the main
 * window and updates its lists.
 */
#include "shell/EntryController.h"

#include "catalogue/CatalogueQueries.h"
#include "catalogue/EntryRecords.h"
#include "catalogue/PictureCodec.h"
#include "catalogue/RecordListModel.h"
#include "catalogue/References.h"
#include "kit/RecordListView.h"
#include "shell/Browser.h"
#include "dialogs/Dialogs.h"
#include "exchange/Isbn.h"
#include "exchange/IsbnLookup.h"
#include "shell/EntryWindow.h"
#include "shell/MainWindow.h"
#include "kit/Widgets.h"
#include "store/CatalogueBase.h"
#include "store/SqlErrors.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>

using namespace Qt::StringLiterals;

namespace {

// Writes only a text that differs, because setting the same text again would still reset the
// cursor and the undo history. A control that is neither of the two kinds, or null, is left alone.
void setText(QWidget* control, const QString& value)
{
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        if (line->text() != value)
            line->setText(value);
    } else if (auto* editor = qobject_cast<QPlainTextEdit*>(control)) {
        if (editor->toPlainText() != value)
            editor->setPlainText(value);
    }
}

// Keeps "nothing chosen" apart from an identifier of 0. With index -1 the result is nullopt,
// whereas an entry at index 0 whose data is 7 gives 7.
std::optional<qint64> selectedData(const QComboBox* combo)
{
    if (combo->currentIndex() < 0)
        return std::nullopt;
    return combo->currentData().toLongLong();
}

// An identifier the combo does not hold leaves nothing chosen: with entries 3, 5 and 8, asking for
// 4 makes findData return -1, and index -1 clears the choice.
void selectData(QComboBox* combo, qint64 id)
{
    combo->setCurrentIndex(combo->findData(id));
}

// The image comes from the pending bytes, not from the picture on view, so bytes that cannot be
// decoded are still carried along. The snapshot of the loaded person is not set here; readForm
// adds it.
PersonForm readPerson(const AuthorForm& form)
{
    PersonForm person;
    person.name = form.name->text();
    person.firstName = form.firstName->text();
    person.birthDate = form.birthDate->text();
    person.deathDate = form.deathDate->text();
    person.birthplace = form.birthplace->text();
    person.nationality = form.nationality->text();
    person.biography = form.biography->toPlainText();
    person.notes = form.notes->toPlainText();
    person.id = form.idLabel->text();
    person.image = form.pendingImage;
    return person;
}

// The values are given by position, so their order must follow the fields of PublisherEntry. The
// closing nullptr means no snapshot yet; readForm sets it afterwards.
PublisherEntry readPublisher(const PublisherForm& p)
{
    return {p.name->text(),         p.address1->text(), p.address2->text(), p.postcode->text(),
            p.town->text(),         p.foundationYear->text(), p.founder->text(), p.country->text(),
            p.notes->toPlainText(), p.idLabel->text(), nullptr};
}

// The label is also where the form keeps the identifier: readForm, readPerson and readPublisher
// take it back from its text. An empty text marks a record without identifier and hides the label.
void setId(QLabel* idLabel, const QString& id)
{
    idLabel->setText(id);
    idLabel->setVisible(!id.isEmpty());
}

} // namespace

EntryController::EntryController(MainWindow& main, Deferred<EntryWindow>& entry, CatalogueBase& base, CatalogueQueries& queries,
                                 Browser& browser, Dialogs& dialogs, const Clock& clock)
    : m_main(main), m_entry(entry), m_base(base), m_queries(queries), m_browser(browser), m_dialogs(dialogs),
      m_save(base, dialogs, clock)
{
    connectWindow();
}

void EntryController::connectWindow()
{
    connect(m_main.newEntryButton, &QPushButton::clicked, this, &EntryController::openForNew);
    // selectedBookId gives 0 when no book is selected, and the button then does nothing.
    connect(m_main.editButton, &QPushButton::clicked, this, [this] {
        if (const qint64 id = m_main.selectedBookId())
            openForModification(id);
    });
    // The controls of the entry window exist only once it is built, so their signals are connected
    // from this callback rather than in the constructor.
    m_entry.whenBuilt([this](EntryWindow& e) { connectEntryWindow(e); });
}

void EntryController::connectEntryWindow(EntryWindow& e)
{
    connect(e.saveButton, &QPushButton::clicked, this, &EntryController::save);
    connect(e.cancelButton, &QPushButton::clicked, this, &EntryController::cancel);
    connect(e.categoryCombo, &QComboBox::currentIndexChanged, this, &EntryController::categoryChosen);
    connect(e.chooseCoverButton, &QPushButton::clicked, this,
            [this] { choosePicture(m_entry->coverView, m_entry->pendingCover); });
    // The lambdas capture the pointer by value, as the loop variable is gone when they run. It
    // points into the entry window, so both tabs share this code and each acts on its own form.
    for (AuthorForm* form : {&e.author, &e.coAuthor}) {
        connect(form->choosePicture, &QPushButton::clicked, this,
                [this, form] { choosePicture(form->portraitView, form->pendingImage); });
        connect(form->name, &QLineEdit::textChanged, this, [this, form] { authorNameSearch(*form); });
        form->name->installEventFilter(this);
        // Picking a suggestion replaces the whole tab with that stored author. A selection that
        // becomes empty gives 0 and leaves the tab as it is.
        connect(form->list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, form] {
            if (const qint64 id = MainWindow::selectedId(form->list))
                loadAuthor(*form, id);
        });
    }
    connect(e.isbnField, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_entry->isbnHintLabel->setText(Isbn::hint(text));
        // Green is kept for a valid ISBN; every other verdict, whatever its kind, shows the hint
        // in red.
        const Isbn::Check::Kind kind = Isbn::check(text).kind;
        ui::setColours(m_entry->isbnHintLabel, kind == Isbn::Check::Kind::Valid ? ui::rgb(0, 150, 0) : ui::rgb(150, 0, 0));
    });
    connect(e.publisher.name, &QLineEdit::textChanged, this, &EntryController::publisherNameSearch);
    e.publisher.name->installEventFilter(this);
    connect(e.publisher.list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (const qint64 id = MainWindow::selectedId(m_entry->publisher.list))
            loadPublisher(id);
    });
}

// Entering or leaving a name field runs its search again, so the suggestions match the text even
// when it was set while m_loading held the search back. The event is then passed on, since the
// field still needs it to handle its focus.
bool EntryController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        if (watched == m_entry->author.name)
            authorNameSearch(m_entry->author);
        else if (watched == m_entry->coAuthor.name)
            authorNameSearch(m_entry->coAuthor);
        else if (watched == m_entry->publisher.name)
            publisherNameSearch();
    }
    return QObject::eventFilter(watched, event);
}

void EntryController::showInPlaceOfMain()
{
    // Built (and laid out) on its first opening, while the main window still shows.
    EntryWindow& entry = *m_entry;
    const QPoint position = m_main.pos();
    const QSize size = m_main.size();
    m_main.hide();
    entry.move(position);
    // No sizing border: the window takes the main window's size and keeps it while it is open.
    entry.setFixedSize(size);
    entry.show();
}

// Drops the four snapshots together. Without them readForm passes null, so the next save does not
// compare the form with a record that was loaded for an earlier entry.
void EntryController::forgetLoaded()
{
    m_loadedBook.reset();
    m_loadedAuthor.reset();
    m_loadedCoAuthor.reset();
    m_loadedPublisher.reset();
}

// The snapshots go with the form they describe. The main window is shown before the entry window
// is hidden, so one of the two is on screen throughout.
void EntryController::backToMain()
{
    m_entry->resetForm();
    forgetLoaded();
    m_main.show();
    m_entry->hide();
}

// The fields are not cleared here: this relies on backToMain having reset the form when the window
// was last left.
void EntryController::openForNew()
{
    forgetLoaded();
    showInPlaceOfMain();
}

// The book is read before any window changes, so when it cannot be read the main window stays as
// it was and the result is false.
bool EntryController::openForModification(qint64 bookId)
{
    const std::optional<BookRecord> book = EntryRecords::book(m_base, bookId);
    if (!book)
        return false;
    showRecord(*book);
    return true;
}

// Expects a form that is freshly reset, since a book without co-author leaves the co-author tab
// untouched. Both callers ensure this: reload resets the form itself, and openForModification
// follows a backToMain or a first opening.
void EntryController::showRecord(const BookRecord& book)
{
    EntryWindow& e = *m_entry;
    setId(e.bookIdLabel, QString::number(book.id));
    showInPlaceOfMain();
    // Holds back the name searches while the fields are filled. The loaders called below set the
    // flag too, and each restores the value it found, so it stays set until this method ends.
    const QScopedValueRollback loading(m_loading, true);
    const std::optional<StoredRow> row = EntryRecords::storedRow(m_base, EntryRecords::Table::Book, book.id);
    forgetLoaded();
    // Stored texts keep their case: only what the user types becomes capitals.
    EntryWindow::showStored(e.titleField, book.title);
    EntryWindow::showStored(e.yearField, book.year);
    EntryWindow::showStored(e.isbnField, book.isbn);
    e.notesEditor->setPlainText(book.notes);
    EntryWindow::showStored(e.typeField, book.type);
    EntryWindow::showStored(e.languageField, book.language);
    e.summaryEditor->setPlainText(book.summary);
    e.referenceLabel->setText(References::displayForm(book.subCategoryId, book.rank));
    selectData(e.storageCombo, book.storageId);
    {
        // The sub-category combo is filled once below, also when no category matches.
        const QSignalBlocker blocker(e.categoryCombo);
        selectData(e.categoryCombo, book.categoryId);
    }
    // The stored bytes are pending as they are, decodable or not: an unchanged save writes them back.
    e.pendingCover = book.cover;
    Browser::showStoredPicture(e.coverView, e.pendingCover, 3);
    // Called directly because the blocked signal did not run it. It must come before the
    // sub-category is selected: until the combo is filled for this category, findData would find
    // nothing.
    categoryChosen();
    selectData(e.subCategoryCombo, book.subCategoryId);
    loadAuthor(e.author, book.authorId);
    // An identifier of 0 means the book has no co-author.
    if (book.coAuthorId != 0)
        loadAuthor(e.coAuthor, book.coAuthorId);
    loadPublisher(book.publisherId);
    // Taken last, once the authors and publisher are loaded, because readForm also collects their
    // snapshots. It is read back from the controls rather than copied from the record, so reading
    // an untouched form again gives the same texts. Without a stored row the book has no snapshot.
    if (row)
        m_loadedBook = std::make_shared<const LoadedRecord<EntryForm>>(LoadedRecord<EntryForm>{readForm(), *row});
}

// Fills one author tab from the base and renews its snapshot. When the person cannot be read, the
// tab and its earlier snapshot both stay as they are.
void EntryController::loadAuthor(AuthorForm& form, qint64 id)
{
    const std::optional<PersonForm> person = EntryRecords::person(m_base, id);
    if (!person)
        return;
    const std::optional<StoredRow> row = EntryRecords::storedRow(m_base, EntryRecords::Table::Person, id);
    // Without this, setting the name would start authorNameSearch, which clears the suggestion
    // list while the selection made in that list is still being handled.
    const QScopedValueRollback loading(m_loading, true);
    form.name->setText(person->name);
    form.firstName->setText(person->firstName);
    form.birthDate->setText(person->birthDate);
    form.deathDate->setText(person->deathDate);
    form.birthplace->setText(person->birthplace);
    form.nationality->setText(person->nationality);
    form.biography->setPlainText(person->biography);
    form.notes->setPlainText(person->notes);
    setId(form.idLabel, person->id);
    form.nameCaption->setText(QString::fromUtf8("Nom et réference"));
    // The author's own portrait replaces whatever was pending in the tab, so that it never moves to another
    // author and is never lost because it does not decode.
    form.pendingImage = person->image;
    Browser::showStoredPicture(form.portraitView, form.pendingImage, 4);
    // The form's address tells which tab is being filled, and so which snapshot to replace.
    auto& loaded = &form == &m_entry->coAuthor ? m_loadedCoAuthor : m_loadedAuthor;
    // Cleared even when no row was read; otherwise the tab would show the new author beside the
    // snapshot of the previous one.
    loaded.reset();
    if (row)
        loaded = std::make_shared<const LoadedRecord<PersonForm>>(LoadedRecord<PersonForm>{readPerson(form), *row});
}

// Works as loadAuthor does, without a picture: a publisher that cannot be read changes nothing,
// and the name search is held back while the fields are set.
void EntryController::loadPublisher(qint64 id)
{
    const std::optional<PublisherEntry> publisher = EntryRecords::publisher(m_base, id);
    if (!publisher)
        return;
    const std::optional<StoredRow> row = EntryRecords::storedRow(m_base, EntryRecords::Table::Publisher, id);
    const QScopedValueRollback loading(m_loading, true);
    PublisherForm& form = m_entry->publisher;
    form.name->setText(publisher->name);
    form.address1->setText(publisher->address1);
    form.address2->setText(publisher->address2);
    form.postcode->setText(publisher->postcode);
    form.town->setText(publisher->town);
    form.foundationYear->setText(publisher->foundationYear);
    form.founder->setText(publisher->founder);
    form.country->setText(publisher->country);
    form.notes->setPlainText(publisher->notes);
    setId(form.idLabel, publisher->id);
    form.nameCaption->setText(QStringLiteral("Editeur et reference"));
    // The previous publisher's snapshot must not survive next to the new fields, so it goes even
    // when the new row is missing.
    m_loadedPublisher.reset();
    if (row)
        m_loadedPublisher = std::make_shared<const LoadedRecord<PublisherEntry>>(
            LoadedRecord<PublisherEntry>{readPublisher(form), *row});
}

// Suggests stored authors for the typed name, matched as the main window's searches are. The list
// is emptied first, so an empty name or a failed read leaves no outdated suggestions. During a
// load it returns before that, keeping the list the user has just picked from.
void EntryController::authorNameSearch(AuthorForm& form)
{
    if (m_loading)
        return;
    form.model->clear();
    const QString typed = form.name->text();
    if (typed.isEmpty())
        return;
    if (auto rows = m_browser.searchRows(Browser::Kind::Author, typed))
        form.model->setRows(std::move(*rows));
}

// The same search for the publisher tab, with the same order: nothing during a load, then clear,
// then fill.
void EntryController::publisherNameSearch()
{
    if (m_loading)
        return;
    PublisherForm& form = m_entry->publisher;
    form.model->clear();
    const QString typed = form.name->text();
    if (typed.isEmpty())
        return;
    if (auto rows = m_browser.searchRows(Browser::Kind::Publisher, typed))
        form.model->setRows(std::move(*rows));
}

// Runs when the user changes the category and directly from showRecord. Without a category the
// sub-category combo is emptied, so it cannot keep entries of the former one.
void EntryController::categoryChosen()
{
    const std::optional<qint64> category = selectedData(m_entry->categoryCombo);
    if (!category) {
        m_entry->subCategoryCombo->clear();
        return;
    }
    m_browser.fillSubCategories(m_entry->subCategoryCombo, *category);
}

// Serves the cover and both portraits, the caller giving the view and the bytes that go with it.
// If the user cancels or the file cannot be decoded, both stay as they were.
void EntryController::choosePicture(QLabel* view, QByteArray& pending)
{
    const QString path =
        m_dialogs.openFile(QStringLiteral("Choisissez une image"), QString(), PictureCodec::fileDialogFilter());
    if (path.isEmpty())
        return;
    // The bytes are read once: what is shown is exactly what will be stored.
    const QByteArray bytes = PictureCodec::readFile(path);
    const QImage picture = PictureCodec::decode(bytes, view->size());
    if (picture.isNull()) {
        m_dialogs.information(QStringLiteral("OVIDAL:INFO"), QStringLiteral("Votre fichier n'est pas valide"));
        return;
    }
    ui::showPicture(view, picture, bytes);
    // The file's own bytes are kept, not the picture decoded for the size of the view, so storing
    // them loses no detail.
    pending = bytes;
}

// Leaves without saving; the selected book is then shown again from the base.
void EntryController::cancel()
{
    backToMain();
    // With no book selected the tabs keep what they showed.
    if (const qint64 id = m_main.selectedBookId())
        m_browser.showBook(id);
}

// Shows the records again as the base now holds them. False means one thing only: the book's row
// was looked for and is gone, which makes save offer it as a new book. A failed read is reported
// to the user and still returns true, so it is not taken for a deletion.
bool EntryController::reload()
{
    const QString bookId = m_entry->bookIdLabel->text();
    if (!bookId.isEmpty()) {
        // Read before the form is reset: a book gone, or a read that fails, leaves the user's edits shown.
        if (const std::optional<BookRecord> book = EntryRecords::book(m_base, bookId.toLongLong())) {
            m_entry->resetForm();
            showRecord(*book);
            return true;
        }
        // The book could not be read, for one of two reasons. The row is looked up again on the
        // open database: no row found means the book is gone, while an exception, a closed base or
        // a row that does exist leads to the message.
        QString failure = u"La fiche n'a pas pu être rechargée, votre saisie reste affichée."_s;
        try {
            SQLite::Database* db = m_base.db();
            if (db && !EntryRecords::storedRow(*db, EntryRecords::Table::Book, bookId.toLongLong()))
                return false;
        } catch (const SQLite::Exception& error) {
            failure += u" Cause : "_s + SqlErrors::cause(error);
        }
        m_dialogs.information(u"Ovidal tesk: Info"_s, failure);
        return true;
    }
    // A new book has no row of its own, so only the author, co-author and publisher loaded from
    // the base are read again; what was typed elsewhere stays. The identifier is turned into a
    // number before the call, since loading replaces the snapshot it comes from.
    if (m_loadedAuthor)
        loadAuthor(m_entry->author, m_loadedAuthor->shown.id.toLongLong());
    if (m_loadedCoAuthor)
        loadAuthor(m_entry->coAuthor, m_loadedCoAuthor->shown.id.toLongLong());
    if (m_loadedPublisher)
        loadPublisher(m_loadedPublisher->shown.id.toLongLong());
    return true;
}

// Refusing abandons the entry as cancel does. Accepting saves again, and the result is that of the
// second save.
bool EntryController::offerAsNewBook()
{
    if (!m_dialogs.question(u"Ovidal tesk: Info"_s, EntrySave::bookGoneQuestion())) {
        cancel();
        return false;
    }
    // The form becomes a new book; the author, co-author and publisher keep what was loaded of them.
    setId(m_entry->bookIdLabel, QString());
    m_entry->referenceLabel->clear();
    m_loadedBook.reset();
    return save();
}

// Collects the whole form as the controls stand, together with the snapshots. A snapshot is null
// when nothing was loaded for that part, and a combo with nothing chosen gives nullopt.
EntryForm EntryController::readForm() const
{
    const EntryWindow& e = *m_entry;
    EntryForm form;
    form.title = e.titleField->text();
    form.year = e.yearField->text();
    form.isbn = e.isbnField->text();
    form.type = e.typeField->text();
    form.language = e.languageField->text();
    form.summary = e.summaryEditor->toPlainText();
    form.notes = e.notesEditor->toPlainText();
    form.storageId = selectedData(e.storageCombo);
    form.categoryId = selectedData(e.categoryCombo);
    form.subCategoryId = selectedData(e.subCategoryCombo);
    form.bookId = e.bookIdLabel->text();
    form.cover = e.pendingCover;
    form.author = readPerson(e.author);
    form.author.loaded = m_loadedAuthor;
    form.coAuthor = readPerson(e.coAuthor);
    form.coAuthor.loaded = m_loadedCoAuthor;
    form.publisher = readPublisher(e.publisher);
    form.publisher.loaded = m_loadedPublisher;
    form.loaded = m_loadedBook;
    return form;
}

// Links a field named by the save to its control, for the texts and colours that writeBack
// applies. A new EntryField needs a case here; without one the result is nullptr, and writeBack
// gives it no colour.
QWidget* EntryController::control(EntryField field) const
{
    const EntryWindow& e = *m_entry;
    const AuthorForm& a = e.author;
    const AuthorForm& c = e.coAuthor;
    const PublisherForm& p = e.publisher;
    switch (field) {
    case EntryField::Title: return e.titleField;
    case EntryField::Year: return e.yearField;
    case EntryField::Isbn: return e.isbnField;
    case EntryField::Type: return e.typeField;
    case EntryField::Language: return e.languageField;
    case EntryField::Summary: return e.summaryEditor;
    case EntryField::Notes: return e.notesEditor;
    case EntryField::StoragePlace: return e.storageCombo;
    case EntryField::Category: return e.categoryCombo;
    case EntryField::SubCategory: return e.subCategoryCombo;
    case EntryField::AuthorName: return a.name;
    case EntryField::AuthorFirstName: return a.firstName;
    case EntryField::AuthorBirthDate: return a.birthDate;
    case EntryField::AuthorDeathDate: return a.deathDate;
    case EntryField::AuthorBirthplace: return a.birthplace;
    case EntryField::AuthorNationality: return a.nationality;
    case EntryField::AuthorBiography: return a.biography;
    case EntryField::AuthorNotes: return a.notes;
    case EntryField::CoAuthorName: return c.name;
    case EntryField::CoAuthorFirstName: return c.firstName;
    case EntryField::CoAuthorBirthDate: return c.birthDate;
    case EntryField::CoAuthorDeathDate: return c.deathDate;
    case EntryField::CoAuthorBirthplace: return c.birthplace;
    case EntryField::CoAuthorNationality: return c.nationality;
    case EntryField::CoAuthorBiography: return c.biography;
    case EntryField::CoAuthorNotes: return c.notes;
    case EntryField::PublisherName: return p.name;
    case EntryField::PublisherAddress1: return p.address1;
    case EntryField::PublisherAddress2: return p.address2;
    case EntryField::PublisherPostcode: return p.postcode;
    case EntryField::PublisherTown: return p.town;
    case EntryField::PublisherFoundationYear: return p.foundationYear;
    case EntryField::PublisherFounder: return p.founder;
    case EntryField::PublisherCountry: return p.country;
    case EntryField::PublisherNotes: return p.notes;
    }
    return nullptr;
}

// Brings the form as the save left it back to the screen, whether or not it was stored.
void EntryController::writeBack(const EntryForm& form, const EntryCheck& check)
{
    // The author and publisher names are among the texts written, and a changed name would
    // otherwise start a search.
    const QScopedValueRollback loading(m_loading, true);
    // Only these fields are written back; the others keep what the user typed, even if the save
    // changed them in the form. The author's birthplace, for instance, is absent while the
    // co-author's is present. The pointers refer to the caller's form, which outlives this table.
    const std::pair<EntryField, const QString*> texts[] = {
        {EntryField::Title, &form.title},
        {EntryField::Year, &form.year},
        {EntryField::AuthorName, &form.author.name},
        {EntryField::AuthorFirstName, &form.author.firstName},
        {EntryField::AuthorBirthDate, &form.author.birthDate},
        {EntryField::AuthorDeathDate, &form.author.deathDate},
        {EntryField::PublisherName, &form.publisher.name},
        {EntryField::PublisherFoundationYear, &form.publisher.foundationYear},
        {EntryField::CoAuthorName, &form.coAuthor.name},
        {EntryField::CoAuthorFirstName, &form.coAuthor.firstName},
        {EntryField::CoAuthorBirthDate, &form.coAuthor.birthDate},
        {EntryField::CoAuthorDeathDate, &form.coAuthor.deathDate},
        {EntryField::CoAuthorBirthplace, &form.coAuthor.birthplace},
        {EntryField::CoAuthorNationality, &form.coAuthor.nationality},
        {EntryField::CoAuthorBiography, &form.coAuthor.biography},
        {EntryField::CoAuthorNotes, &form.coAuthor.notes},
    };
    for (const auto& [field, value] : texts)
        setText(control(field), *value);
    // The book's own identifier is not among those written back.
    setId(m_entry->author.idLabel, form.author.id);
    setId(m_entry->coAuthor.idLabel, form.coAuthor.id);
    setId(m_entry->publisher.idLabel, form.publisher.id);
    // A verdict without a colour leaves the field's present colour unchanged.
    for (const auto& [field, verdict] : check.verdicts) {
        QWidget* widget = control(field);
        if (const std::optional<QColor> colour = verdictColour(verdict); colour && widget)
            EntryWindow::setFieldColour(widget, *colour);
    }
}

// True only when the book was stored and the main window is back. Otherwise it returns false, and
// the entry window stays open unless the user gave up a deleted book.
bool EntryController::save()
{
    // Runs before the form is read, so that anything it changes in the window is included in the
    // save.
    if (checkElsewhere)
        checkElsewhere();
    EntryForm form = readForm();
    // A new book whose ISBN is already in the base is perhaps another copy: the user says.
    if (form.bookId.isEmpty()) {
        // The question is asked only when a book with this ISBN was found. Refusing it returns
        // before anything is saved, and the form stays open.
        if (const std::optional<QString> title = Isbn::bookWithSameIsbn(m_base, form.isbn);
            title && !m_dialogs.question(QStringLiteral("Ovidal tesk:Demande"),
                                         QStringLiteral("Un livre de la base porte déjà cet ISBN : « %1 ».\r"
                                                        "Ajouter un autre exemplaire ?")
                                             .arg(*title)))
            return false;
    }
    // Three outcomes follow. A deleted book goes straight to offerAsNewBook, without a reload. A
    // requested reload goes there only if it finds the book gone. After a successful reload the
    // method goes on to the test of saved, which returns false when nothing was stored, leaving
    // the reloaded form open.
    const SaveOutcome outcome = m_save.save(form);
    // Done before the outcome is tested, so a refused save also shows its corrected texts and
    // coloured fields.
    writeBack(form, outcome.check);
    // The book deleted by another program, found by the save or by the reload the user asked for.
    if (outcome.bookGone || (outcome.reload && !reload()))
        return offerAsNewBook();
    if (!outcome.saved)
        return false;
    // From here on the book is stored, so a failure to read the lists no longer changes the
    // result.
    backToMain();
    // The lists follow the written records in place.
    const BookView links = m_queries.bookLinks(outcome.bookId).value_or(BookView{});
    using Kind = Browser::Kind;
    // The author, co-author and publisher are updated with the book, as the save may have written
    // them too. If the links cannot be read, the default identifiers of an empty BookView are
    // passed for these three. A false result is handed to the saved callback.
    const bool listsRead = m_browser.updateRecords({{Kind::Book, outcome.bookId},
                                                     {Kind::Author, links.authorId},
                                                     {Kind::Author, links.coAuthorId},
                                                     {Kind::Publisher, links.publisherId}});
    // The update leaves nothing selected, so the first row is chosen, which need not be the book
    // just saved. An empty list has no row to select.
    if (m_main.bookModel->rowCount() > 0) {
        const QModelIndex first = m_main.bookModel->index(0, 0);
        m_main.bookList->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect);
    }
    // The callback is optional, and runs last so that it finds the main window, the lists and the
    // selection already up to date.
    if (saved)
        saved(listsRead, outcome.bookId);
    return true;
}
