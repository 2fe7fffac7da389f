/*
 * Runs the operations of Classification against throwaway SQLite catalogues and checks what the
 * user sees and what ends up in the tables. A data row gives the SQL that fills a fresh base, the
 * call to make and the scripted answers; the expected result is the exact sequence of dialog texts
 * and refreshes plus the table rows lost and gained. Each database test reads the tables before
 * and after the call through a connection of its own. Answers must be queued before the call,
 * because the dialogs are answered while it runs. The letter case rules are checked apart, without
 * a base.
 */
#include "catalogue/Classification.h"
#include "store/CatalogueBase.h"
#include "support/ScriptedDialogs.h"
#include "support/TestCatalogue.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace {
using Selected = Classification::Selected;
using Selection = std::optional<Selected>;

// One creation by operation: a category with its first sub-category when idc is 0, else a sub-category of idc.
struct Creation {
    // The value 0 marks a new category, which works because the ids used here start at 10. For a
    // sub-category, name holds its name and subCategoryName stays empty.
    qint64 idc = 0;
    QString name;
    QString subCategoryName;
};

// Lets a data row carry the operation as a plain value; press() turns it into the call. A new
// value needs its case there.
enum class Handler {
    AddCategory,
    RenameCategory,
    DeleteCategory,
    AddSubCategory,
    RenameSubCategory,
    DeleteSubCategory,
    AddStorage,
    RenameStorage,
    DeleteStorage,
};
} // namespace

// The macro specializes a template of Qt and so must stand at global scope, which is why the
// unnamed namespace is closed here and opened again below. Without these declarations the types
// could not be used as test data columns.
Q_DECLARE_METATYPE(QList<Creation>)
Q_DECLARE_METATYPE(Handler)
Q_DECLARE_METATYPE(Selection)

namespace {
// The refresh of all lists, as the fixture records it among the modals.
const QString refreshed = u"[refresh]|"_s;

// Values of a sub-category are id, name, number within its category, category id. The id is
// category * 100 + number: 10 * 100 + 10 = 1010.
const QString romans =
    u"INSERT INTO categories VALUES (10, 'ROMANS'); INSERT INTO souscategorie VALUES (1010, 'policiers', 10, 10);"_s;
// Relies on category 10, so it is appended to romans. With both in the base, category 10 has two
// sub-categories and one of them may be deleted.
const QString noirs = u"INSERT INTO souscategorie VALUES (1011, 'noirs', 11, 10);"_s;
// The storage place that salonEntry selects by id 1.
const QString salon = u"INSERT INTO rangement VALUES (1, 'Salon');"_s;

// Both ends are included, so the base gets lastIdc - 9 categories: 107 gives 98 of them, 108 gives
// 99.
QString categoriesFrom10To(int lastIdc)
{
    // The recursion adds i + 1 while i is below the limit, so the last row produced is the limit
    // itself. These categories get no sub-categories.
    return u"WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
           "INSERT INTO categories (idc, nomcate) SELECT i, 'C' || i FROM n;"_s.arg(lastIdc);
}

// A trigger that makes every statement of that kind on the table fail.
QString refuse(const QString& event, const QString& table)
{
    // RAISE(ABORT) makes the statement fail and undoes what it did. The trigger is stored in the
    // file, so it also acts on the connection opened later by the tested code. It fires per row:
    // an UPDATE or DELETE that matches no row still succeeds. An INSERT trigger must come after
    // the setup rows of its table, as in romans + refuse(...).
    return u"CREATE TRIGGER refuse BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, 'refused'); END;"_s.arg(event, table);
}

// Values for one createCategory() call; the leading 0 selects that branch in creation().
Creation category(const QString& name, const QString& subCategoryName)
{
    return {0, name, subCategoryName};
}

// The idc must be that of a category in the base, or of one made earlier in the same list, since
// creation() passes it on unchanged.
Creation subCategory(qint64 idc, const QString& name)
{
    return {idc, name, {}};
}

// Pairs the row id with the text shown in the list. The two are independent: the id names the row
// to change, the text is what the delete questions quote.
Selection selected(qint64 id, const QString& text)
{
    return Selected{id, text};
}

// An empty optional stands for a list without a current entry. It also fills the selection column
// for the handlers that take none.
const Selection nothingSelected = std::nullopt;

// Every row of the catalogue tables as "table:value|value", NULL written as NULL.
QStringList dump(const QString& path)
{
    // The order of this table fixes the order of the expected changes: rows of categories come
    // before those of souscategorie, whatever the order in which they were written.
    static const char* const tables[][2] = {
        {"categories", "SELECT * FROM categories ORDER BY rowid"},
        {"souscategorie", "SELECT * FROM souscategorie ORDER BY rowid"},
        {"rangement", "SELECT * FROM rangement ORDER BY rowid"},
        {"livres", "SELECT * FROM livres ORDER BY rowid"},
        {"auteur", "SELECT * FROM auteur ORDER BY rowid"},
        {"editeur", "SELECT * FROM editeur ORDER BY rowid"},
        {"pret", "SELECT * FROM pret ORDER BY rowid"},
        {"donnees", "SELECT * FROM donnees ORDER BY rowid"},
    };
    // A second, read-only connection sees only what has been committed, so work left in an open
    // transaction by the tested code would not count as stored.
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    QStringList rows;
    for (const auto& [table, query] : tables) {
        SQLite::Statement statement(db, query);
        while (statement.executeStep()) {
            QStringList values;
            for (int column = 0; column < statement.getColumnCount(); ++column) {
                const SQLite::Column value = statement.getColumn(column);
                // The text of a NULL column reads as an empty string, so NULL is written out to
                // keep it apart from an empty text.
                values << (value.isNull() ? u"NULL"_s : QString::fromUtf8(value.getText()));
            }
            // Category 10's first sub-category, for example, becomes
            // "souscategorie:1010|policiers|10|10".
            rows << QLatin1String(table) + u':' + values.join(u'|');
        }
    }
    return rows;
}

// Rows gone ("-") in their former order, then rows new ("+").
QStringList changesBetween(const QStringList& before, const QStringList& after)
{
    // Rows are compared as whole texts, so an updated row shows up twice: renaming storage 1 gives
    // "-rangement:1|Salon" and "+rangement:1|grenier d'Été".
    QStringList changes;
    for (const QString& row : before)
        if (!after.contains(row))
            changes << u'-' + row;
    for (const QString& row : after)
        if (!before.contains(row))
            changes << u'+' + row;
    return changes;
}

// Answers in order: a bool answers a question, a text a prompt.
void queue(ScriptedDialogs& dialogs, const QVariantList& answers)
{
    // The type decides, not the content: an empty QString is still a text and answers a prompt
    // with no name.
    for (const QVariant& answer : answers) {
        if (answer.typeId() == QMetaType::Bool)
            answer.toBool() ? dialogs.answerYes() : dialogs.answerNo();
        else
            dialogs.answerText(answer.toString());
    }
}

// A catalogue base made from setup, opened, with a Classification that records each refresh among the modals.
struct Fixture {
    // The file has to be created from the setup before it can be opened, so both happen in the
    // body, once all members exist.
    explicit Fixture(const QString& setup)
    {
        path = files.create(u"test"_s, {setup.toStdString()});
        base.open(path);
    }

