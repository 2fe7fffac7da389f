/*
 * Checks that book lists in CSV files go into an SQLite catalogue correctly and that exported
 * files come back unchanged. The tests prepare a base with raw SQL, produce a CSV file, run
 * importBooks or exportBooks through a CatalogueBase, then look at the base or the file from
 * outside that object. Queries go through a separate read-only connection, so they see only
 * committed data. Tests that must leave the base alone compare its bytes before and after, so the
 * first copy has to be taken once all setup is done. Expected messages are exact French texts, so
 * rewording one breaks its row here.
 */
#include "exchange/BookRow.h"
#include "exchange/Exporter.h"
#include "exchange/Importer.h"
#include "store/CatalogueBase.h"
#include "support/TestCatalogue.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

using namespace Qt::StringLiterals;

// QTest::addColumn and QFETCH carry values of these types through QVariant, which needs the
// metatype declared before the templates are used with them.
Q_DECLARE_METATYPE(DuplicateRule)
Q_DECLARE_METATYPE(ExportPreset)
Q_DECLARE_METATYPE(ImportOutcome::Status)

namespace {

QString fixture(const QString& name)
{
    return QStringLiteral(OVIDAL_TEST_DATA "/exchange/") + name;
}

QString write(const TestCatalogue& catalogue, const QByteArray& content, const QString& name = u"livres.csv"_s)
{
    const QString path = catalogue.file(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write the test file");
    return path;
}

// Opens in two steps, beginOpening then endOpening, and the second must follow only a successful
// first. It returns void because QCOMPARE leaves the enclosing function with a bare return.
void openBase(CatalogueBase& base, const QString& path)
{
    QCOMPARE(base.beginOpening(path), CatalogueBase::OpenOutcome::Opened);
    base.endOpening();
}

// Every book with the names of its people, publisher and classification, in id order.
QStringList books(const QString& path)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    // LEFT JOIN keeps a book whose link is 0, null or points to nothing; an inner join would drop
    // it from the comparison. Ids and the shelf rank (classement) are not selected, so a book
    // deleted and imported again compares equal as long as its texts and the order of the books
    // are the same.
    SQLite::Statement query(db, "SELECT l.titre, a.nom, a.prenom, c.nom, c.prenom, e.nomediteur, l.sortie, l.isbn, "
                                "l.note, l.resume, l.type, l.langue, k.nomcate, s.nomsouscat, r.nom FROM livres l "
                                "LEFT JOIN auteur a ON a.id = l.auteur LEFT JOIN auteur c ON c.id = l.coauteur "
                                "LEFT JOIN editeur e ON e.id = l.edition LEFT JOIN categories k ON k.idc = l.categorie "
                                "LEFT JOIN souscategorie s ON s.idsc = l.souscategorie "
                                "LEFT JOIN rangement r ON r.id = l.rangement ORDER BY l.id");
    QStringList rows;
    while (query.executeStep()) {
        QStringList fields;
        // getText("") turns NULL into an empty text, so NULL and '' look the same in the result.
        for (int i = 0; i < query.getColumnCount(); ++i)
            fields << QString::fromUtf8(query.getColumn(i).getText(""));
        rows << fields.join(u" | "_s);
    }
    return rows;
}

// Gives one string per row, not per field: a query on several columns yields texts such as
// "7|10|1010". NULL comes out empty while a stored 0 comes out as "0", a difference
// importsIntoChosenPlaces relies on for coauteur.
QStringList column(const QString& path, const std::string& query)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement statement(db, query);
    QStringList values;
    while (statement.executeStep()) {
        QStringList fields;
        for (int i = 0; i < statement.getColumnCount(); ++i)
            fields << QString::fromUtf8(statement.getColumn(i).getText(""));
        values << fields.join(u'|');
    }
    return values;
}

// A base with category 10 "LITTÉRATURE", its sub-category 1010 "romans" and storage place 1 "Salon".
QString classifiedBase(TestCatalogue& catalogue, std::initializer_list<std::string> more = {})
{
    const QString path = catalogue.create(u"base"_s, {"INSERT INTO categories VALUES (10, 'LITTÉRATURE')",
                                                      "INSERT INTO souscategorie VALUES (1010, 'romans', 10, 10)",
                                                      "INSERT INTO rangement VALUES (1, 'Salon')"});
    // Runs after the classification exists, so the extra statements can refer to sub-category 1010
    // and storage place 1.
    TestCatalogue::run(path, more);
    return path;
}

