/*
 * Makes real SQLite files in a temporary folder that is removed with the TestCatalogue, so its
 * paths must not outlive it. run and count each open a connection of their own and close it on
 * return. A fixture that cannot be made ends the test program through qFatal.
 */
#include "support/TestCatalogue.h"

#include "store/CatalogueBase.h"
#include "store/Settings.h"

#include <QFile>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

TestCatalogue::TestCatalogue()
{
    if (!m_dir.isValid())
        qFatal("no temporary folder");
}

QString TestCatalogue::create(const QString& name, std::initializer_list<std::string> statements)
{
    const QString path = m_dir.filePath(name + QStringLiteral(".ovd"));
    if (!CatalogueBase::create(path))
        qFatal("cannot create a test catalogue");
    run(path, statements);
    return path;
}

// Has to run before Startup::run, since StartedApp gives App the path of this same config.txt.
QString TestCatalogue::writeSettings(const QString& basePath) const
{
    Settings settings(file(QStringLiteral("config.txt")));
    settings.basePath = basePath;
    settings.basesFolder = dir() + QLatin1Char('/');
    if (!settings.write())
        qFatal("cannot write the test settings");
    return settings.filePath();
}

void TestCatalogue::run(const QString& path, std::initializer_list<std::string> statements)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    // The program's background readers (the day's copy, a list reread) may hold the base for a moment.
    db.setBusyTimeout(10000);
    // One transaction: a disk flush per statement would make every fixture slow.
    SQLite::Transaction transaction(db);
    for (const std::string& statement : statements)
        db.exec(statement);
    // When a statement throws, this line is not reached and the transaction's destructor rolls
    // back: the base gets all the statements or none.
    transaction.commit();
}

long long TestCatalogue::count(const QString& path, const std::string& query)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement statement(db, query);
    // Reads the first column of the first row only; -1 stands for a query without rows.
    return statement.executeStep() ? statement.getColumn(0).getInt64() : -1;
}

QByteArray TestCatalogue::bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
