/*
 * Drives the entry window through simulated clicks and keys: opening a book, searching and picking
 * authors, choosing pictures, saving, cancelling and closing. Tests start from a Fixture, which
 * fills a base, starts the program on it and hands out its two windows. Results are read from the
 * widgets and, for saves, also from the base through separate connections, so what the form shows
 * and what was stored are judged apart. Answers to dialogs must be queued before the click that
 * opens them, and VERIFY_SCRIPT then checks the dialog script. The helpers at the top build
 * picture bytes, valid or not, and read them back in a comparable form.
 */
#include "catalogue/RecordListModel.h"
#include "kit/RecordListView.h"
#include "shell/App.h"
#include "shell/Browser.h"
#include "shell/EntryController.h"
#include "shell/EntryWindow.h"
#include "shell/MainWindow.h"
#include "shell/Startup.h"
#include "support/ScriptedDialogs.h"
#include "support/StartedApp.h"
#include "support/TestCatalogue.h"

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {

// bytes is declared before buffer because the buffer writes into it through a pointer and must be
// destroyed first. Different sizes give different bytes, which lets tests tell two pictures apart.
QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A well-formed picture in a format the entry form is expected not to display, yet to keep byte
// for byte.
QByteArray bmpBytes()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// The CRC-32 that PNG chunks carry, worked out bit by bit: start with all ones, shift right,
// complement at the end. Empty input gives 0.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        // char may be signed: without the cast a byte such as 0x89 would be widened to 0xFFFFFF89
        // and spoil the upper 24 bits.
        crc ^= quint8(byte);
        // 0 - (crc & 1) is a mask of all ones when the low bit is set and 0 otherwise, so the
        // polynomial is applied only when a 1 is shifted out. For example 2 becomes 1, while 1
        // becomes 0xEDB88320.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header declares width x height pixels, without its pixel data.
QByteArray pngHeader(quint32 width, quint32 height)
{
    // The chunk type goes in first because the checksum covers type and data, but not the length
    // before them.
    QByteArray chunk("IHDR");
    // PNG stores numbers with the highest byte first: 8200 is 0x2008 and becomes 00 00 20 08.
    for (const quint32 side : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            chunk += char((side >> shift) & 0xFF);
    // Eight bits per channel, RGB colour, and 0 for compression, filter and interlace. The
    // explicit length is needed because the text holds zero bytes, where a plain conversion would
    // stop.
    chunk += QByteArray("\x08\x02\x00\x00\x00", 5);
    // The eight signature bytes, then the chunk length 13: twice four bytes for the sides plus the
    // five above.
    QByteArray bytes("\x89PNG\r\n\x1a\n\x00\x00\x00\x0d", 12);
    bytes += chunk;
    // The checksum is correct, so a reader gets as far as the declared size instead of rejecting
    // the header as damaged.
    const quint32 crc = crc32(chunk);
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += char((crc >> shift) & 0xFF);
    return bytes;
}

// typeof and hex of a stored image column as the save writes it: the text 0 when there is no picture.
QString storedForm(const QByteArray& bytes)
{
    // 30 is the hex code of the character 0.
    if (bytes.isEmpty())
        return QStringLiteral("text|30");
    // toHex() gives lower case and SQLite's hex() upper case, so the text is converted to match
    // storedImage().
    return QStringLiteral("blob|") + QString::fromLatin1(bytes.toHex().toUpper());
}

// Reads through its own read-only connection, so it sees what was committed and not what the form
// holds. typeof is part of the result because the text 0 and a blob of the byte 0x30 have the same
// hex.
QString storedImage(const QString& path, const std::string& table, qint64 id)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    // A table name cannot be bound as a parameter, so it is joined into the statement; pass only
    // fixed names.
    SQLite::Statement query(db, "SELECT typeof(image), hex(image) FROM " + table + " WHERE id=?");
    query.bind(1, static_cast<int64_t>(id));
    if (!query.executeStep())
        return QStringLiteral("<no row>");
    return QString::fromUtf8(query.getColumn(0).getText()) + QLatin1Char('|') +
           QString::fromUtf8(query.getColumn(1).getText());
}

// Stores bytes in the image column of the row, or the text 0 when they are empty.
void storeImage(const QString& path, const std::string& table, qint64 id, const QByteArray& bytes)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    SQLite::Statement update(db, "UPDATE " + table + " SET image=? WHERE id=?");
    // The two bind calls differ in type: a C string is stored as text, bytes with a length as a
    // blob. storedForm() expects exactly this difference.
    if (bytes.isEmpty())
        update.bind(1, "0");
    else
        update.bind(1, bytes.constData(), static_cast<int>(bytes.size()));
    update.bind(2, static_cast<int64_t>(id));
    update.exec();
}