    TestCatalogue files;
    QString path;
    CatalogueBase base;
    ScriptedDialogs dialogs;
    // Declared last because it is built from base and dialogs: members are constructed in this
    // order and destroyed in reverse. The callback records a title "[refresh]" with an empty text,
    // which is read back as "[refresh]|", the value of refreshed. It captures this, so a Fixture
    // must stay where it was built.
    Classification classification{base, dialogs, [this] { dialogs.information(u"[refresh]"_s, {}); }};
};

// The handler's result when it has one (only adding a sub-category reports creation).
std::optional<bool> press(Classification& classification, Handler handler, const Selection& selection)
{
    // There is no default case, so a compiler that checks enum switches can report a Handler value
    // without a call.
    switch (handler) {
    case Handler::AddCategory:
        classification.addCategory();
        break;
    case Handler::RenameCategory:
        classification.renameCategory(selection);
        break;
    case Handler::DeleteCategory:
        classification.deleteCategory(selection);
        break;
    case Handler::AddSubCategory:
        // The only case that returns a value; the others end at the empty optional below, which
        // tells the caller there is no result to check.
        return classification.addSubCategory(selection);
    case Handler::RenameSubCategory:
        classification.renameSubCategory(selection);
        break;
    case Handler::DeleteSubCategory:
        classification.deleteSubCategory(selection);
        break;
    case Handler::AddStorage:
        classification.addStorage();
        break;
    case Handler::RenameStorage:
        classification.renameStorage(selection);
        break;
    case Handler::DeleteStorage:
        classification.deleteStorage(selection);
        break;
    }
    return std::nullopt;
}

// Rows fill the columns in this order with <<, and pressHandlerOfRow() fetches them by these
// names. A data function has to call this before its first newRow().
void addHandlerColumns()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<Handler>("handler");
    QTest::addColumn<Selection>("selection");
    QTest::addColumn<QVariantList>("answers");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("changes");
}

// Body shared by the three handler tests. A failing QCOMPARE returns only from this function, not
// from its caller, so the slots do nothing after calling it.
void pressHandlerOfRow()
{
    QFETCH(QString, setup);
    QFETCH(Handler, handler);
    QFETCH(Selection, selection);
    QFETCH(QVariantList, answers);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, changes);

    // A new base for each data row keeps the changes of one row out of the next.
    Fixture fixture(setup);
    // The handler asks its questions before it returns, so all answers have to be in place first.
    queue(fixture.dialogs, answers);
    // Taken after the base has been opened, so that only the effect of the handler counts as a
    // change.
    const QStringList before = dump(fixture.path);

    const std::optional<bool> created = press(fixture.classification, handler, selection);

    // Compares prompts, refreshes and messages as one list, so their order is checked too: a
    // refresh must come before the message that reports success.
    QCOMPARE(fixture.dialogs.messages(), messages);
    VERIFY_SCRIPT(fixture.dialogs);
    QCOMPARE(changesBetween(before, dump(fixture.path)), changes);
    // Only addSubCategory() gives a result. It must be true exactly when the lists were refreshed:
    // with a full category there is no refresh, so false is expected.
    if (created)
        QCOMPARE(*created, messages.contains(refreshed));
}
} // namespace

// Qt Test runs the private slots in the order declared and pairs a test with the slot of the same
// name ending in _data, which it calls first. The test then runs once per row, so renaming one of
// a pair means renaming the other.
class TestClassification : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void creation_data();
    void creation();
    void letterCase_data();
    void letterCase();
    void categoryHandlers_data();
    void categoryHandlers() { pressHandlerOfRow(); }
    void subCategoryHandlers_data();
    void subCategoryHandlers() { pressHandlerOfRow(); }
    void storageHandlers_data();
    void storageHandlers() { pressHandlerOfRow(); }
};