// Runs one complete import the way a caller would: open the base, open the file, import. The base
// is a local object, so it is already destroyed when the test reads the file's rows or bytes.
ImportOutcome importInto(const QString& basePath, const QString& file, const ImportOptions& options,
                         const Progress& progress = {})
{
    CatalogueBase base;
    openBase(base, basePath);
    QString error;
    // No format is given, so ImportFile works it out from the content; roundTrip checks the result
    // of that choice through format().
    const std::optional<ImportFile> opened = ImportFile::open(file, std::nullopt, error);
    if (!opened) {
        // A file that cannot be opened is reported in the same shape as a failed import. Only the
        // error is filled in; status and summary keep their defaults, and refusedBeforeWriting
        // expects Failed whichever step refused the file.
        ImportOutcome failed;
        failed.error = error;
        return failed;
    }
    return importBooks(base, *opened, options, progress);
}

} // namespace

// Books brought into a base: people and publishers found or created, classification, duplicates, and a base
// left exactly as it was whenever the import does not finish.
class TestImport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows of
    // the slot with the same name without that suffix. Rename the two together, or the test loses
    // its rows.
    void importsIntoChosenPlaces();
    void duplicates_data();
    void duplicates();
    void classificationByName();
    void refusedBeforeWriting_data();
    void refusedBeforeWriting();
    void cancelFailureAndTrialLeaveTheBase_data();
    void cancelFailureAndTrialLeaveTheBase();
    void largeImportLeavesSpeedIndexesToBuild_data();
    void largeImportLeavesSpeedIndexesToBuild();
    void roundTrip_data();
    void roundTrip();
    void exportPresets_data();
    void exportPresets();
};

// Imports two books into sub-category 1010 and storage place 1. Author 7, stored as ' camus' and
// 'ALBERT ', must be recognised as Albert Camus, which is the one reused author in the summary.
// Ranks continue after the highest one present, so rank 5 leads to 6 and 7, and category 10
// follows from the sub-category without being given.
void TestImport::importsIntoChosenPlaces()
{
    TestCatalogue catalogue;
    // An author typed with other letter case and blanks, and a book holding rank 5 of the sub-category.
    const QString path = classifiedBase(
        catalogue, {"INSERT INTO auteur (nom, prenom, id) VALUES (' camus', 'ALBERT ', 7)",
                    "INSERT INTO editeur (nomediteur, id) VALUES ('Folio', 3)",
                    "INSERT INTO livres (titre, auteur, edition, souscategorie, classement) VALUES ('Avant', 7, 3, 1010, 5)"});
    const ImportOutcome outcome = importInto(path, fixture(u"goodreads.csv"_s), {.subCategoryId = 1010, .storageId = 1});
    QCOMPARE(outcome.error, QString());
    QCOMPARE(outcome.status, ImportOutcome::Status::Imported);
    QCOMPARE(summaryText(outcome.summary, false), u"Livres ajoutés : 2\n"
                                                   u"Auteurs créés : 2, réutilisés : 1\n"
                                                   u"Éditeurs créés : 2, réutilisés : 0\n"
                                                   u"Doublons ignorés : 0\n"
                                                   u"Livres sans éditeur (« Éditeur inconnu ») : 1"_s);
    // The book 'Avant' from the setup has id 1, so id > 1 selects just the imported ones.
    QCOMPARE(column(path, "SELECT titre, auteur, categorie, souscategorie, classement, rangement FROM livres "
                          "WHERE id > 1 ORDER BY id"),
             (QStringList{u"L'Étranger|7|10|1010|6|1"_s, u"Les Misérables, tome 1|8|10|1010|7|1"_s}));
    QCOMPARE(column(path, "SELECT nom, prenom, image FROM auteur WHERE id > 7 ORDER BY id"),
             (QStringList{u"Hugo|Victor|0"_s, u"Rosa|Guy|0"_s}));
    QCOMPARE(column(path, "SELECT nomediteur FROM editeur ORDER BY id"),
             (QStringList{u"Folio"_s, u"Gallimard"_s, u"Éditeur inconnu"_s}));
    // The three values are the setup book with no co-author set, L'Étranger with an explicit 0,
    // and Les Misérables linked to author 9, Guy Rosa, who was created right after Hugo (8).
    QCOMPARE(column(path, "SELECT coauteur FROM livres ORDER BY id"), (QStringList{u""_s, u"0"_s, u"9"_s}));

    // Rows without author or publisher share one record each, reused by the next import.
    const QString table = write(catalogue, "Titre,Auteur,Éditeur\nUn,,\nDeux,,\n");
    // No storage place is chosen here, which is why the books below end with rangement 0.
    const ImportOutcome anonymous = importInto(path, table, {.subCategoryId = 1010});
    QCOMPARE(anonymous.summary.unknownAuthors, 2);
    QCOMPARE(anonymous.summary.unknownPublishers, 2);
    // The inner joins are deliberate in effect: a book left without a real author or publisher
    // record would vanish from the result and fail the comparison.
    QCOMPARE(column(path, "SELECT a.nom, e.nomediteur, l.rangement FROM livres l JOIN auteur a ON a.id = l.auteur "
                          "JOIN editeur e ON e.id = l.edition WHERE l.titre IN ('Un', 'Deux')"),
             (QStringList{u"Auteur inconnu|Éditeur inconnu|0"_s, u"Auteur inconnu|Éditeur inconnu|0"_s}));
    QCOMPARE(TestCatalogue::count(path, "SELECT count(*) FROM auteur WHERE nom = 'Auteur inconnu'"), 1);
    // Still 1 although two imports needed it: the first import created this publisher for a book
    // without one, and the second found it again.
    QCOMPARE(TestCatalogue::count(path, "SELECT count(*) FROM editeur WHERE nomediteur = 'Éditeur inconnu'"), 1);
}