// Book 2 has a cover, a co-author and all its classification; book 5 has no co-author and no
// cover. Zola and Zweig share their first letter for the name search, and Dumas is the co-author
// of book 2.
struct Fixture : StartedApp
{
    // Kept as a member so that tests can compare the form's pending bytes with the very bytes
    // stored. It is initialised before the constructor body, which binds it.
    QByteArray cover = pngBytes(400, 300);
    MainWindow* w = nullptr;
    EntryWindow* e = nullptr;

    Fixture()
    {
        // Set before start(), so the program runs on a fixed date from the beginning.
        clock.set(QDateTime(QDate(2014, 6, 1), QTime(12, 0)));
        const QString base = catalogue.create(
            QStringLiteral("Romans"),
            {"INSERT INTO categories VALUES (10, 'ROMANS'), (11, 'POESIE')",
             "INSERT INTO souscategorie VALUES (1010, 'policiers', 10, 10), (1011, 'aventures', 11, 10), "
             "(1110, 'sonnets', 10, 11)",
             "INSERT INTO rangement VALUES (1, 'Salon'), (2, 'Bureau')",
             "INSERT INTO auteur (nom, prenom, naissance, mort, notes, id, image, lieudenaissance, nationalite, "
             "biographie) VALUES ('Zola', 'Emile', '02/04/1840', '29/09/1902', 'naturaliste', 2, '0', 'Paris', "
             "'Française', 'Romancier'), ('Dumas', 'Alexandre', '', '', '', 3, '0', '', '', ''), "
             "('Zweig', 'Stefan', '', '', '', 4, '0', '', '', '')",
             "INSERT INTO editeur (nomediteur, adresse1, adresse2, codepostal, ville, id, annefondation, fondateur, "
             "pays, editeurnotes) VALUES ('Hachette', '43 quai de Grenelle', '', 75015, 'Paris', 2, 1826, 'Louis', "
             "'France', 'notes')",
             "INSERT INTO livres (titre, auteur, edition, sortie, isbn, note, resume, id, image, rangement, type, "
             "langue, categorie, souscategorie, classement, coauteur) VALUES "
             "('GERMINAL', 2, 2, 1885, '978-2', 'lu', 'La mine', 2, '0', 2, 'ROMAN', 'FRANCAIS', 10, 1011, 12, 3), "
             "('NANA', 2, 2, 1880, '', '', '', 5, '0', 1, '', '', 10, 1010, 1, 0)"});
        {
            // A blob needs a bound parameter, so the cover is added after the text statements. The
            // block closes the connection before the program opens the base.
            SQLite::Database db(base.toStdString(), SQLite::OPEN_READWRITE);
            SQLite::Statement update(db, "UPDATE livres SET image=? WHERE id=2");
            update.bind(1, cover.constData(), static_cast<int>(cover.size()));
            update.exec();
        }
        start(base);
        w = &app.mainWindow();
        e = &app.entryWindow();
    }

    // The id must be in the book list. Going through the selection model makes the program react
    // as it does to a click on the row.
    void selectBook(qint64 id)
    {
        const int row = w->bookModel->rowOfId(id);
        w->bookList->selectionModel()->setCurrentIndex(w->bookModel->index(row, 0),
                                                        QItemSelectionModel::ClearAndSelect);
    }

    // The file is closed when out goes out of scope, so its content is complete before a dialog
    // answer names it.
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = catalogue.file(name);
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
        return path;
    }
};

} // namespace

// Every test builds its own Fixture, directly on its own base, so they can run alone or in any
// order.
class TestEntry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void openingForModificationFillsTheForm();
    void bookWithoutCoAuthorLeavesItsTabEmpty();
    void choosePicture_data();
    void choosePicture();
    void cancelledCoverLeavesNothingPending();
    void nameSearchFollowsTheField();
    void pickingAnAuthorLoadsIt();
    void savingANewBook();
    void savingWithErrorsKeepsTheWindowOpen();
    void failingSaveKeepsTheWindowOpen();
    void recordDeletedMeanwhileKeepsTheWindowOpen_data();
    void recordDeletedMeanwhileKeepsTheWindowOpen();
    void picturesStayWithTheirRecord_data();
    void picturesStayWithTheirRecord();
    void cancelWithoutSelectionKeepsTheTabs();
    void fixedSizeOfTheMainWindow_data();
    void fixedSizeOfTheMainWindow();
    void closeBoxEndsTheProgram();
};