// Covers the numbering and the limits. The names are passed straight to the create methods, so no
// prompt appears among the expected messages.
void TestClassification::creation_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QList<Creation>>("creations");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("changes");

    // An expected text is "title|text" and is compared character by character. Spelling and
    // capitals, in the title too, must match what the class shows.
    const QString romansCreated =
        u"Ovidal Tesk:info|ROMANS fait désormais parti des catégories et policiers est sa première sous-catégorie"_s;
    const QString noirsCreated =
        u"Ovidal Tesk:info|noirs fait désormais parti des sous-catégories de la categoire dont la ref est 10"_s;
    const QString categoriesFull = u"ovidal tesk:info|vous avez atteint le maximum de catégories dans cette base"_s;
    const QString subCategoriesFull =
        u"Ovidal tesk:info|Vous avez atteint le maximum de sous-catégorie dans cette catégorie"_s;
    const QString categoryFailed = u"Ovidal Tesk:info|Erreur dans la saisie des données de categorie"_s;
    const QString subCategoryFailed = u"Ovidal Tesk:info|erreur dans la création de la sous-catégorie"_s;

    // Ids and numbers start at 10 in an empty base. The second sub-category takes the highest
    // number plus one, 11, and so the id 10 * 100 + 11 = 1011.
    QTest::newRow("empty base: category 10 with 1010 number 10, then 1011 number 11")
        << QString() << QList<Creation>{category(u"ROMANS"_s, u"policiers"_s), subCategory(10, u"noirs"_s)}
        << QStringList{refreshed, romansCreated, refreshed, noirsCreated}
        << QStringList{u"+categories:10|ROMANS"_s, u"+souscategorie:1010|policiers|10|10"_s,
                       u"+souscategorie:1011|noirs|11|10"_s};
    // The setup holds ids 10 to 107. The new category gets 108, the 99th, and its first
    // sub-category 108 * 100 + 10 = 10810.
    QTest::newRow("98 categories: one more is accepted")
        << categoriesFrom10To(107) << QList<Creation>{category(u"ROMANS"_s, u"policiers"_s)}
        << QStringList{refreshed, romansCreated}
        << QStringList{u"+categories:108|ROMANS"_s, u"+souscategorie:10810|policiers|10|108"_s};
    // Ids 10 to 108 make 99 categories, the maximum. The refusal comes without a refresh, as
    // nothing was stored.
    QTest::newRow("99 categories: refused, nothing inserted")
        << categoriesFrom10To(108) << QList<Creation>{category(u"ROMANS"_s, u"policiers"_s)}
        << QStringList{categoriesFull} << QStringList{};
    // The first creation takes 99 and the id 1099. The next number would be 100, which no longer
    // fits in two digits: 10 * 100 + 100 = 1100 lies in the range of category 11.
    QTest::newRow("number 98: 99 accepted, then refused")
        << u"INSERT INTO categories VALUES (10, 'ROMANS'); INSERT INTO souscategorie VALUES (1098, 'gris', 98, 10);"_s
        << QList<Creation>{subCategory(10, u"noirs"_s), subCategory(10, u"blancs"_s)}
        << QStringList{refreshed, noirsCreated, subCategoriesFull} << QStringList{u"+souscategorie:1099|noirs|99|10"_s};
    // With no sub-category to count from, the number starts at 10, giving 1010.
    QTest::newRow("category without sub-categories: number 10, never a category id")
        << u"INSERT INTO categories VALUES (10, 'ROMANS');"_s << QList<Creation>{subCategory(10, u"noirs"_s)}
        << QStringList{refreshed, noirsCreated} << QStringList{u"+souscategorie:1010|noirs|10|10"_s};
    // The highest number is 3, yet the next one is 10 and not 4: numbers start at 10 even when
    // lower ones are present.
    QTest::newRow("numbers below 10 from another program: the next one is 10")
        << u"INSERT INTO categories VALUES (10, 'ROMANS'); INSERT INTO souscategorie VALUES (1003, 'gris', 3, 10);"_s
        << QList<Creation>{subCategory(10, u"noirs"_s)} << QStringList{refreshed, noirsCreated}
        << QStringList{u"+souscategorie:1010|noirs|10|10"_s};
    // The id grows to five digits here, 105 * 100 + 11 = 10511, so the category cannot be read
    // from the first two digits of an id.
    QTest::newRow("three-digit category: 10511 number 11")
        << u"INSERT INTO categories VALUES (105, 'CONTES'); INSERT INTO souscategorie VALUES (10510, 'fées', 10, 105);"_s
        << QList<Creation>{subCategory(105, u"ogres"_s)}
        << QStringList{refreshed,
                       u"Ovidal Tesk:info|ogres fait désormais parti des sous-catégories de la categoire dont la ref est 105"_s}
        << QStringList{u"+souscategorie:10511|ogres|11|105"_s};
    // The sub-category must follow the id just created, 12. Finding the category again by its name
    // would hit the older 10 and add 1012 there.
    QTest::newRow("name of an older category: the new category gets its own first sub-category")
        << u"INSERT INTO categories VALUES (10, 'ROMANS'); INSERT INTO souscategorie VALUES (1011, 'noirs', 11, 10);"
           "INSERT INTO categories VALUES (11, 'POLARS'); INSERT INTO souscategorie VALUES (1110, 'durs', 10, 11);"_s
        << QList<Creation>{category(u"ROMANS"_s, u"policiers"_s)} << QStringList{refreshed, romansCreated}
        << QStringList{u"+categories:12|ROMANS"_s, u"+souscategorie:1210|policiers|10|12"_s};
    // Here a search by name would lead to category 10, where 1010 is already taken. The new
    // category 11 gets 1110 instead.
    QTest::newRow("name of an older category holding 1010: accepted, the older one untouched")
        << romans << QList<Creation>{category(u"ROMANS"_s, u"policiers"_s)} << QStringList{refreshed, romansCreated}
        << QStringList{u"+categories:11|ROMANS"_s, u"+souscategorie:1110|policiers|10|11"_s};
    // Names need not be unique. Both categories are listed before both sub-categories because the
    // changes are grouped by table.
    QTest::newRow("same name twice in a row: two categories, each with its sub-category")
        << QString() << QList<Creation>{category(u"ROMANS"_s, u"policiers"_s), category(u"ROMANS"_s, u"policiers"_s)}
        << QStringList{refreshed, romansCreated, refreshed, romansCreated}
        << QStringList{u"+categories:10|ROMANS"_s, u"+categories:11|ROMANS"_s, u"+souscategorie:1010|policiers|10|10"_s,
                       u"+souscategorie:1110|policiers|10|11"_s};
    // The failure comes at the first insert, so no sub-category may be written either.
    QTest::newRow("category insert fails")
        << refuse(u"INSERT"_s, u"categories"_s) << QList<Creation>{category(u"ROMANS"_s, u"policiers"_s)}
        << QStringList{categoryFailed} << QStringList{};
    // The category insert succeeds and the next one fails. The empty change list requires the
    // category to be undone as well, and the message is that of the sub-category.
    QTest::newRow("first sub-category insert fails: no category without sub-category")
        << refuse(u"INSERT"_s, u"souscategorie"_s) << QList<Creation>{category(u"ROMANS"_s, u"policiers"_s)}
        << QStringList{subCategoryFailed} << QStringList{};
    // The trigger follows romans in the setup; placed before it, it would refuse the setup's own
    // sub-category 1010.
    QTest::newRow("sub-category insert fails")
        << romans + refuse(u"INSERT"_s, u"souscategorie"_s) << QList<Creation>{subCategory(10, u"noirs"_s)}
        << QStringList{subCategoryFailed} << QStringList{};
}