// Each row gives SQL to run first, the file, the rule, and how many books must be added and
// skipped. Added plus skipped equals the number of book rows in the file.
void TestImport::duplicates_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<DuplicateRule>("rule");
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("skipped");

    // The first book can be matched by ISBN, the second has none and can only be matched by title
    // and author, so one file serves both ways of finding a duplicate.
    const QByteArray twoBooks = "Titre,Auteur,ISBN\nL'Étranger,Albert Camus,2-07-036822-X\nBel-Ami,Guy de Maupassant,\n";
    // The stored title differs and has no author, so the ISBN alone must decide: 2-07-036822-X and
    // 978-2-07-036822-8 are two forms of one number.
    QTest::newRow("isbn-13 in the base meets the isbn-10 of the file")
        << QStringList{u"INSERT INTO livres (titre, isbn) VALUES ('Autre titre', '978-2-07-036822-8')"_s} << twoBooks
        << DuplicateRule::Skip << 1 << 1;
    // For this to match, "Guy de Maupassant" must be split into first name "Guy de" and name
    // "Maupassant" before the comparison with the stored author.
    QTest::newRow("same title and author without isbn, other case and blanks")
        << QStringList{u"INSERT INTO auteur (nom, prenom, id) VALUES ('MAUPASSANT', 'guy de', 4)"_s,
                       u"INSERT INTO livres (titre, auteur) VALUES (' bel-ami ', 4)"_s}
        << twoBooks << DuplicateRule::Skip << 1 << 1;
    QTest::newRow("same title by another author is not a duplicate")
        << QStringList{u"INSERT INTO auteur (nom, prenom, id) VALUES ('Zola', 'Émile', 4)"_s,
                       u"INSERT INTO livres (titre, auteur) VALUES ('Bel-Ami', 4)"_s}
        << twoBooks << DuplicateRule::Skip << 2 << 0;
    // Row 2 repeats the ISBN of row 1 in its 13-digit form, and row 4 repeats the title of row 3,
    // neither having an author. So "Un" and the first "Trois" are added and two rows are skipped,
    // which means books from the running import count as present too.
    QTest::newRow("an earlier row of the same file")
        << QStringList{} << QByteArray("Titre,ISBN\nUn,0306406152\nDeux,978-0-306-40615-7\nTrois,\nTrois,\n")
        << DuplicateRule::Skip << 2 << 2;
    QTest::newRow("kept on demand") << QStringList{u"INSERT INTO livres (titre, isbn) VALUES ('x', '207036822X')"_s}
                                    << twoBooks << DuplicateRule::Keep << 2 << 0;
}

void TestImport::duplicates()
{
    QFETCH(QStringList, setup);
    QFETCH(QByteArray, content);
    QFETCH(DuplicateRule, rule);
    QFETCH(int, added);
    QFETCH(int, skipped);
    TestCatalogue catalogue;
    const QString path = classifiedBase(catalogue);
    for (const QString& statement : setup)
        TestCatalogue::run(path, {statement.toStdString()});
    const QString file = write(catalogue, content);
    const ImportOutcome first = importInto(path, file, {.subCategoryId = 1010, .duplicates = rule});
    QCOMPARE(first.error, QString());
    QCOMPARE(first.summary.booksAdded, added);
    QCOMPARE(first.summary.duplicatesSkipped, skipped);
    // The same file again adds nothing.
    if (rule == DuplicateRule::Skip) {
        // The duplicates option is left out, so this also checks that skipping is the default.
        // With Keep the same file would be added again, hence the condition.
        const ImportOutcome again = importInto(path, file, {.subCategoryId = 1010});
        QCOMPARE(again.status, ImportOutcome::Status::Imported);
        QCOMPARE(again.summary.booksAdded, 0);
    }
}

