/*
 * Checks when a book list read ahead of the opening may be used in place of a fresh read. Each
 * case prepares two catalogues, lets the helper finish reading one, changes something, then opens
 * a base and asks for the rows. They must be handed over when nothing has changed, and withheld
 * after a commit, a replaced file, another path, a write-ahead log or a missing table.
 */
#include "catalogue/BookListPrefetch.h"
#include "catalogue/CatalogueQueries.h"
#include "store/CatalogueBase.h"
#include "support/TestCatalogue.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>

namespace {

// Neither in title order nor without gaps: the NULL title must come first and read as empty text.
const std::initializer_list<std::string> books = {
    "INSERT INTO livres (titre, id) VALUES ('Zadig', 1), ('Candide', 2), (NULL, 3), ('Amertume', 4)",
};

QStringList entries(const std::optional<RecordRows>& rows)
{
    if (!rows)
        return {QStringLiteral("none")};
    QStringList list;
    for (const RecordRow& row : *rows)
        list << row.text + QStringLiteral(" #") + QString::number(row.id);
    return list;
}

enum class Meanwhile { Nothing, CommitAfterRelease, OtherBase, WriteAheadLog, FileReplaced, NotCatalogue };

} // namespace

Q_DECLARE_METATYPE(Meanwhile)

class TestBookListPrefetch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void takenOnlyAsTheBaseStands_data();
    void takenOnlyAsTheBaseStands();
};

void TestBookListPrefetch::takenOnlyAsTheBaseStands_data()
{
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<Meanwhile>("meanwhile");
    QTest::addColumn<bool>("taken");

    // 60000 ms outlasts the case, so the read lock is still held at the take; 0 lets it go at
    // once.
    QTest::newRow("read lock held until taken") << 60000 << Meanwhile::Nothing << true;
    QTest::newRow("a commit once the helper let go") << 0 << Meanwhile::CommitAfterRelease << false;
    QTest::newRow("another base opened") << 60000 << Meanwhile::OtherBase << false;
    QTest::newRow("write-ahead log") << 60000 << Meanwhile::WriteAheadLog << false;
    QTest::newRow("file replaced after the reading") << 60000 << Meanwhile::FileReplaced << false;
    QTest::newRow("not a catalogue") << 60000 << Meanwhile::NotCatalogue << false;
}

// The rows read ahead are given only when they are those the opening would read itself.
void TestBookListPrefetch::takenOnlyAsTheBaseStands()
{
    QFETCH(int, holdMs);
    QFETCH(Meanwhile, meanwhile);
    QFETCH(bool, taken);

    TestCatalogue catalogue;
    const QString path = catalogue.create(QStringLiteral("base"), books);
    // Holds the same rows as the first base, so the OtherBase case can be told apart by its path
    // and not by its books.
    const QString other = catalogue.create(QStringLiteral("other"), books);
    // The journal mode is stored in the file and outlives this temporary connection. In that mode
    // a reader's lock does not keep writers out.
    if (meanwhile == Meanwhile::WriteAheadLog)
        SQLite::Database(path.toStdString(), SQLite::OPEN_READWRITE).exec("PRAGMA journal_mode = WAL");
    if (meanwhile == Meanwhile::NotCatalogue)
        TestCatalogue::run(path, {"DROP TABLE livres"});

    BookListPrefetch ahead(path, holdMs);
    ahead.waitForReading();
    if (meanwhile == Meanwhile::CommitAfterRelease) {
        // Waits, within its busy timeout, for the helper to let its read lock go.
        SQLite::Database writer(path.toStdString(), SQLite::OPEN_READWRITE, 10000);
        writer.exec("INSERT INTO livres (titre, id) VALUES ('Bérénice', 5)");
    }
    if (meanwhile == Meanwhile::FileReplaced) {
        const QString copy = catalogue.file(QStringLiteral("copy.ovd"));
        QVERIFY(QFile::copy(other, copy));
        TestCatalogue::run(copy, {"UPDATE livres SET titre = 'Zazie' WHERE id = 1"});
        // QFile::rename refuses an existing target, whereas rename replaces it in one step. The
        // helper's lock stays with the old file.
        QVERIFY(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()) == 0);
    }

    const QString opened = meanwhile == Meanwhile::OtherBase ? other : path;
    CatalogueBase base;
    const bool catalogueOpened = base.beginOpening(opened) == CatalogueBase::OpenOutcome::Opened;
    QCOMPARE(catalogueOpened, meanwhile != Meanwhile::NotCatalogue);
    // The take falls between beginOpening and endOpening, once the base stands as the opening
    // found it.
    const std::optional<RecordRows> rows = ahead.take(opened);
    if (taken) {
        QVERIFY(rows);
        QCOMPARE(entries(rows), entries(CatalogueQueries(base).bookList()));
        QCOMPARE(entries(rows), (QStringList{" #3", "Amertume #4", "Candide #2", "Zadig #1"}));
    } else {
        QCOMPARE(entries(rows), QStringList{QStringLiteral("none")});
    }
    if (catalogueOpened)
        base.endOpening();
}

QTEST_GUILESS_MAIN(TestBookListPrefetch)
#include "tst_booklistprefetch.moc"