void TestClassification::creation()
{
    QFETCH(QString, setup);
    QFETCH(QList<Creation>, creations);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, changes);

    Fixture fixture(setup);
    const QStringList before = dump(fixture.path);
    // All creations of a row work on the same base, so each one numbers on from what the previous
    // ones stored.
    for (const Creation& creation : creations) {
        if (creation.idc == 0)
            fixture.classification.createCategory(creation.name, creation.subCategoryName);
        else
            fixture.classification.createSubCategory(creation.idc, creation.name);
    }

    QCOMPARE(fixture.dialogs.messages(), messages);
    VERIFY_SCRIPT(fixture.dialogs);
    QCOMPARE(changesBetween(before, dump(fixture.path)), changes);
}

// One typed text with its two stored forms: capitals for a category, small letters for a
// sub-category.
void TestClassification::letterCase_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("subCategory");

    // Unlike é and É, these two are not 0x20 apart in Unicode: ÿ is U+00FF and Ÿ is U+0178.
    // Subtracting 0x20 from ÿ would give ß.
    QTest::newRow("y diaeresis") << u"ÿ"_s << u"Ÿ"_s << u"ÿ"_s;
    QTest::newRow("oe ligature") << u"œ"_s << u"Œ"_s << u"œ"_s;
    QTest::newRow("s caron") << u"š"_s << u"Š"_s << u"š"_s;
    QTest::newRow("z caron") << u"ž"_s << u"Ž"_s << u"ž"_s;
    QTest::newRow("e acute") << u"é"_s << u"É"_s << u"é"_s;
    // The category form must leave text that is already in capitals as it is, while the
    // sub-category form converts every letter.
    QTest::newRow("capitals to small letters") << u"ŸŒŠŽÉÀÇÑÆ"_s << u"ŸŒŠŽÉÀÇÑÆ"_s << u"ÿœšžéàçñæ"_s;
    // QString::toUpper() alone would not pass: it turns ß into SS and ƒ into Ƒ. Such letters must
    // stay unchanged among the capitals.
    QTest::newRow("letters without a capital in the code page")
        << u"straße µm ƒ"_s << u"STRAßE µM ƒ"_s << u"straße µm ƒ"_s;
    // Leading and trailing blanks belong to the name; nothing is trimmed.
    QTest::newRow("apostrophe and blanks kept") << u" l'été à noël "_s << u" L'ÉTÉ À NOËL "_s << u" l'été à noël "_s;
}

void TestClassification::letterCase()
{
    QFETCH(QString, typed);
    QFETCH(QString, category);
    QFETCH(QString, subCategory);

    // Both conversions are static, so this test needs neither a base nor dialogs.
    QCOMPARE(Classification::categoryCase(typed), category);
    QCOMPARE(Classification::subCategoryCase(typed), subCategory);
}