void TestEntry::openingForModificationFillsTheForm()
{
    Fixture f;
    // Moved away from the default place first; otherwise equal positions would not show that the
    // entry window takes over the main window's place.
    f.w->move(40, 30);
    f.selectBook(2);
    QTest::mouseClick(f.w->editButton, Qt::LeftButton);
    EntryWindow& e = *f.e;
    QVERIFY(e.isVisible());
    QVERIFY(!f.w->isVisible());
    QCOMPARE(e.pos(), f.w->pos());
    QCOMPARE(e.size(), f.w->size());
    QCOMPARE(e.bookIdLabel->text(), QStringLiteral("2"));
    QVERIFY(!e.bookIdLabel->isHidden());
    QCOMPARE(e.titleField->text(), QStringLiteral("GERMINAL"));
    QCOMPARE(e.yearField->text(), QStringLiteral("1885"));
    QCOMPARE(e.isbnField->text(), QStringLiteral("978-2"));
    QCOMPARE(e.notesEditor->toPlainText(), QStringLiteral("lu"));
    QCOMPARE(e.summaryEditor->toPlainText(), QStringLiteral("La mine"));
    QCOMPARE(e.typeField->text(), QStringLiteral("ROMAN"));
    QCOMPARE(e.languageField->text(), QStringLiteral("FRANCAIS"));
    // The reference is made of the sub-category and the shelf number padded to four digits: 1011
    // and 12 give 1011-0012.
    QCOMPARE(e.referenceLabel->text(), QStringLiteral("1011-0012"));
    QCOMPARE(e.storageCombo->currentData().toLongLong(), 2);
    QCOMPARE(e.categoryCombo->currentData().toLongLong(), 10);
    // Only the sub-categories of category 10 are offered, 1010 and 1011; 1110 belongs to category
    // 11.
    QCOMPARE(e.subCategoryCombo->count(), 2);
    QCOMPARE(e.subCategoryCombo->currentData().toLongLong(), 1011);
    // The stored bytes are held unchanged, not encoded again from the displayed picture.
    QCOMPARE(e.pendingCover, f.cover);
    // The property is 0 when a picture of the record is shown, and otherwise the number of a
    // built-in one.
    QCOMPARE(e.coverView->property("picture").toInt(), 0);

    QCOMPARE(e.author.name->text(), QStringLiteral("Zola"));
    QCOMPARE(e.author.firstName->text(), QStringLiteral("Emile"));
    QCOMPARE(e.author.birthDate->text(), QStringLiteral("02/04/1840"));
    QCOMPARE(e.author.deathDate->text(), QStringLiteral("29/09/1902"));
    QCOMPARE(e.author.birthplace->text(), QStringLiteral("Paris"));
    QCOMPARE(e.author.nationality->text(), QString::fromUtf8("Française"));
    QCOMPARE(e.author.biography->toPlainText(), QStringLiteral("Romancier"));
    QCOMPARE(e.author.notes->toPlainText(), QStringLiteral("naturaliste"));
    QCOMPARE(e.author.idLabel->text(), QStringLiteral("2"));
    QCOMPARE(e.author.nameCaption->text(), QString::fromUtf8("Nom et réference"));
    QCOMPARE(e.coAuthor.name->text(), QStringLiteral("Dumas"));
    QCOMPARE(e.coAuthor.idLabel->text(), QStringLiteral("3"));
    QCOMPARE(e.publisher.name->text(), QStringLiteral("Hachette"));
    QCOMPARE(e.publisher.address1->text(), QStringLiteral("43 quai de Grenelle"));
    QCOMPARE(e.publisher.postcode->text(), QStringLiteral("75015"));
    QCOMPARE(e.publisher.foundationYear->text(), QStringLiteral("1826"));
    QCOMPARE(e.publisher.notes->toPlainText(), QStringLiteral("notes"));
    QCOMPARE(e.publisher.idLabel->text(), QStringLiteral("2"));
    QCOMPARE(e.publisher.nameCaption->text(), QStringLiteral("Editeur et reference"));

    // Cancel resets the form and brings the main window back, captions changed by loading stay.
    QTest::mouseClick(e.cancelButton, Qt::LeftButton);
    QVERIFY(!e.isVisible());
    QVERIFY(f.w->isVisible());
    QCOMPARE(e.titleField->text(), QString());
    QVERIFY(e.pendingCover.isEmpty());
    QCOMPARE(e.author.nameCaption->text(), QString::fromUtf8("Nom et réference"));
    QCOMPARE(f.w->bookTitleLabel->text(), QStringLiteral("GERMINAL"));
    VERIFY_SCRIPT(f.dialogs);
}

