#include "catalogue/RecordListModel.h"
#include "shell/App.h"
#include "shell/Browser.h"
#include "shell/EntryController.h"
#include "shell/EntryWindow.h"
#include "shell/MainWindow.h"
#include "shell/Startup.h"
#include "support/ScriptedDialogs.h"
#include "support/TestCatalogue.h"

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {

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

struct Fixture
{
    TestCatalogue catalogue;
    ScriptedDialogs dialogs;
    FixedClock clock{QDateTime(QDate(2014, 6, 1), QTime(12, 0))};
    App app{dialogs, clock, catalogue.file(QStringLiteral("config.txt"))};
    QString path;
    QByteArray cover = pngBytes(400, 300);
    MainWindow* w = nullptr;
    EntryWindow* e = nullptr;

    Fixture()
    {
        path = catalogue.create(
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
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
        SQLite::Statement update(db, "UPDATE livres SET image=? WHERE id=2");
        update.bind(1, cover.constData(), static_cast<int>(cover.size()));
        update.exec();
        catalogue.writeSettings(path);
        if (Startup::run(app, QSize(1280, 1024)).has_value())
            qFatal("start-up ended");
        w = &app.mainWindow();
        e = &app.entryWindow();
    }

    void selectBook(qint64 id)
    {
        const int row = w->bookModel->rowOfId(id);
        w->bookList->selectionModel()->setCurrentIndex(w->bookModel->index(row, 0),
                                                        QItemSelectionModel::ClearAndSelect);
    }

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
    void closeBoxEndsTheProgram();
};

void TestEntry::openingForModificationFillsTheForm()
{
    Fixture f;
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
    QCOMPARE(e.referenceLabel->text(), QStringLiteral("1011-0012"));
    QCOMPARE(e.storageCombo->currentData().toLongLong(), 2);
    QCOMPARE(e.categoryCombo->currentData().toLongLong(), 10);
    QCOMPARE(e.subCategoryCombo->count(), 2);
    QCOMPARE(e.subCategoryCombo->currentData().toLongLong(), 1011);
    QCOMPARE(e.pendingCover, f.cover);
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
    QCOMPARE(f.e->author.pendingImage, pending ? png : QByteArray());
    // Start-up replaced the first portrait by the default one.
    QCOMPARE(f.e->author.portraitView->property("picture").toInt(), pending ? 0 : 4);
    if (pending)
        QCOMPARE(f.e->author.portraitView->pixmap().size(), f.e->author.portraitView->size());
}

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
    QCOMPARE(f.e->coAuthor.model->rowCount(), 0);
    QTest::keyClicks(f.e->publisher.name, QStringLiteral("hach"));
    QCOMPARE(f.e->publisher.model->rowCount(), 1);
}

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
    QCOMPARE(e.titleField->text(), QStringLiteral("L'AVARE"));
    e.storageCombo->setCurrentIndex(0);
    e.categoryCombo->setCurrentIndex(e.categoryCombo->findData(11));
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
    QCOMPARE(TestCatalogue::count(f.path, "SELECT count(*) FROM livres WHERE titre='L''AVARE' AND souscategorie=1110 "
                                          "AND classement=1 AND categorie=11"),
             1);
    QCOMPARE(f.w->bookModel->rowCount(), 3);
    // The first book of the list is selected and shown.
    QCOMPARE(f.w->selectedBookId(), f.w->bookModel->idAt(0));
    QCOMPARE(f.w->bookTitleLabel->text(), f.w->bookModel->rows().front().text);
    QCOMPARE(f.w->bookCountLabel->text(), QStringLiteral("Nombre de livres: 3"));
}

void TestEntry::savingWithErrorsKeepsTheWindowOpen()
{
    Fixture f;
    QTest::mouseClick(f.w->newEntryButton, Qt::LeftButton);
    EntryWindow& e = *f.e;
    QTest::mouseClick(e.saveButton, Qt::LeftButton);
    VERIFY_SCRIPT(f.dialogs);
    QCOMPARE(f.dialogs.messages().size(), 1);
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
    QCOMPARE(e.titleField->text(), QStringLiteral("CANDIDE"));
    QCOMPARE(TestCatalogue::count(f.path, "SELECT count(*) FROM auteur WHERE nom='Voltaire'"), 0);
    QCOMPARE(TestCatalogue::count(f.path, "SELECT count(*) FROM editeur WHERE nomediteur='Cramer'"), 0);
}

void TestEntry::closeBoxEndsTheProgram()
{
    Fixture f;
    QTest::mouseClick(f.w->newEntryButton, Qt::LeftButton);
    QTest::keyClicks(f.e->titleField, QStringLiteral("perdu"));
    QVERIFY(!f.app.ended());
    f.e->close();
    QVERIFY(f.app.ended());
    QCOMPARE(TestCatalogue::count(f.path, "SELECT count(*) FROM livres"), 2);
}

QTEST_MAIN(TestEntry)
#include "tst_entry.moc"