void TestClassification::categoryHandlers_data()
{
    addHandlerColumns();
    const QString askName = u"Categories|Quel est le nom de votre nouvelle catégorie ?"_s;
    const QString askSubName = u"Sous-Categories|vous devez creéez au oins une sous-catégorie"_s;
    const QString noNames =
        u"Ovidal Tsk:infos|Vous n'avez pas asisie de catégorie ou de sous-catégorie, l'opération s'arrête"_s;
    const QString askNewName = u"Categories|Quel est lenouveau nom que vous voulez donner à cette catégorie ?"_s;
    const QString noNewName = u"ovidal tesk:info|Aucun nouveau nom n'a été tapé, la modification est impossible"_s;
    const QString askDelete =
        u"Ovidal tesk:Demande|êtes vous certain de vouloir supprimer la categorie nommée 10: ROMANS"_s;
    // The text repeats the id and name as the list shows them, and the delete question askDelete
    // ends with it.
    const Selection romansEntry = selected(10, u"10: ROMANS"_s);

    // Each name is typed in the opposite case to show both conversions. The apostrophe must reach
    // the table as part of the name and not end an SQL literal.
    QTest::newRow("add: accents and apostrophe, capitals and small letters")
        << QString() << Handler::AddCategory << nothingSelected << QVariantList{u"l'été à noël"_s, u"L'ÉTÉ À NOËL"_s}
        << QStringList{askName, askSubName, refreshed,
                       u"Ovidal Tesk:info|L'ÉTÉ À NOËL fait désormais parti des catégories et l'été à noël est sa "
                       "première sous-catégorie"_s}
        << QStringList{u"+categories:10|L'ÉTÉ À NOËL"_s, u"+souscategorie:1010|l'été à noël|10|10"_s};
    // A single blank is not an empty name. It also stands in the message, hence the doubled spaces
    // there.
    QTest::newRow("add: blanks count as names")
        << QString() << Handler::AddCategory << nothingSelected << QVariantList{u" "_s, u" "_s}
        << QStringList{askName, askSubName, refreshed,
                       u"Ovidal Tesk:info|  fait désormais parti des catégories et   est sa première sous-catégorie"_s}
        << QStringList{u"+categories:10| "_s, u"+souscategorie:1010| |10|10"_s};
    // The names are checked only after both prompts, so the second answer must be queued although
    // the operation is already bound to stop.
    QTest::newRow("add: no category name, second prompt still shown")
        << QString() << Handler::AddCategory << nothingSelected << QVariantList{QString(), u"policiers"_s}
        << QStringList{askName, askSubName, noNames} << QStringList{};
    QTest::newRow("add: no sub-category name")
        << QString() << Handler::AddCategory << nothingSelected << QVariantList{u"romans"_s, QString()}
        << QStringList{askName, askSubName, noNames} << QStringList{};

    // The selection is checked before anything is asked, so no answer is queued.
    QTest::newRow("rename: nothing selected")
        << romans << Handler::RenameCategory << nothingSelected << QVariantList{}
        << QStringList{u"ovidal tesk:info|choisissez dans la liste la catégorie dont vous désirez changer le nom."_s}
        << QStringList{};
    QTest::newRow("rename: no name typed")
        << romans << Handler::RenameCategory << romansEntry << QVariantList{QString()}
        << QStringList{askNewName, noNewName} << QStringList{};
    // The rename keeps id 10, and sub-category 1010 does not appear among the changes.
    QTest::newRow("rename: stored in capitals")
        << romans << Handler::RenameCategory << romansEntry << QVariantList{u"polars d'été"_s}
        << QStringList{askNewName, refreshed,
                       u"Ovidal Tesk:info|POLARS D'ÉTÉ est le nouveau nom de la categorie dont la référence est 10"_s}
        << QStringList{u"-categories:10|ROMANS"_s, u"+categories:10|POLARS D'ÉTÉ"_s};
    // Row 10 exists, so the trigger fires and the update fails. No refresh is expected, since the
    // table is as before.
    QTest::newRow("rename: statement fails")
        << romans + refuse(u"UPDATE"_s, u"categories"_s) << Handler::RenameCategory << romansEntry
        << QVariantList{u"polars"_s} << QStringList{askNewName, u"Ovidal Tesk:info|Erreur dans la saisie des données"_s}
        << QStringList{};

    QTest::newRow("delete: nothing selected")
        << romans << Handler::DeleteCategory << nothingSelected << QVariantList{}
        << QStringList{u"ovidal tesk:info|Aucune catégorie n'est selectionné, la suppression est impossible"_s}
        << QStringList{};
    // Declining ends the operation at once: no message and no refresh follow the question.
    QTest::newRow("delete: No") << romans << Handler::DeleteCategory << romansEntry << QVariantList{false}
                                << QStringList{askDelete} << QStringList{};
    // Books are looked for only after the user has confirmed. The book is part of the setup, so it
    // is in both dumps and adds no change.
    QTest::newRow("delete: books in it")
        << romans + u"INSERT INTO livres (titre, id, categorie, souscategorie) VALUES ('Germinal', 1, 10, 1010);"_s
        << Handler::DeleteCategory << romansEntry << QVariantList{true}
        << QStringList{askDelete, u"Ovidal Tesk:Info|Il reste des livres dans la catégorie que vous voulez supprimer. "
                                  "Modifier ces livres avant de pouvoir supprimer cette catégorie."_s}
        << QStringList{};
    // Sub-category 1110 of category 11 has the same number, 10, as 1010. It must stay, so the
    // deletion has to go by category and not by number.
    QTest::newRow("delete: its sub-categories go, not the others")
        << romans + noirs +
               u"INSERT INTO categories VALUES (11, 'POLARS'); INSERT INTO souscategorie VALUES (1110, 'durs', 10, 11);"_s
        << Handler::DeleteCategory << romansEntry << QVariantList{true}
        << QStringList{askDelete, refreshed, u"Ovidal Tesk:info|la suppression a été effectuée"_s}
        << QStringList{u"-categories:10|ROMANS"_s, u"-souscategorie:1010|policiers|10|10"_s,
                       u"-souscategorie:1011|noirs|11|10"_s};
    // No change at all is expected, so sub-category 1010 must still be there too: the two
    // deletions succeed or fail together.
    QTest::newRow("delete: category statement fails")
        << romans + refuse(u"DELETE"_s, u"categories"_s) << Handler::DeleteCategory << romansEntry << QVariantList{true}
        << QStringList{askDelete, u"Ovidal Tesk:info|Erreur dans la suppression des données "_s} << QStringList{};
    // The same rule with the other statement failing: the category must not be lost alone. The
    // message tells the two failures apart.
    QTest::newRow("delete: sub-category statement fails, category kept")
        << romans + refuse(u"DELETE"_s, u"souscategorie"_s) << Handler::DeleteCategory << romansEntry
        << QVariantList{true} << QStringList{askDelete, u"Ovidal Tesk:info|Erreur dans la saisie des données"_s}
        << QStringList{};
    // The list still showed what another program deleted meanwhile: said so, the lists read again.
    const QString categoryGone =
        u"Ovidal Tesk:info|Cette catégorie n'existe plus dans la base, rien n'a été modifié."_s;
    // The base has no category 11, so the update succeeds without touching a row. The handler has
    // to notice this rather than report a new name.
    QTest::newRow("rename: deleted by another program")
        << romans << Handler::RenameCategory << selected(11, u"11: POLARS"_s) << QVariantList{u"noirs"_s}
        << QStringList{askNewName, refreshed, categoryGone} << QStringList{};
    // Category 10 and its sub-category 1010 must survive an attempt on the absent 11.
    QTest::newRow("delete: deleted by another program, other sub-categories kept")
        << romans << Handler::DeleteCategory << selected(11, u"11: POLARS"_s) << QVariantList{true}
        << QStringList{u"Ovidal tesk:Demande|êtes vous certain de vouloir supprimer la categorie nommée 11: POLARS"_s,
                       refreshed, categoryGone}
        << QStringList{};
}