void TestEntry::bookWithoutCoAuthorLeavesItsTabEmpty()
{
    // Book 5 has 0 in its coauteur column, which means no co-author, so no record may be loaded
    // and no number shown.
    Fixture f;
    f.selectBook(5);
    QTest::mouseClick(f.w->editButton, Qt::LeftButton);
    QCOMPARE(f.e->titleField->text(), QStringLiteral("NANA"));
    QCOMPARE(f.e->coAuthor.name->text(), QString());
    QVERIFY(f.e->coAuthor.idLabel->isHidden());
    // A stored text 0 is no picture: the default cover stays and nothing is pending.
    QCOMPARE(f.e->coverView->property("picture").toInt(), 3);
    QVERIFY(f.e->pendingCover.isEmpty());
}

// Each expected message is the dialog's caption, a bar and its text; the file chooser has no text,
// hence the trailing bar. A refused file gives a second message after it.
void TestEntry::choosePicture_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("pending");
    QTest::newRow("a PNG file") << "png" << QStringList{"Choisissez une image|"} << true;
    QTest::newRow("text named .jpg")
        << "text" << QStringList{"Choisissez une image|", "OVIDAL:INFO|Votre fichier n'est pas valide"} << false;
    QTest::newRow("cancelled") << "cancel" << QStringList{"Choisissez une image|"} << false;
    QTest::newRow("a PNG file of 33 MB")
        << "large" << QStringList{"Choisissez une image|", "OVIDAL:INFO|Votre fichier n'est pas valide"} << false;
}

void TestEntry::choosePicture()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, messages);
    QFETCH(bool, pending);
    Fixture f;
    QTest::mouseClick(f.w->newEntryButton, Qt::LeftButton);
    const QByteArray png = pngBytes(400, 300);
    if (kind == QLatin1String("png"))
        f.dialogs.answerText(f.file(QStringLiteral("couverture.png"), png));
    else if (kind == QLatin1String("text"))
        f.dialogs.answerText(f.file(QStringLiteral("photo.jpg"), "pas une image"));
    else if (kind == QLatin1String("large"))
        f.dialogs.answerText(f.file(QStringLiteral("scan.png"), png + QByteArray(33 * 1024 * 1024, '\0')));
    else
        f.dialogs.answerText(QString());
    QTest::mouseClick(f.e->author.choosePicture, Qt::LeftButton);
    VERIFY_SCRIPT(f.dialogs);
    QCOMPARE(f.dialogs.messages(), messages);
    QVERIFY(f.dialogs.calls().first().filter.contains(QStringLiteral("*.jp2")));
    // The bytes of the file itself are kept for the save, not the scaled pixmap. After a refusal
    // or a cancel nothing is pending.
    QCOMPARE(f.e->author.pendingImage, pending ? png : QByteArray());
    // Start-up replaced the first portrait by the default one.
    QCOMPARE(f.e->author.portraitView->property("picture").toInt(), pending ? 0 : 4);
    // The 400 x 300 picture is fitted to the view, so only the displayed pixmap has changed size.
    if (pending)
        QCOMPARE(f.e->author.portraitView->pixmap().size(), f.e->author.portraitView->size());
}

// The picture chosen in a cancelled entry must not slip into the next one: the second opening
// starts with the built-in cover and no pending bytes.
void TestEntry::cancelledCoverLeavesNothingPending()
{
    Fixture f;
    QTest::mouseClick(f.w->newEntryButton, Qt::LeftButton);
    f.dialogs.answerText(f.file(QStringLiteral("c.png"), pngBytes(40, 40)));
    QTest::mouseClick(f.e->chooseCoverButton, Qt::LeftButton);
    QVERIFY(!f.e->pendingCover.isEmpty());
    QTest::mouseClick(f.e->cancelButton, Qt::LeftButton);
    QTest::mouseClick(f.w->newEntryButton, Qt::LeftButton);
    QVERIFY(f.e->pendingCover.isEmpty());
    QCOMPARE(f.e->coverView->property("picture").toInt(), 3);
    VERIFY_SCRIPT(f.dialogs);
}

