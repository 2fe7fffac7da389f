/*
 * Runs the started program's import window and export button through simulated mouse clicks, with
 * each dialog answered by a script held in the fixture's dialogs member. A test starts a base,
 * queues its answers and only then clicks, because the click itself opens the dialogs and the
 * queued lambda runs inside it. Values seen inside the window are copied to locals of the test and
 * compared once the click has returned. The outcome is then checked from outside: the messages
 * shown, the rows or bytes of the base, or the bytes of the exported file.
 */
#include "catalogue/RecordListModel.h"
#include "exchange/BookRow.h"
#include "kit/RecordListView.h"
#include "shell/App.h"
#include "shell/MainWindow.h"
#include "support/StartedApp.h"
#include "tools/ImportWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QString fixture(const QString& name)
{
    // OVIDAL_TEST_DATA must expand to a string literal, since the compiler joins it to the literal
    // that follows.
    return QStringLiteral(OVIDAL_TEST_DATA "/exchange/") + name;
}

QString classifiedBase(StartedApp& f)
{
    // The base holds no books, so each one counted later comes from the import. The ids 1010 and 3
    // are the ones the test looks up in the window's combos.
    return f.catalogue.create(u"Import"_s, {"INSERT INTO categories VALUES (10, 'LITTÉRATURE')",
                                            "INSERT INTO souscategorie VALUES (1010, 'romans', 10, 10)",
                                            "INSERT INTO rangement VALUES (3, 'Salon')"});
}

int bookRows(MainWindow& w)
{
    // The cast is unchecked, so the list's model must really be a RecordListModel.
    return static_cast<RecordListModel*>(w.bookList->model())->rowCount();
}

QStringList previewRow(const QTableWidget* table, int row)
{
    QStringList cells;
    // A cell without an item gives an empty string, so the result has one entry per column and can
    // be compared by position.
    for (int c = 0; c < table->columnCount(); ++c)
        cells << (table->item(row, c) ? table->item(row, c)->text() : QString());
    return cells;
}

} // namespace

// The import window and the export button of the Options tab, on the started program.
class TestImportWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void importWithChangedMapping();
    void fileThatIsNotATable();
    void exportChosenFile_data();
    void exportChosenFile();
};

void TestImportWindow::importWithChangedMapping()
{
    StartedApp f;
    f.start(classifiedBase(f));
    MainWindow& w = f.app.mainWindow();
    QCOMPARE(bookRows(w), 0);

    QStringList detected, firstRow, changedRow;
    // The lambda captures by reference and runs during the click on the main window's import
    // button below, while the lists it fills are still alive.
    f.dialogs.answerExec([&](QDialog& dialog) {
        auto* window = qobject_cast<ImportWindow*>(&dialog);
        if (!window)
            return int(QDialog::Rejected);
        QTest::mouseClick(window->chooseFileButton, Qt::LeftButton);
        // The enabled flag becomes "1" or "0", so label, path and button state fit in one list
        // comparison.
        detected << window->detectedLabel->text() << window->fileField->text()
                 << QString::number(window->importButton->isEnabled());
        firstRow = previewRow(window->previewTable, 0);
        // The "Binding" column no longer fills the type.
        auto* binding = qobject_cast<QComboBox*>(window->mappingTable->cellWidget(10, 1));
        // The entry is found by its stored field value, not by its label or position. The preview
        // is read straight after, so it must be refilled before setCurrentIndex returns.
        binding->setCurrentIndex(binding->findData(int(ImportField::Ignored)));
        changedRow = previewRow(window->previewTable, 0);
        // Only the sub-category is picked, yet the final query also expects category 10, the one
        // sub-category 1010 was created under.
        window->subCategoryCombo->setCurrentIndex(window->subCategoryCombo->findData(1010));
        window->storageCombo->setCurrentIndex(window->storageCombo->findData(3));
        QTest::mouseClick(window->importButton, Qt::LeftButton);
        return dialog.result();
    });
    f.dialogs.answerText(fixture(u"goodreads.csv"_s));
    QTest::mouseClick(w.importButton, Qt::LeftButton);
    VERIFY_SCRIPT(f.dialogs);

    QCOMPARE(detected, (QStringList{u"Format : Goodreads — encodage : UTF-8 — séparateur : virgule"_s,
                                    fixture(u"goodreads.csv"_s), u"1"_s}));
    QCOMPARE(firstRow, (QStringList{u"L'Étranger"_s, u"Camus, Albert"_s, QString(), u"Gallimard"_s, u"1972"_s,
                                    u"9782070368228"_s, u"Poche"_s, QString(), QString(),
                                    u"Relu⏎en <b>été</b>, \"culte\""_s, QString(), QString(), QString()}));
    // Cell 6 held "Poche" before the mapping changed; ignoring the column must empty it.
    QCOMPARE(changedRow.at(6), QString());
    QCOMPARE(f.dialogs.messages(),
             (QStringList{u"|"_s, u"Choisissez le fichier des livres à importer|"_s,
                          u"Ovidal tesk:Info|Livres ajoutés : 2\nAuteurs créés : 3, réutilisés : 0\nÉditeurs créés : 2, "
                          u"réutilisés : 0\nDoublons ignorés : 0\nLivres sans éditeur (« Éditeur inconnu ») : 1"_s}));
    // The lists show the new books at once, in the chosen places, without the ignored column.
    QCOMPARE(bookRows(w), 2);
    // The count equals the number of imported books, so both must meet every condition. In SQL,
    // type = '' does not match NULL, so the ignored type has to be stored as an empty string.
    QCOMPARE(TestCatalogue::count(f.path, "SELECT count(*) FROM livres WHERE souscategorie = 1010 AND categorie = 10 "
                                          "AND rangement = 3 AND type = ''"),
             2);
}