void TestClassification::subCategoryHandlers_data()
{
    addHandlerColumns();
    const QString askName = u"Sous-Categorie|Quel est le nom de votre nouvelle sous-catégorie ?"_s;
    const QString askNewName =
        u"Sous-Categories|Quel est lenouveau nom que vous voulez donner à cette Sous-catégorie ?"_s;
    const QString noNewName = u"ovidal tesk:info|Aucun nouveau nom n'a été tapé, la modification est impossible"_s;
    const QString last = u"Ovidal tesk:info|Cette sous-categorie est la derniere de la catégorie, il n'est pas "
                         "possible de la supprimer"_s;
    const QString deleted = u"Ovidal Tesk:info|la suppression a été effectuée"_s;
    const Selection romansEntry = selected(10, u"10: ROMANS"_s);
    // The text shows the number within the category, 10, while the selection carries the full id
    // 1010. The row can only be found by the id.
    const Selection policiersEntry = selected(1010, u"10: policiers"_s);
    const Selection noirsEntry = selected(1011, u"11: noirs"_s);
    const QString askDeletePoliciers =
        u"Ovidal tesk:Demande|êtes vous certain de vouloir supprimer la sous-categorie nommée 10: policiers"_s;
    const QString askDeleteNoirs =
        u"Ovidal tesk:Demande|êtes vous certain de vouloir supprimer la sous-categorie nommée 11: noirs"_s;
    // Category 105 is there for its digits: ids 1010 and 10510 both begin with 10, so treating the
    // first digits as the category would mix the two.
    const QString contes = u"INSERT INTO categories VALUES (105, 'CONTES');"
                           "INSERT INTO souscategorie VALUES (10510, 'fées', 10, 105);"_s;

    // Without a parent category the handler stops before the prompt and must return false, as no
    // refresh is recorded.
    QTest::newRow("add: no category selected, nothing asked")
        << romans << Handler::AddSubCategory << nothingSelected << QVariantList{}
        << QStringList{u"ovidal tesk:info|Vous n'avez choisit aucune catégorie mère, impossible de créer une "
                       "sous-categorie"_s}
        << QStringList{};
    QTest::newRow("add: no name typed")
        << romans << Handler::AddSubCategory << romansEntry << QVariantList{QString()}
        << QStringList{askName, u"Ovidal Tsk:infos|Vous n'avez pas saisie de sous-catégorie, l'opération s'arrête"_s}
        << QStringList{};
    // The highest number is 10, so the new one is 11 with id 1011. As the lists are refreshed, the
    // handler must return true.
    QTest::newRow("add: accents and apostrophe in small letters")
        << romans << Handler::AddSubCategory << romansEntry << QVariantList{u"L'ÉTÉ À NOËL"_s}
        << QStringList{askName, refreshed,
                       u"Ovidal Tesk:info|l'été à noël fait désormais parti des sous-catégories de la categoire dont "
                       "la ref est 10"_s}
        << QStringList{u"+souscategorie:1011|l'été à noël|11|10"_s};
    // Only two rows, 1010 and 1099, are present. The category is full because the highest number
    // is 99; the gap from 11 to 98 is not used. The refusal comes after the name was asked.
    QTest::newRow("add: category full")
        << romans + u"INSERT INTO souscategorie VALUES (1099, 'gris', 99, 10);"_s << Handler::AddSubCategory
        << romansEntry << QVariantList{u"noirs"_s}
        << QStringList{askName,
                       u"Ovidal tesk:info|Vous avez atteint le maximum de sous-catégorie dans cette catégorie"_s}
        << QStringList{};

    QTest::newRow("rename: nothing selected")
        << romans << Handler::RenameSubCategory << nothingSelected << QVariantList{}
        << QStringList{u"ovidal tesk:info|choisissez dans la liste la sous-catégorie dont vous désirez changer le nom."_s}
        << QStringList{};
    QTest::newRow("rename: no name typed")
        << romans << Handler::RenameSubCategory << policiersEntry << QVariantList{QString()}
        << QStringList{askNewName, noNewName} << QStringList{};
    // Only the name changes; id, number and category stay 1010, 10 and 10.
    QTest::newRow("rename: stored in small letters")
        << romans << Handler::RenameSubCategory << policiersEntry << QVariantList{u"Polars NOIRS d'Été"_s}
        << QStringList{askNewName, refreshed,
                       u"Ovidal Tesk:info|polars noirs d'été est le nouveau nom de la souscategorie dont la référence "
                       "est 1010"_s}
        << QStringList{u"-souscategorie:1010|policiers|10|10"_s, u"+souscategorie:1010|polars noirs d'été|10|10"_s};
    QTest::newRow("rename: statement fails")
        << romans + refuse(u"UPDATE"_s, u"souscategorie"_s) << Handler::RenameSubCategory << policiersEntry
        << QVariantList{u"polars"_s} << QStringList{askNewName, u"Ovidal Tesk:info|Erreur dans la saisie des données"_s}
        << QStringList{};

    // Category 10 has two sub-categories here, so the missing selection is the only thing that
    // stops the deletion.
    QTest::newRow("delete: nothing selected")
        << romans + noirs << Handler::DeleteSubCategory << nothingSelected << QVariantList{}
        << QStringList{u"ovidal tesk:info|Aucune sous-catégorie n'est selectionné, la suppression est impossible"_s}
        << QStringList{};
    QTest::newRow("delete: No") << romans + noirs << Handler::DeleteSubCategory << noirsEntry << QVariantList{false}
                                << QStringList{askDeleteNoirs} << QStringList{};
    // Category 105 adds 10510 and 10511. Counting the ids that begin with 10 would give three and
    // allow the deletion, though category 10 has just one.
    QTest::newRow("delete: last of category 10")
        << romans + contes + u"INSERT INTO souscategorie VALUES (10511, 'ogres', 11, 105);"_s
        << Handler::DeleteSubCategory << policiersEntry << QVariantList{true} << QStringList{askDeletePoliciers, last}
        << QStringList{};
    // The reverse: category 10 has two sub-categories, but 10510 is alone in 105. Reading its
    // category as 10 would allow the deletion.
    QTest::newRow("delete: last of category 105")
        << romans + noirs + contes << Handler::DeleteSubCategory << selected(10510, u"10: fées"_s) << QVariantList{true}
        << QStringList{u"Ovidal tesk:Demande|êtes vous certain de vouloir supprimer la sous-categorie nommée 10: fées"_s,
                       last}
        << QStringList{};
    // Sub-category 1011 is not the last one, so the book is what prevents the deletion.
    QTest::newRow("delete: books in it")
        << romans + noirs + u"INSERT INTO livres (titre, id, categorie, souscategorie) VALUES ('Nana', 1, 10, 1011);"_s
        << Handler::DeleteSubCategory << noirsEntry << QVariantList{true}
        << QStringList{askDeleteNoirs, u"Ovidal Tesk:Info|Il reste des livres dans la sous-catégorie que vous voulez "
                                       "supprimer. Modifier ces livres avant de pouvoir supprimer cette "
                                       "sous-catégorie."_s}
        << QStringList{};
    // Sub-category 1010 remains, so category 10 still has one afterwards.
    QTest::newRow("delete: deleted") << romans + noirs << Handler::DeleteSubCategory << noirsEntry << QVariantList{true}
                                     << QStringList{askDeleteNoirs, refreshed, deleted}
                                     << QStringList{u"-souscategorie:1011|noirs|11|10"_s};
    // The row exists, is not the last and holds no books, so the handler gets as far as the
    // DELETE, which then fails.
    QTest::newRow("delete: statement fails")
        << romans + noirs + refuse(u"DELETE"_s, u"souscategorie"_s) << Handler::DeleteSubCategory << noirsEntry
        << QVariantList{true}
        << QStringList{askDeleteNoirs, u"Ovidal Tesk:info|Erreur dans la suppression des données "_s} << QStringList{};
    const QString subCategoryGone =
        u"Ovidal Tesk:info|Cette sous-catégorie n'existe plus dans la base, rien n'a été modifié."_s;
    // Only 1010 is in the base; the entry for 1011 is stale. The lists are read again before the
    // message, though nothing was changed.
    QTest::newRow("rename: deleted by another program")
        << romans << Handler::RenameSubCategory << noirsEntry << QVariantList{u"gris"_s}
        << QStringList{askNewName, refreshed, subCategoryGone} << QStringList{};
    // Category 10 has a single sub-category left, so a count alone would give the message about
    // the last one. That the selected row is gone has to take precedence.
    QTest::newRow("delete: deleted by another program, not taken for the last one")
        << romans << Handler::DeleteSubCategory << noirsEntry << QVariantList{true}
        << QStringList{askDeleteNoirs, refreshed, subCategoryGone} << QStringList{};
}