// The list is narrowed at each key: "Zw" finds Zweig, "Z" finds Zola and Zweig, and an empty field
// lists nobody rather than everybody.
void TestEntry::nameSearchFollowsTheField()
{
    Fixture f;
    QTest::mouseClick(f.w->newEntryButton, Qt::LeftButton);
    AuthorForm& a = f.e->author;
    QTest::keyClicks(a.name, QStringLiteral("Zw"));
    QCOMPARE(a.model->rowCount(), 1);
    QCOMPARE(a.model->rows().front().text, QStringLiteral("Zweig Stefan"));
    QTest::keyClick(a.name, Qt::Key_Backspace);
    QCOMPARE(a.model->rowCount(), 2);
    QTest::keyClick(a.name, Qt::Key_Backspace);
    QCOMPARE(a.model->rowCount(), 0);
    // The co-author tab has its own model, so a search in the author tab does not fill it.
    QCOMPARE(f.e->coAuthor.model->rowCount(), 0);
    // Typed in lower case on purpose: the search finds Hachette all the same.
    QTest::keyClicks(f.e->publisher.name, QStringLiteral("hach"));
    QCOMPARE(f.e->publisher.model->rowCount(), 1);
}

// Picking replaces the typed letters by the record's own name and first name, which the list shows
// joined as "Zweig Stefan". The visible number tells that an existing author is loaded.
void TestEntry::pickingAnAuthorLoadsIt()
{
    Fixture f;
    QTest::mouseClick(f.w->newEntryButton, Qt::LeftButton);
    AuthorForm& c = f.e->coAuthor;
    QTest::keyClicks(c.name, QStringLiteral("Zw"));
    c.list->selectionModel()->setCurrentIndex(c.model->index(0, 0), QItemSelectionModel::ClearAndSelect);
    QCOMPARE(c.name->text(), QStringLiteral("Zweig"));
    QCOMPARE(c.firstName->text(), QStringLiteral("Stefan"));
    QCOMPARE(c.idLabel->text(), QStringLiteral("4"));
    QVERIFY(!c.idLabel->isHidden());
    QCOMPARE(c.nameCaption->text(), QString::fromUtf8("Nom et réference"));
}

void TestEntry::savingANewBook()
{
    Fixture f;
    QTest::mouseClick(f.w->newEntryButton, Qt::LeftButton);
    EntryWindow& e = *f.e;
    QTest::keyClicks(e.titleField, QStringLiteral("l'avare"));
    // Typed in lower case, the title is already in capitals before the save.
    QCOMPARE(e.titleField->text(), QStringLiteral("L'AVARE"));
    e.storageCombo->setCurrentIndex(0);
    e.categoryCombo->setCurrentIndex(e.categoryCombo->findData(11));
    // Changing the category refills the second combo without choosing an entry, so the user has to
    // pick one.
    QCOMPARE(e.subCategoryCombo->currentIndex(), -1);
    e.subCategoryCombo->setCurrentIndex(0);
    QTest::keyClicks(e.author.name, QStringLiteral("Moliere"));
    QTest::keyClicks(e.author.firstName, QStringLiteral("Jean-Baptiste"));
    QTest::keyClicks(e.publisher.name, QStringLiteral("Flammarion"));
    QTest::mouseClick(e.saveButton, Qt::LeftButton);
    VERIFY_SCRIPT(f.dialogs);
    QVERIFY(!e.isVisible());
    QVERIFY(f.w->isVisible());
    QCOMPARE(e.titleField->text(), QString());
    // Sub-category 1110 holds no book yet, so numbering starts at 1 there, whatever the shelf
    // numbers in the others. The doubled quote is SQL's way to write the apostrophe of L'AVARE.
    QCOMPARE(TestCatalogue::count(f.path, "SELECT count(*) FROM livres WHERE titre='L''AVARE' AND souscategorie=1110 "
                                          "AND classement=1 AND categorie=11"),
             1);
    // The two books of the fixture plus the new one: the list has been reread by the time the main
    // window is back.
    QCOMPARE(f.w->bookModel->rowCount(), 3);
    // The first book of the list is selected and shown.
    QCOMPARE(f.w->selectedBookId(), f.w->bookModel->idAt(0));
    QCOMPARE(f.w->bookTitleLabel->text(), f.w->bookModel->rows().front().text);
    QCOMPARE(f.w->bookCountLabel->text(), QStringLiteral("Nombre de livres: 3"));
}