// Starts without any classification and gives no options, so every place comes from the file's
// columns. Categories are numbered from 10 and stored in capitals, sub-categories are stored in
// small letters, and names are matched without regard to case, accented letters included.
void TestImport::classificationByName()
{
    TestCatalogue catalogue;
    const QString path = catalogue.create(u"base"_s);
    const QString file = write(catalogue, "Titre;Catégorie;Sous-catégorie;Rangement\n"
                                          "A;Poésie;Sonnets;Grenier\n"
                                          "B;POÉSIE;odes;grenier\n"
                                          "C;Théâtre;Comédies;Cave\n"
                                          "D;poésie;;\n");
    const ImportOutcome outcome = importInto(path, file, {});
    QCOMPARE(outcome.error, QString());
    QCOMPARE(column(path, "SELECT idc, nomcate FROM categories ORDER BY idc"),
             (QStringList{u"10|POÉSIE"_s, u"11|THÉÂTRE"_s}));
    // The id is the category times 100 plus the rank within it, and ranks start at 10: category 10
    // gives 1010 and 1011, category 11 gives 11 * 100 + 10 = 1110.
    QCOMPARE(column(path, "SELECT idsc, nomsouscat, refdanscat, refmere FROM souscategorie ORDER BY idsc"),
             (QStringList{u"1010|sonnets|10|10"_s, u"1011|odes|11|10"_s, u"1110|comédies|10|11"_s}));
    // "Grenier" and "grenier" are one storage place, kept in the spelling met first.
    QCOMPARE(column(path, "SELECT id, nom FROM rangement ORDER BY id"), (QStringList{u"1|Grenier"_s, u"2|Cave"_s}));
    // A row naming only its category goes to the category's first sub-category.
    QCOMPARE(column(path, "SELECT titre, categorie, souscategorie, classement, rangement FROM livres ORDER BY id"),
             (QStringList{u"A|10|1010|1|1"_s, u"B|10|1011|1|1"_s, u"C|11|1110|1|2"_s, u"D|10|1010|2|0"_s}));
    // section counts from 0, so this is the fourth line of the summary, after those for books,
    // authors and publishers.
    QCOMPARE(summaryText(outcome.summary, false).section(u'\n', 3, 3),
             u"Catégories créées : 2, sous-catégories créées : 3, rangements créés : 2"_s);
}

