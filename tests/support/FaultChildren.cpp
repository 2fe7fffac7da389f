/*
 * Starts the running test program again as a child process that holds an SQLite lock or writes to
 * a base without end, and inspects the base file afterwards. The parent passes the role number and
 * the base path in two environment variables, which the child reads back in runIfChild(). The
 * child prints one line once it has its lock or has opened the base, and start() waits for that
 * line before it returns. A lock holder ends when its standard input closes; a writing loop has no
 * end of its own and must be killed. The base can then be read for half-written records.
 */
#include "support/FaultChildren.h"

#include "catalogue/BookDeletion.h"
#include "catalogue/Classification.h"
#include "catalogue/EntrySave.h"
#include "dialogs/Dialogs.h"
#include "store/CatalogueBase.h"
#include "support/TestCatalogue.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QProcessEnvironment>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <cstdio>
#include <iostream>

namespace FaultChildren {
namespace {

// A value that is not empty is what makes a process a child, so the test itself must run without
// this variable.
const char* const roleVariable = "OVIDAL_FAULT_CHILD";
const char* const baseVariable = "OVIDAL_FAULT_BASE";

// Says yes to every question, as a user who confirms; keeps nothing.
class YesDialogs : public Dialogs
{
public:
    void information(const QString&, const QString&) override {}
    bool question(const QString&, const QString&) override { return true; }
    QString textInput(const QString&, const QString&, const QString&) override { return {}; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    int exec(QDialog&) override { return 0; }
};

// The parent waits for a whole line, so the newline counts. Output to a pipe is buffered, and the
// child now blocks or loops without ending: without the flush the line would stay in the child and
// the parent would give up.
void signalReady()
{
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
}

// begin has to take its lock at once, as IMMEDIATE and EXCLUSIVE do; a plain BEGIN would lock
// nothing yet. When the lock cannot be had, exec throws before the ready line, runIfChild() gives
// 1 and start() aborts the test.
int holdLock(const QString& path, const char* begin)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    db.exec(begin);
    signalReady();
    // Until the test closes our standard input.
    while (std::cin.get() != EOF) {
    }
    // Nothing was written in this transaction, so the rollback only gives the lock up.
    db.exec("ROLLBACK");
    return 0;
}

// The number makes the names new in each round: n = 3 gives LIVRE 3 by AUTEUR 3 and COAUTEUR 3 at
// EDITEUR 3. The storage, category and sub-category ids are those of the rows makeLoopBase()
// inserts.
EntryForm entry(int n)
{
    EntryForm form;
    const QString number = QString::number(n);
    form.title = QStringLiteral("LIVRE ") + number;
    form.year = QStringLiteral("2001");
    form.storageId = 1;
    form.categoryId = 10;
    form.subCategoryId = 1010;
    form.author.name = QStringLiteral("AUTEUR ") + number;
    form.author.firstName = QStringLiteral("Jean");
    form.coAuthor.name = QStringLiteral("COAUTEUR ") + number;
    form.coAuthor.firstName = QStringLiteral("Anne");
    form.publisher.name = QStringLiteral("EDITEUR ") + number;
    return form;
}

// Returns only on a failure, 2 when the base does not open and 3 for a role that is not a loop.
// Otherwise it writes until killed, so that the kill can fall at any point of a write.
int loop(Role role, const QString& path)
{
    CatalogueBase base;
    if (base.open(path) != CatalogueBase::OpenOutcome::Opened)
        return 2;
    YesDialogs dialogs;
    FixedClock clock;
    EntrySave save(base, dialogs, clock);
    Classification classification(base, dialogs, {});
    BookDeletion deletion(base, dialogs);
    signalReady();
    for (int n = 0;; ++n) {
        switch (role) {
        case Role::SaveLoop: {
            EntryForm form = entry(n);
            save.save(form);
            break;
        }
        case Role::CategoryLoop: {
            classification.createCategory(QStringLiteral("ESSAIS"), QStringLiteral("PREMIERS"));
            // The highest idc is taken for the category just made. When the creation gave nothing,
            // that is category 10, which the book of the loop base needs; the test for more than
            // 10 spares it.
            if (const std::optional<long long> idc = base.scalar("SELECT max(idc) FROM categories"); idc && *idc > 10)
                classification.deleteCategory(*idc);
            break;
        }
        case Role::DeletionLoop: {
            qint64 id = 0;
            try {
                SQLite::Database& db = *base.db();
                // The book and its two loans are committed together, so a kill during this
                // preparation leaves none of them. A loan without its book can then only come from
                // the deletion below.
                SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
                db.exec("INSERT INTO livres (titre, auteur, edition, categorie, souscategorie, classement, coauteur, "
                        "rangement) VALUES ('A EFFACER', 1, 1, 10, 1010, 2, 0, 1)");
                id = db.getLastInsertRowid();
                const std::string book = std::to_string(id);
                db.exec("INSERT INTO pret (pretidlivre, pretnom, pretdateA) VALUES (" + book + ", 'Paul', 1)");
                db.exec("INSERT INTO pret (pretidlivre, pretnom, pretdateA) VALUES (" + book + ", 'Marie', 2)");
                transaction.commit();
            } catch (const SQLite::Exception&) {
                // Leaves the switch, not the loop: the transaction is rolled back as it goes out
                // of scope, and the next round tries again.
                break;
            }
            deletion.deleteBook(id);
            break;
        }
        default:
            return 3;
        }
    }
}

} // namespace

// Role 0 arrives as the text "0", which is not empty, so the first role counts as a child too. An
// SQLite error or a number outside the enumeration ends in exit code 1.
std::optional<int> runIfChild()
{
    const QByteArray role = qgetenv(roleVariable);
    if (role.isEmpty())
        return std::nullopt;
    const QString path = QString::fromUtf8(qgetenv(baseVariable));
    try {
        switch (static_cast<Role>(role.toInt())) {
        case Role::HoldWriteLock:
            return holdLock(path, "BEGIN IMMEDIATE");
        case Role::HoldExclusiveLock:
            return holdLock(path, "BEGIN EXCLUSIVE");
        case Role::SaveLoop:
        case Role::CategoryLoop:
        case Role::DeletionLoop:
            return loop(static_cast<Role>(role.toInt()), path);
        }
    } catch (const SQLite::Exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
    return 1;
}

// The caller owns the child, and destroying the QProcess kills a child that still runs. A child
// that does not start or get ready aborts the whole test program.
std::unique_ptr<QProcess> start(Role role, const QString& path)
{
    auto child = std::make_unique<QProcess>();
    // Starts from the test's own environment, so that the child finds the same libraries and
    // settings.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(roleVariable), QString::number(static_cast<int>(role)));
    environment.insert(QString::fromLatin1(baseVariable), path);
    child->setProcessEnvironment(environment);
    // Errors of the child appear in the test's own error output, while standard output stays apart
    // for the ready line.
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->start(QCoreApplication::applicationFilePath(), {});
    if (!child->waitForStarted(10000))
        qFatal("the child process did not start");
    // Data may arrive in pieces, so one readyRead is not enough: the loop goes on until a newline
    // is there. A child that ends early makes the wait fail.
    while (!child->canReadLine()) {
        if (!child->waitForReadyRead(10000))
            qFatal("the child process did not get ready");
    }
    child->readLine();
    return child;
}

// Closing the channel gives the child an end of file, on which holdLock() rolls back and returns.
// Only for lock holders: a loop never reads its input, so the wait would run out and abort the
// test.
void release(QProcess& child)
{
    child.closeWriteChannel();
    if (!child.waitForFinished(10000))
        qFatal("the lock holder did not end");
}

// The ids are shared with entry() and with the deletion loop, so change them together. The
// sub-category has refdanscat 10, the value by which problems() knows the first sub-category of a
// category.
QString makeLoopBase(const QString& folder)
{
    const QString path = folder + QStringLiteral("/boucle.ovd");
    if (!CatalogueBase::create(path))
        qFatal("cannot create the loop base");
    TestCatalogue::run(path, {
        "INSERT INTO rangement (id, nom) VALUES (1, 'Salon')",
        "INSERT INTO categories (idc, nomcate) VALUES (10, 'Romans')",
        "INSERT INTO souscategorie (idsc, nomsouscat, refdanscat, refmere) VALUES (1010, 'Classiques', 10, 10)",
        "INSERT INTO auteur (id, nom, prenom) VALUES (1, 'HUGO', 'Victor')",
        "INSERT INTO editeur (id, nomediteur) VALUES (1, 'HETZEL')",
        "INSERT INTO livres (titre, auteur, edition, categorie, souscategorie, classement, coauteur, rangement) "
        "VALUES ('LES MISERABLES', 1, 1, 10, 1010, 1, 0, 1)",
    });
    return path;
}

QStringList problems(const QString& path)
{
    struct Check {
        const char* what;
        const char* query;
    };
    // Each query counts the broken rows, so 0 is the good answer. A co-author of 0 means that the
    // book has none, hence the exception in the second query.
    static const Check checks[] = {
        {"book without its author", "SELECT count(*) FROM livres l WHERE NOT EXISTS (SELECT 1 FROM auteur a WHERE "
                                    "a.id=l.auteur)"},
        {"book without its co-author", "SELECT count(*) FROM livres l WHERE l.coauteur<>0 AND NOT EXISTS (SELECT 1 "
                                       "FROM auteur a WHERE a.id=l.coauteur)"},
        {"book without its publisher", "SELECT count(*) FROM livres l WHERE NOT EXISTS (SELECT 1 FROM editeur e "
                                       "WHERE e.id=l.edition)"},
        {"book without its category", "SELECT count(*) FROM livres l WHERE NOT EXISTS (SELECT 1 FROM categories c "
                                      "WHERE c.idc=l.categorie)"},
        {"book without its sub-category", "SELECT count(*) FROM livres l WHERE NOT EXISTS (SELECT 1 FROM "
                                          "souscategorie s WHERE s.idsc=l.souscategorie)"},
        {"category without its first sub-category", "SELECT count(*) FROM categories c WHERE NOT EXISTS (SELECT 1 "
                                                    "FROM souscategorie s WHERE s.refmere=c.idc AND s.refdanscat=10)"},
        {"sub-category without its category", "SELECT count(*) FROM souscategorie s WHERE NOT EXISTS (SELECT 1 FROM "
                                              "categories c WHERE c.idc=s.refmere)"},
        {"loan of a missing book", "SELECT count(*) FROM pret p WHERE NOT EXISTS (SELECT 1 FROM livres l WHERE "
                                   "l.id=p.pretidlivre)"},
    };
    QStringList found;
    try {
        // Read-write, so that a journal left by the killed process is rolled back first.
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
        // A sound base answers with the single row "ok"; of a damaged one only the first message
        // is kept.
        const std::string integrity = db.execAndGet("PRAGMA integrity_check").getString();
        if (integrity != "ok")
            found << QStringLiteral("integrity check: ") + QString::fromStdString(integrity);
        for (const Check& check : checks) {
            // Two loans left behind by a deleted book give "2 x loan of a missing book".
            if (const int count = db.execAndGet(check.query).getInt())
                found << QStringLiteral("%1 x %2").arg(count).arg(QLatin1String(check.what));
        }
    } catch (const SQLite::Exception& error) {
        // A base that cannot be opened or queried is a problem as well, so the list does not stay
        // empty.
        found << QString::fromUtf8(error.what());
    }
    return found;
}

// Reads the file itself rather than asking SQLite, so it needs no connection and takes no SQLite
// lock. The counter is the big-endian number at offset 24 of the header: bytes 00 00 01 02 give
// 258. A file that cannot be read or is shorter than 28 bytes gives 0.
quint32 changeCounter(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray header = file.read(28);
    if (header.size() < 28)
        return 0;
    // Through unsigned char first, as a byte from 0x80 up could otherwise turn negative and fill
    // the upper bits.
    const auto byte = [&header](int i) { return static_cast<quint32>(static_cast<unsigned char>(header.at(i))); };
    return byte(24) << 24 | byte(25) << 16 | byte(26) << 8 | byte(27);
}

// Reads the whole file into memory. The text for an unreadable file can never equal a real digest,
// which has only hexadecimal digits.
QByteArray sha256(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<unreadable>");
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

} // namespace FaultChildren