// Saving an empty form gathers the errors in a single message, marks the faulty fields and writes
// nothing.
void TestEntry::savingWithErrorsKeepsTheWindowOpen()
{
    Fixture f;
    QTest::mouseClick(f.w->newEntryButton, Qt::LeftButton);
    EntryWindow& e = *f.e;
    QTest::mouseClick(e.saveButton, Qt::LeftButton);
    VERIFY_SCRIPT(f.dialogs);
    QCOMPARE(f.dialogs.messages().size(), 1);
    // Only the beginning is compared, because the list of errors follows it.
    QVERIFY(f.dialogs.messages().first().startsWith(
        QStringLiteral("OVidal tesk:Info|Votre saisie comporte les erreurs suivantes: \r")));
    QVERIFY(e.isVisible());
    QCOMPARE(e.titleField->text(), QStringLiteral("#--ERREUR--#"));
    QCOMPARE(e.author.name->text(), QStringLiteral("#--ERREUR--#"));
    QCOMPARE(e.publisher.name->text(), QStringLiteral("#--ERREUR--#"));
    QCOMPARE(e.titleField->palette().color(QPalette::Text), QColor(150, 0, 0));
    QCOMPARE(TestCatalogue::count(f.path, "SELECT count(*) FROM livres"), 2);
}

void TestEntry::failingSaveKeepsTheWindowOpen()
{
    Fixture f;
    // ABORT undoes only the refused statement and leaves an open transaction as it was, so an
    // author or publisher inserted earlier in the same save disappears only if the save rolls
    // back.
    TestCatalogue::run(f.path, {"CREATE TRIGGER refuse BEFORE INSERT ON livres BEGIN SELECT RAISE(ABORT, 'refus'); END"});
    QTest::mouseClick(f.w->newEntryButton, Qt::LeftButton);
    EntryWindow& e = *f.e;
    QTest::keyClicks(e.titleField, QStringLiteral("Candide"));
    e.storageCombo->setCurrentIndex(0);
    e.categoryCombo->setCurrentIndex(0);
    e.subCategoryCombo->setCurrentIndex(0);
    QTest::keyClicks(e.author.name, QStringLiteral("Voltaire"));
    QTest::keyClicks(e.author.firstName, QStringLiteral("Francois"));
    QTest::keyClicks(e.publisher.name, QStringLiteral("Cramer"));
    QTest::mouseClick(e.saveButton, Qt::LeftButton);
    VERIFY_SCRIPT(f.dialogs);
    QCOMPARE(f.dialogs.calls().size(), 1);
    QCOMPARE(f.dialogs.calls().first().caption, QStringLiteral("OVidal tesk:Info"));
    QVERIFY(e.isVisible());
    // What the user typed is still there for another try, in capitals as the field made it.
    QCOMPARE(e.titleField->text(), QStringLiteral("CANDIDE"));
    // Neither new record may remain without its book: the save is all or nothing.
    QCOMPARE(TestCatalogue::count(f.path, "SELECT count(*) FROM auteur WHERE nom='Voltaire'"), 0);
    QCOMPARE(TestCatalogue::count(f.path, "SELECT count(*) FROM editeur WHERE nomediteur='Cramer'"), 0);
}

void TestEntry::recordDeletedMeanwhileKeepsTheWindowOpen_data()
{
    QTest::addColumn<QString>("deletion");
    // The ids are those book 2 refers to: author 2, co-author 3 and publisher 2. The reason is the
    // end of the message, which names the record that is missing.
    QTest::addColumn<QString>("reason");
    // The book deleted meanwhile: tst_concurrentedits, bookDeletedElsewhere.
    QTest::newRow("author") << "DELETE FROM auteur WHERE id=2" << "l'auteur 2 n'existe plus dans la base";
    QTest::newRow("co-author") << "DELETE FROM auteur WHERE id=3" << "le co-auteur 3 n'existe plus dans la base";
    QTest::newRow("publisher") << "DELETE FROM editeur WHERE id=2"
                               << QString::fromUtf8("l'éditeur 2 n'existe plus dans la base");
}