// Each row is a file or a choice of places that must be refused with an exact message. A
// sub-category or storage of 0 means none was chosen. Several files put a good row before the bad
// one, so an importer that wrote rows as it read them would be caught.
void TestImport::refusedBeforeWriting_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("subCategory");
    QTest::addColumn<qint64>("storage");
    QTest::addColumn<QString>("message");

    QByteArray picture("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0\x1f\xf3\xffa", 33);
    QTest::newRow("empty file") << QByteArray() << 1010LL << 0LL << u"Le fichier « livres.csv » est vide."_s;
    QTest::newRow("a picture") << picture << 1010LL << 0LL
                               << u"Le fichier « livres.csv » n'est pas un tableau : ce n'est pas du texte."_s;
    QTest::newRow("text that is not a table")
        << QByteArray("Chère amie,\nje vous écris.\n") << 1010LL << 0LL
        << u"Le fichier « livres.csv » n'est pas un tableau de livres : sa première ligne ne nomme pas de colonne "
           u"Titre (ou Title)."_s;
    QTest::newRow("more fields than the header, after a good row")
        << QByteArray("Titre,Auteur\nBon,Camus\nA,B,C\n") << 1010LL << 0LL
        << u"Ligne 3 du fichier « livres.csv » : 3 champs au lieu des 2 de la ligne d'en-tête."_s;
    QTest::newRow("fewer fields than the header")
        << QByteArray("Titre;Auteur;Année\nBon;Camus;1942\n\"Sur\ndeux lignes\";Camus\n") << 1010LL << 0LL
        << u"Ligne 3 du fichier « livres.csv » : 2 champs au lieu des 3 de la ligne d'en-tête."_s;
    // 10 << 20 is 10,485,760 bytes, well over the limit of 1 000 000 characters. The + operators
    // bind tighter than <<, so the three parts are joined before they go into the row.
    QTest::newRow("a 10 MB field") << QByteArray("Titre,Résumé\nBon,x\nLong,\"") + QByteArray(10 << 20, 'x') + "\"\n"
                                   << 1010LL << 0LL
                                   << u"Ligne 3 du fichier « livres.csv » : un champ dépasse 1 000 000 caractères."_s;
    // The length must be explicit, as a plain literal would end at the NUL: 13 bytes for the
    // header, 10 for the good row and 11 for the bad one make 34. Change it whenever the text
    // changes.
    QTest::newRow("a NUL byte") << QByteArray("Titre,Auteur\nBon,Camus\nMau\0vais,X\n", 34) << 1010LL << 0LL
                                << u"Ligne 3 du fichier « livres.csv » : caractère nul."_s;
    QTest::newRow("a quote never closed") << QByteArray("Titre,Auteur\nBon,Camus\n\"Mauvais,X\n") << 1010LL << 0LL
                                          << u"Ligne 3 du fichier « livres.csv » : guillemet jamais fermé."_s;
    QTest::newRow("unknown sub-category") << QByteArray("Titre\nBon\n") << 4242LL << 0LL
                                          << u"La sous-catégorie 4242 n'existe pas dans cette base : rien n'a été "
                                             u"importé de « livres.csv »."_s;
    QTest::newRow("unknown storage place") << QByteArray("Titre\nBon\n") << 1010LL << 9LL
                                           << u"Le rangement 9 n'existe pas dans cette base : rien n'a été importé de "
                                              u"« livres.csv »."_s;
    // The file is a valid table, but neither the options nor a column say where the books go, so
    // the first book row is the one reported.
    QTest::newRow("no sub-category anywhere")
        << QByteArray("Titre\nBon\n") << 0LL << 0LL
        << u"Ligne 2 du fichier « livres.csv » : aucune sous-catégorie n'est nommée : choisissez celle où ranger les "
           u"livres."_s;
    QTest::newRow("a new category in a full base")
        << QByteArray("Titre,Catégorie,Sous-catégorie\nBon,LITTÉRATURE,romans\nNeuf,Nouvelle,une\n") << 0LL << 0LL
        << u"Ligne 3 du fichier « livres.csv » : la base a déjà 99 catégories, « Nouvelle » ne peut pas être créée."_s;
    // CAT 11 holds a single sub-category, but its rank is already 99. Being full therefore depends
    // on the highest rank used and not on how many sub-categories exist.
    QTest::newRow("a new sub-category in a full category")
        << QByteArray("Titre,Catégorie,Sous-catégorie\nBon,LITTÉRATURE,romans\nNeuf,CAT 11,encore\n") << 0LL << 0LL
        << u"Ligne 3 du fichier « livres.csv » : la catégorie 11 a déjà toutes ses sous-catégories, « encore » ne peut "
           u"pas y être créée."_s;
}

// Every row runs against the same crowded base, although only the last two need it. The base must
// come out byte for byte identical, which is stricter than comparing rows.
void TestImport::refusedBeforeWriting()
{
    QFETCH(QByteArray, content);
    QFETCH(qint64, subCategory);
    QFETCH(qint64, storage);
    QFETCH(QString, message);
    TestCatalogue catalogue;
    const QString path = classifiedBase(catalogue);
    // 98 more categories, the second of them with its sub-categories numbered up to 99.
    std::vector<std::string> full;
    // Numbers 11 to 108 are 98 categories, which with category 10 make the 99 named in the
    // message.
    for (int idc = 11; idc <= 108; ++idc)
        full.push_back("INSERT INTO categories VALUES (" + std::to_string(idc) + ", 'CAT " + std::to_string(idc) + "')");
    full.push_back("INSERT INTO souscategorie VALUES (1199, 'dernière', 99, 11)");
    {
        // The inner block closes this connection before the bytes are copied. The transaction
        // turns 99 inserts into one commit, and without the commit call its destructor would roll
        // them back.
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
        SQLite::Transaction transaction(db);
        for (const std::string& statement : full)
            db.exec(statement);
        transaction.commit();
    }
    const QByteArray before = TestCatalogue::bytes(path);
    const ImportOutcome outcome =
        importInto(path, write(catalogue, content), {.subCategoryId = subCategory, .storageId = storage});
    QCOMPARE(outcome.status, ImportOutcome::Status::Failed);
    QCOMPARE(outcome.error, message);
    QVERIFY(TestCatalogue::bytes(path) == before);
}