// Storage names keep the case in which they were typed, and books do not prevent a deletion,
// unlike for categories and sub-categories.
void TestClassification::storageHandlers_data()
{
    addHandlerColumns();
    const QString askName = u"Rangement|Quel est le nom de votre nouveau rangement?"_s;
    const QString askNewName = u"Rangement|Quel est le nouveau nom de ce rangement ?"_s;
    const QString askDelete = u"Ovidal tesk:Demande|êtes vous certain de vouloir supprimer le rangement nommé Salon"_s;
    // One text for a failed insert, update or delete, where the deletion of a category or
    // sub-category has a message of its own.
    const QString failed = u"Ovidal Tesk:info|Erreur dans la saisie des données"_s;
    const Selection salonEntry = selected(1, u"Salon"_s);

    // The only empty name in these tests that brings no message: the prompt is all the user sees.
    QTest::newRow("add: no name ends silently") << QString() << Handler::AddStorage << nothingSelected
                                                << QVariantList{QString()} << QStringList{askName} << QStringList{};
    // The capital É and the small letters are both kept, and the first row of the empty table gets
    // id 1.
    QTest::newRow("add: stored as typed")
        << QString() << Handler::AddStorage << nothingSelected << QVariantList{u"Étagère de l'entrée"_s}
        << QStringList{askName, refreshed,
                       u"Ovidal Tesk:info|Étagère de l'entrée fait désormai parti des lieu de rangement"_s}
        << QStringList{u"+rangement:1|Étagère de l'entrée"_s};
    QTest::newRow("add: statement fails")
        << refuse(u"INSERT"_s, u"rangement"_s) << Handler::AddStorage << nothingSelected << QVariantList{u"Salon"_s}
        << QStringList{askName, failed} << QStringList{};

    QTest::newRow("rename: nothing selected")
        << salon << Handler::RenameStorage << nothingSelected << QVariantList{}
        << QStringList{u"ovidal tesk:info|choisissez dans la liste le rangement dont vous désirez changer le nom."_s}
        << QStringList{};
    QTest::newRow("rename: no name typed")
        << salon << Handler::RenameStorage << salonEntry << QVariantList{QString()}
        << QStringList{askNewName, u"ovidal tesk:info|Aucun nom n'a été tapé, la modification est impossible"_s}
        << QStringList{};
    // The small first letter and the capital É show that neither case rule is applied on renaming.
    QTest::newRow("rename: stored as typed")
        << salon << Handler::RenameStorage << salonEntry << QVariantList{u"grenier d'Été"_s}
        << QStringList{askNewName, refreshed,
                       u"Ovidal Tesk:info|grenier d'Été est le nouveau nom du rangment selectionner"_s}
        << QStringList{u"-rangement:1|Salon"_s, u"+rangement:1|grenier d'Été"_s};
    QTest::newRow("rename: statement fails")
        << salon + refuse(u"UPDATE"_s, u"rangement"_s) << Handler::RenameStorage << salonEntry
        << QVariantList{u"grenier"_s} << QStringList{askNewName, failed} << QStringList{};

    QTest::newRow("delete: nothing selected")
        << salon << Handler::DeleteStorage << nothingSelected << QVariantList{}
        << QStringList{u"ovidal tesk:info|Aucun rangement n'est selectionné, la suppression est impossible"_s}
        << QStringList{};
    QTest::newRow("delete: No") << salon << Handler::DeleteStorage << salonEntry << QVariantList{false}
                                << QStringList{askDelete} << QStringList{};
    // The book refers to storage 1 and is in both dumps. Only the storage row may appear as a
    // change, so the book's reference must be neither cleared nor deleted.
    QTest::newRow("delete: books stored there keep its id")
        << salon + u"INSERT INTO livres (titre, id, rangement) VALUES ('Germinal', 1, 1);"_s << Handler::DeleteStorage
        << salonEntry << QVariantList{true}
        << QStringList{askDelete, refreshed, u"Ovidal Tesk:info|la suppression a été effectuée"_s}
        << QStringList{u"-rangement:1|Salon"_s};
    // The storage row exists, so the trigger fires; with an empty table the DELETE would succeed
    // and the message would be storageGone.
    QTest::newRow("delete: statement fails")
        << salon + refuse(u"DELETE"_s, u"rangement"_s) << Handler::DeleteStorage << salonEntry << QVariantList{true}
        << QStringList{askDelete, failed} << QStringList{};
    const QString storageGone = u"Ovidal Tesk:info|Ce rangement n'existe plus dans la base, rien n'a été modifié."_s;
    // The empty setup leaves no storage 1, so the update matches nothing. As in the other lists, a
    // refresh comes first and then the message.
    QTest::newRow("rename: deleted by another program")
        << QString() << Handler::RenameStorage << salonEntry << QVariantList{u"grenier"_s}
        << QStringList{askNewName, refreshed, storageGone} << QStringList{};
    // The question is still asked, since the absence shows only when the deletion finds no row.
    QTest::newRow("delete: deleted by another program")
        << QString() << Handler::DeleteStorage << salonEntry << QVariantList{true}
        << QStringList{askDelete, refreshed, storageGone} << QStringList{};
}

// Starts a QCoreApplication, so the tests run without a display; the dialogs are scripted. The
// include that follows brings in the moc output, needed because a class with Q_OBJECT is defined
// in this source file.
QTEST_GUILESS_MAIN(TestClassification)
#include "tst_classification.moc"