void TestEntry::recordDeletedMeanwhileKeepsTheWindowOpen()
{
    QFETCH(QString, deletion);
    QFETCH(QString, reason);
    Fixture f;
    f.selectBook(2);
    QTest::mouseClick(f.w->editButton, Qt::LeftButton);
    // Another program deletes the row while the window is open.
    TestCatalogue::run(f.path, {deletion.toStdString()});
    // Nothing was edited, so the missing record alone makes this save fail.
    QTest::mouseClick(f.e->saveButton, Qt::LeftButton);
    VERIFY_SCRIPT(f.dialogs);
    QCOMPARE(f.dialogs.messages(),
             QStringList{QString::fromUtf8("OVidal tesk:Info|L'enregistrement a échoué, rien n'a été enregistré: ") +
                         reason});
    QVERIFY(f.e->isVisible());
    QVERIFY(!f.w->isVisible());
    QCOMPARE(f.e->titleField->text(), QStringLiteral("GERMINAL"));
    // The book's own row has to survive the failed save; 12 is the shelf number that only book 2
    // has.
    QCOMPARE(TestCatalogue::count(f.path, "SELECT count(*) FROM livres WHERE classement=12"),
             deletion.contains(QStringLiteral("livres")) ? 0 : 1);
}

void TestEntry::picturesStayWithTheirRecord_data()
{
    QTest::addColumn<QByteArray>("cover");   // stored on book 2
    QTest::addColumn<QByteArray>("zola");    // portrait of author 2, the book's author
    QTest::addColumn<QByteArray>("zweig");   // portrait of author 4
    QTest::addColumn<bool>("pickZweig");     // Zweig picked in the Auteur tab before the save
    QTest::addColumn<int>("coverPicture");   // built-in picture the cover view shows, 0 for the stored one
    QTest::addColumn<int>("portraitPicture"); // same for the Auteur tab's portrait view before the save

    // The two sizes differ so that a portrait saved on the wrong author would be noticed.
    const QByteArray png = pngBytes(40, 50);
    const QByteArray otherPng = pngBytes(30, 30);
    const QByteArray none;
    // Zola has a portrait and Zweig none, so after the pick the view must go back to built-in
    // picture 4 and the save must leave Zweig's column at the text 0.
    QTest::newRow("portrait of A never goes to B without one")
        << png << png << none << true << 0 << 4;
    QTest::newRow("B keeps its own portrait") << png << png << otherPng << true << 0 << 0;
    // The view falls back to the built-in picture, but this must not be taken for "no picture"
    // when saving.
    QTest::newRow("B's undecodable portrait kept") << png << png << bmpBytes() << true << 0 << 4;
    QTest::newRow("undecodable cover and portrait kept by an unchanged save")
        << bmpBytes() << QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 13) << none << false << 3 << 4;
    // A correct PNG signature followed by bytes that are no chunk: recognised by its start, but
    // impossible to decode.
    QTest::newRow("damaged PNG kept") << QByteArray("\x89PNG\r\n\x1a\nabime", 13) << png << none << false << 3
                                      << 0;
    // Only the header is needed to declare the size: 8200 x 8200 is 67,240,000 pixels, or
    // 268,960,000 bytes at four bytes a pixel. The test base itself stays small.
    QTest::newRow("picture above the decode limit kept (8200 x 8200)")
        << pngHeader(8200, 8200) << pngHeader(8200, 8200) << none << false << 3 << 4;
}

void TestEntry::picturesStayWithTheirRecord()
{
    QFETCH(QByteArray, cover);
    QFETCH(QByteArray, zola);
    QFETCH(QByteArray, zweig);
    QFETCH(bool, pickZweig);
    QFETCH(int, coverPicture);
    QFETCH(int, portraitPicture);
    Fixture f;
    // Written after the program has started, so the form must read the pictures from the base when
    // it opens.
    storeImage(f.path, "livres", 2, cover);
    storeImage(f.path, "auteur", 2, zola);
    storeImage(f.path, "auteur", 4, zweig);
    f.selectBook(2);
    QTest::mouseClick(f.w->editButton, Qt::LeftButton);
    EntryWindow& e = *f.e;
    // Even bytes that cannot be displayed are pending, which is how an unchanged save can write
    // them back as they were.
    QCOMPARE(e.pendingCover, cover);
    QCOMPARE(e.author.pendingImage, zola);
    AuthorForm& a = e.author;
    if (pickZweig) {
        // Cleared first, otherwise the keys would be added to "Zola" and find nobody.
        a.name->clear();
        QTest::keyClicks(a.name, QStringLiteral("Zw"));
        a.list->selectionModel()->setCurrentIndex(a.model->index(0, 0), QItemSelectionModel::ClearAndSelect);
        QCOMPARE(a.idLabel->text(), QStringLiteral("4"));
        QCOMPARE(a.pendingImage, zweig);
    }
    // Checked after the pick, so the portrait is the one of the author now chosen, while the cover
    // still belongs to the book.
    QCOMPARE(e.coverView->property("picture").toInt(), coverPicture);
    QCOMPARE(a.portraitView->property("picture").toInt(), portraitPicture);

    QTest::mouseClick(e.saveButton, Qt::LeftButton);

    VERIFY_SCRIPT(f.dialogs);
    QCOMPARE(f.dialogs.messages(), QStringList());
    QVERIFY(!e.isVisible());
    // All three rows are compared, whether or not Zweig was picked: the author left behind must
    // keep his portrait just as the new one does.
    QCOMPARE(storedImage(f.path, "livres", 2), storedForm(cover));
    QCOMPARE(storedImage(f.path, "auteur", 2), storedForm(zola));
    QCOMPARE(storedImage(f.path, "auteur", 4), storedForm(zweig));
    // Shows that the pick was really saved, so the unchanged portraits are not merely the result
    // of a save that did nothing.
    QCOMPARE(TestCatalogue::count(f.path, "SELECT auteur FROM livres WHERE id=2"), pickZweig ? 4 : 2);
}