// The text in "how" is not just a label: the test compares it to choose what to set up, so it must
// match exactly. A dry run counts as Imported, with no message.
void TestImport::cancelFailureAndTrialLeaveTheBase_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<ImportOutcome::Status>("status");
    QTest::addColumn<QString>("message");

    QTest::newRow("cancelled halfway") << u"cancel"_s << ImportOutcome::Status::Cancelled << QString();
    QTest::newRow("a write fails") << u"fail"_s << ImportOutcome::Status::Failed
                                   << u"L'écriture dans la base a échoué (disque plein) : rien n'a été importé."_s;
    QTest::newRow("dry run") << u"dry run"_s << ImportOutcome::Status::Imported << QString();
}

// Runs 3000 rows and ends them in three ways, none of which may change the base. In the failing
// case the trigger's RAISE(ABORT) undoes only the statement for book 1500, so the 1499 books
// before it disappear only if the import rolls back its own transaction. The trigger's text must
// also reach the user inside the error message.
void TestImport::cancelFailureAndTrialLeaveTheBase()
{
    QFETCH(QString, how);
    QFETCH(ImportOutcome::Status, status);
    QFETCH(QString, message);
    TestCatalogue catalogue;
    const QString path = classifiedBase(catalogue);
    // A write that fails at the 1500th book.
    if (how == u"fail")
        TestCatalogue::run(path, {"CREATE TRIGGER boum BEFORE INSERT ON livres WHEN NEW.titre = 'Livre 1500' "
                                  "BEGIN SELECT RAISE(ABORT, 'disque plein'); END"});
    // The remainders give 50 different authors ("Auteur 0" to "Auteur 49") and 7 publishers, so
    // most rows reuse a person already met in the same file.
    QByteArray content = "Titre;Auteur;Éditeur\n";
    for (int i = 1; i <= 3000; ++i)
        content += "Livre " + QByteArray::number(i) + ";Auteur " + QByteArray::number(i % 50) + ";Éditeur " +
                   QByteArray::number(i % 7) + "\n";
    const QString file = write(catalogue, content);
    // Taken after the trigger is added, as the trigger itself changes the file.
    const QByteArray before = TestCatalogue::bytes(path);

    int calls = 0;
    // Returning false asks the import to stop. With "cancel" that happens from the first report at
    // or past half of the total.
    const Progress progress = [&](qint64 done, qint64 total) {
        ++calls;
        return how != u"cancel" || done < total / 2;
    };
    const ImportOutcome outcome =
        importInto(path, file, {.subCategoryId = 1010, .dryRun = how == u"dry run"}, progress);
    QCOMPARE(outcome.error, message);
    QCOMPARE(outcome.status, status);
    QVERIFY(TestCatalogue::bytes(path) == before);
    // A trial must still count what it would have done, although nothing stays in the base.
    if (how == u"dry run") {
        QCOMPARE(outcome.summary.booksAdded, 3000);
        QCOMPARE(outcome.summary.authorsCreated, 50);
    }
    // More than one call shows that the import had gone on after a first report and was not
    // stopped at once.
    if (how == u"cancel")
        QVERIFY(calls > 1);
}

void TestImport::largeImportLeavesSpeedIndexesToBuild_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("dryRun");
    QTest::addColumn<bool>("left"); // the books' speed indexes are missing after the import
    QTest::newRow("large import") << 3000 << false << true;
    QTest::newRow("large trial") << 3000 << true << false;
    QTest::newRow("small import") << 20 << false << false;
}