void TestImportWindow::fileThatIsNotATable()
{
    StartedApp f;
    f.start(classifiedBase(f));
    const QString letter = f.catalogue.file(u"lettre.txt"_s);
    {
        QFile file(letter);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Chère amie,\nje vous écris.\n");
    }
    // Starts as true so that the check below fails if the lambda never reaches the button.
    bool importEnabled = true;
    f.dialogs.answerExec([&](QDialog& dialog) {
        auto* window = qobject_cast<ImportWindow*>(&dialog);
        QTest::mouseClick(window->chooseFileButton, Qt::LeftButton);
        importEnabled = window->importButton->isEnabled();
        QTest::mouseClick(window->closeButton, Qt::LeftButton);
        return dialog.result();
    });
    f.dialogs.answerText(letter);
    // Taken after the start and before the click, so any byte the refused import changed in the
    // base file would show in the last comparison.
    const QByteArray before = [&] {
        QFile base(f.path);
        return base.open(QIODevice::ReadOnly) ? base.readAll() : QByteArray();
    }();
    QTest::mouseClick(f.app.mainWindow().importButton, Qt::LeftButton);
    VERIFY_SCRIPT(f.dialogs);
    QVERIFY(!importEnabled);
    QCOMPARE(f.dialogs.messages().last(),
             u"Ovidal tesk:Info|Le fichier « lettre.txt » n'est pas un tableau de livres : sa première ligne ne nomme "
             u"pas de colonne Titre (ou Title)."_s);
    QFile base(f.path);
    QVERIFY(base.open(QIODevice::ReadOnly));
    QVERIFY(base.readAll() == before);
}

void TestImportWindow::exportChosenFile_data()
{
    QTest::addColumn<bool>("spreadsheet");
    QTest::addColumn<QByteArray>("start");
    // The two forms differ from the first bytes: plain names split by commas, or a UTF-8 byte
    // order mark followed by quoted names split by semicolons.
    QTest::newRow("exchange") << false << QByteArray("Titre,Nom,Prénom,");
    QTest::newRow("spreadsheet") << true << QByteArray("\xEF\xBB\xBF\"Titre\";\"Nom\";");
}

void TestImportWindow::exportChosenFile()
{
    QFETCH(bool, spreadsheet);
    QFETCH(QByteArray, start);
    StartedApp f;
    f.start(f.catalogue.create(u"Export"_s, {"INSERT INTO livres (titre, auteur, edition) VALUES ('Nana', 0, 0)"}));
    const QString path = f.catalogue.file(u"sortie.csv"_s);
    // Two answers are queued: the path, then yes for the spreadsheet form or no for the exchange
    // form.
    f.dialogs.answerText(path);
    if (spreadsheet)
        f.dialogs.answerYes();
    else
        f.dialogs.answerNo();
    QTest::mouseClick(f.app.mainWindow().exportButton, Qt::LeftButton);
    VERIFY_SCRIPT(f.dialogs);
    // The proposed name comes from the base's name, Export, while the file is written under the
    // name answered, sortie.csv.
    QCOMPARE(f.dialogs.calls().at(0).extra, u"Export.csv"_s);
    QCOMPARE(f.dialogs.messages().last(), u"Ovidal tesk:Info|1 livre(s) exporté(s) dans « %1 »."_s.arg(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY2(bytes.startsWith(start), bytes.constData());
    QVERIFY(bytes.contains("Nana"));
}

// The moc file is included after the class because Q_OBJECT is used in a .cpp, and the generated
// code needs the full class definition.
QTEST_MAIN(TestImportWindow)
#include "tst_importwindow.moc"