void TestEntry::cancelWithoutSelectionKeepsTheTabs()
{
    Fixture f;
    // Book 2 shown from a secondary list: the book list has no selection.
    f.app.browser().showBook(2);
    // 0 means that no row is selected, so on cancel the program cannot find the shown book through
    // the list.
    QCOMPARE(f.w->selectedBookId(), 0);
    // Noted before the window opens, to be compared once it has been cancelled.
    const QString author = f.w->authorNameLabel->text();
    const int authorBooks = f.w->authorBooksList->model()->rowCount();
    QVERIFY(!author.isEmpty());
    QTest::mouseClick(f.w->newEntryButton, Qt::LeftButton);
    QTest::mouseClick(f.e->cancelButton, Qt::LeftButton);
    QVERIFY(f.w->isVisible());
    QCOMPARE(f.w->bookTitleLabel->text(), QStringLiteral("GERMINAL"));
    QCOMPARE(f.w->authorNameLabel->text(), author);
    QCOMPARE(f.w->authorBooksList->model()->rowCount(), authorBooks);
    // The browser must still hold book 2 as well, not only the labels.
    QCOMPARE(f.app.browser().shownBook().id, 2);
    VERIFY_SCRIPT(f.dialogs);
}

// Both directions are needed: growing is hindered by an old maximum size, shrinking by an old
// minimum.
void TestEntry::fixedSizeOfTheMainWindow_data()
{
    QTest::addColumn<QSize>("first");
    QTest::addColumn<QSize>("second"); // the main window's size at the next opening
    QTest::newRow("base size, then enlarged") << QSize(810, 675) << QSize(1086, 905);
    QTest::newRow("enlarged, then smaller") << QSize(1086, 905) << QSize(960, 800);
}

void TestEntry::fixedSizeOfTheMainWindow()
{
    QFETCH(QSize, first);
    QFETCH(QSize, second);
    Fixture f;
    // The same entry window is opened twice. Limits left from the first opening would clamp the
    // second: fixed at 810 x 675, it could not grow to 1086 x 905.
    for (const QSize& size : {first, second}) {
        f.w->resize(size);
        QTest::mouseClick(f.w->newEntryButton, Qt::LeftButton);
        QCOMPARE(f.e->size(), size);
        // No sizing border: the window manager cannot resize it.
        QCOMPARE(f.e->minimumSize(), size);
        QCOMPARE(f.e->maximumSize(), size);
        QTest::mouseClick(f.e->cancelButton, Qt::LeftButton);
        // Coming back must not alter the main window's own size.
        QCOMPARE(f.w->size(), size);
    }
}

// Unlike Cancel, closing the entry window ends the whole program instead of bringing the main
// window back, and the typed title is dropped without being saved.
void TestEntry::closeBoxEndsTheProgram()
{
    Fixture f;
    QTest::mouseClick(f.w->newEntryButton, Qt::LeftButton);
    QTest::keyClicks(f.e->titleField, QStringLiteral("perdu"));
    // Opening the entry window hides the main one, which must not count as the end of the program.
    QVERIFY(!f.app.ended());
    f.e->close();
    QVERIFY(f.app.ended());
    QCOMPARE(TestCatalogue::count(f.path, "SELECT count(*) FROM livres"), 2);
}

// QTEST_MAIN creates the QApplication that widgets need before any test function builds a Fixture.
QTEST_MAIN(TestEntry)
#include "tst_entry.moc"