// After a large import the books' speed indexes are left out and the caller has to build them; a
// small import or a trial leaves them in place. Both what the base says and what the schema holds
// are checked, so the two cannot drift apart.
void TestImport::largeImportLeavesSpeedIndexesToBuild()
{
    QFETCH(int, rows);
    QFETCH(bool, dryRun);
    QFETCH(bool, left);
    TestCatalogue catalogue;
    const QString path = classifiedBase(catalogue);
    // Reads the schema through its own connection while the base stays open, so the change must
    // already be committed to be seen.
    const auto indexes = [&path] {
        return column(path, "SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'ovidal_livres%' "
                            "ORDER BY name");
    };
    CatalogueBase base;
    // Uses open() and not openBase(), since the test needs the speed indexes to exist from the
    // start; the check on ovidal_livres_titre_liste below confirms it.
    QCOMPARE(base.open(path), CatalogueBase::OpenOutcome::Opened);
    const QStringList all = indexes();
    QVERIFY(all.contains(u"ovidal_livres_titre_liste"_s));
    QByteArray content = "Titre;Auteur\n";
    for (int i = 1; i <= rows; ++i)
        content += "Livre " + QByteArray::number(i) + ";Auteur " + QByteArray::number(i % 50) + "\n";
    QString error;
    const std::optional<ImportFile> file = ImportFile::open(write(catalogue, content), std::nullopt, error);
    QVERIFY(file);
    const ImportOutcome outcome = importBooks(base, *file, {.subCategoryId = 1010, .dryRun = dryRun});
    QCOMPARE(outcome.status, ImportOutcome::Status::Imported);
    QCOMPARE(base.indexesMissing(), left);
    // An empty list is required when they are left to build, so a partial set of indexes fails
    // too.
    QCOMPARE(indexes().isEmpty(), left);
    // Built again by the caller (the next opening builds missing ones the same way).
    QCOMPARE(base.buildMissingIndexes(),
             left ? CatalogueBase::IndexOutcome::Built : CatalogueBase::IndexOutcome::Present);
    QCOMPARE(indexes(), all);
    // Book 20 is the last row of the small file and also lies in the large one, so one query fits
    // both sizes.
    QCOMPARE(TestCatalogue::count(path, "SELECT count(*) FROM livres WHERE titre = 'Livre 20'"), dryRun ? 0 : 1);
}

void TestImport::roundTrip_data()
{
    QTest::addColumn<ExportPreset>("preset");
    QTest::newRow("exchange") << ExportPreset::Exchange;
    QTest::newRow("spreadsheet") << ExportPreset::Spreadsheet;
}

// Exports three books, deletes them, imports the file and expects the same texts back. The values
// are those a CSV file can easily spoil: quotes, both separators, two kinds of line break, markup,
// outer blanks, SQL fragments, Cyrillic and Japanese. The summary '="pas un isbn"' looks like the
// wrapping the spreadsheet preset puts around an ISBN and must come back untouched.
void TestImport::roundTrip()
{
    QFETCH(ExportPreset, preset);
    TestCatalogue catalogue;
    const QString path = catalogue.create(
        u"base"_s,
        {"INSERT INTO categories VALUES (10, 'LITTÉRATURE'), (11, 'ÉTRANGER')",
         "INSERT INTO souscategorie VALUES (1010, 'romans', 10, 10), (1011, 'contes', 11, 10), (1110, 'russes', 10, 11)",
         "INSERT INTO rangement VALUES (1, 'Salon'), (2, 'Cave « nord »')",
         "INSERT INTO auteur (id, nom, prenom) VALUES (1, 'Saint-Exupéry', 'Antoine de'), (2, 'Толстой', 'Лев'), "
         "(3, 'Hugo', 'Victor'), (4, 'O''Brien', ' Flann ')",
         "INSERT INTO editeur (id, nomediteur) VALUES (1, 'Gallimard'), (2, 'Эксмо'), (3, 'Éd. \"Le Seuil\"; Paris')",
         "INSERT INTO livres (titre, auteur, edition, sortie, isbn, note, resume, rangement, type, langue, categorie, "
         "souscategorie, classement, coauteur, image) VALUES "
         "('Le \"Petit\" prince, <b>gras</b>', 1, 1, 1943, '978-2-07-040850-4', '<br/> reste tel quel', "
         "'ligne 1' || char(10) || 'ligne 2' || char(13) || char(10) || 'ligne 3', 2, 'conte', 'français', 10, 1011, 1, "
         "0, '0'),"
         "('Война и мир', 2, 2, '', '', ''');DROP TABLE livres;--', '  blancs autour  ', 1, '', 'русский', 11, 1110, 1, "
         "3, '0'),"
         "('東京物語; ou, \"Tokyo\"', 4, 3, 1953, '0306406152', '', '=\"pas un isbn\"', 1, 'scénario', '日本語', 10, 1010, "
         "1, 0, '0')"});
    const QStringList original = books(path);
    CatalogueBase base;
    openBase(base, path);
    const QString file = catalogue.file(u"export.csv"_s);
    const ExportOutcome exported = exportBooks(base, file, preset);
    QCOMPARE(exported.error, QString());
    QCOMPARE(exported.status, ExportOutcome::Status::Exported);
    QCOMPARE(exported.books, 3);
    // Only the books go. People, publishers and places stay, so the import has to find them all
    // again, and any record it creates means a name was altered on the way.
    QVERIFY(base.exec("DELETE FROM livres"));

    QString error;
    const std::optional<ImportFile> opened = ImportFile::open(file, std::nullopt, error);
    QVERIFY2(opened, qPrintable(error));
    // Both presets must be recognised as the program's own format, though they differ in
    // separator, quoting and line ends.
    QCOMPARE(opened->format(), ImportFormat::Own);
    // With empty options, the category, sub-category and storage place can only come from the
    // file.
    const ImportOutcome imported = importBooks(base, *opened, {});
    QCOMPARE(imported.error, QString());
    QCOMPARE(imported.summary.booksAdded, 3);
    QCOMPARE(imported.summary.authorsCreated, 0);
    QCOMPARE(imported.summary.publishersCreated, 0);
    QCOMPARE(imported.summary.categoriesCreated + imported.summary.subCategoriesCreated +
                 imported.summary.storagesCreated,
             0);
    base.close();
    QCOMPARE(books(path), original);
}

void TestImport::exportPresets_data()
{
    QTest::addColumn<ExportPreset>("preset");
    QTest::addColumn<QByteArray>("expected");

    // Commas, plain line feeds, and quotes only where a value needs them, as in "Un, deux". The
    // reference joins the sub-category and the rank padded to four digits: 1010 and 3 give
    // 1010-0003.
    QTest::newRow("exchange") << ExportPreset::Exchange
                              << QByteArray("Titre,Nom,Prénom,Nom du coauteur,Prénom du coauteur,Éditeur,Année,ISBN,"
                                            "Type,Langue,Résumé,Notes,Catégorie,Sous-catégorie,Rangement,Référence\n"
                                            "\"Un, deux\",Camus,Albert,,,,1942,9782070368228,,,,,LITTÉRATURE,romans,"
                                            "Salon,1010-0003\n");
    // Starts with a UTF-8 byte order mark, separates with semicolons, quotes every field and ends
    // lines with CR LF. The ISBN is written as a formula, ="9782070368228", so that a spreadsheet
    // keeps it as text; its inner quotes are doubled by the CSV quoting.
    QTest::newRow("spreadsheet")
        << ExportPreset::Spreadsheet
        << QByteArray("\xEF\xBB\xBF\"Titre\";\"Nom\";\"Prénom\";\"Nom du coauteur\";\"Prénom du coauteur\";\"Éditeur\";"
                      "\"Année\";\"ISBN\";\"Type\";\"Langue\";\"Résumé\";\"Notes\";\"Catégorie\";\"Sous-catégorie\";"
                      "\"Rangement\";\"Référence\"\r\n"
                      "\"Un, deux\";\"Camus\";\"Albert\";\"\";\"\";\"\";\"1942\";\"=\"\"9782070368228\"\"\";\"\";\"\";"
                      "\"\";\"\";\"LITTÉRATURE\";\"romans\";\"Salon\";\"1010-0003\"\r\n");
}

// Compares the exported file byte for byte, then checks cancellation. The book's edition and
// coauteur are 0, so those fields must come out empty.
void TestImport::exportPresets()
{
    QFETCH(ExportPreset, preset);
    QFETCH(QByteArray, expected);
    TestCatalogue catalogue;
    const QString path = classifiedBase(
        catalogue, {"INSERT INTO auteur (id, nom, prenom) VALUES (1, 'Camus', 'Albert')",
                    "INSERT INTO livres (titre, auteur, edition, sortie, isbn, rangement, categorie, souscategorie, "
                    "classement, coauteur) VALUES ('Un, deux', 1, 0, 1942, '9782070368228', 1, 10, 1010, 3, 0)"});
    CatalogueBase base;
    openBase(base, path);
    const QString file = catalogue.file(u"export.csv"_s);
    QCOMPARE(exportBooks(base, file, preset).status, ExportOutcome::Status::Exported);
    QCOMPARE(TestCatalogue::bytes(file), expected);

    // A cancelled export leaves the file that was there.
    write(catalogue, "ancien", u"export.csv"_s);
    // The recursive query counts from 1 to 2000 and adds books x1 to x2000. It writes through
    // another connection while the base is open, so the first export must have released its read
    // lock.
    TestCatalogue::run(path, {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                              "INSERT INTO livres (titre) SELECT 'x' || i FROM n"});
    // The callback refuses at its first call, so the export stops as soon as it reports progress.
    const ExportOutcome cancelled = exportBooks(base, file, preset, [](qint64, qint64) { return false; });
    QCOMPARE(cancelled.status, ExportOutcome::Status::Cancelled);
    QCOMPARE(TestCatalogue::bytes(file), QByteArray("ancien"));
}

// The guiless main starts a QCoreApplication, so no display is needed. The moc include must stay
// at the end because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"
