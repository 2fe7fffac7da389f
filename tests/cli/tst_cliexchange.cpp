/*
 * Runs the import and export commands as separate processes against a small catalogue with one
 * book, and compares exit code, messages and the number of books afterwards. Data rows write BASE
 * and FICHIER where the real paths go, because the temporary folder is known only once the test
 * runs. Runs that fail, dry runs and exports must leave the base byte for byte as it was. The last
 * test starts a large import, interrupts it once progress is reported, and requires the same of
 * the base.
 */
#include "support/CliRun.h"
#include "support/TestCatalogue.h"

#include <QProcess>
#include <QtTest>
#include <csignal>

using namespace Qt::StringLiterals;


// The import and export commands: the same work as the windows, told in one line on failure.
class TestCliExchange : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void commands_data();
    void commands();
    void interruptedImportLeavesTheBase();
};

void TestCliExchange::commands_data()
{
    QTest::addColumn<QStringList>("arguments"); // BASE and FICHIER stand for the test's base and file
    QTest::addColumn<QByteArray>("file");       // written at FICHIER before the run; empty: none
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<int>("books"); // in the base afterwards

    // The first ISBN has a wrong check digit on purpose: its first nine digits, weighted 10 down
    // to 2, add up to 166, which is 1 modulo 11 and calls for X, not 1. The second book has none.
    const QByteArray table = "Titre;Auteur;ISBN\nL'Étranger;Albert Camus;2070368221\nBel-Ami;Guy de Maupassant;\n";
    QTest::newRow("import") << QStringList{u"import"_s, u"BASE"_s, u"FICHIER"_s, u"--subcategory"_s, u"1010"_s,
                                           u"--place"_s, u"1"_s}
                            << table << 0
                            << u"Livres ajoutés : 2\nAuteurs créés : 2, réutilisés : 0\nÉditeurs créés : 1, "
                               u"réutilisés : 0\nDoublons ignorés : 0\nLivres sans éditeur (« Éditeur inconnu ») : 2\n"
                               u"ISBN douteux (clé de contrôle fausse), importés tels quels : 1\n  ligne 2 : "
                               u"2070368221\n"_s
                            << QString() << 3;
    // The same table gives a report in the future sense, and the base still has its 1 book.
    QTest::newRow("dry run") << QStringList{u"import"_s, u"BASE"_s, u"FICHIER"_s, u"--subcategory"_s, u"1010"_s,
                                            u"--dry-run"_s}
                             << table << 0 << u"Essai : rien n'a été écrit dans la base.\nLivres à ajouter : 2\nAuteurs"_s
                             << QString() << 1;
    // The title is already in the base under "Auteur inconnu". The file has no author column, so
    // that author is reused, and keeping duplicates brings the count to 2. The option is also
    // written here with an equals sign.
    QTest::newRow("duplicate kept") << QStringList{u"import"_s, u"BASE"_s, u"FICHIER"_s, u"--subcategory=1010"_s,
                                                   u"--duplicates"_s, u"keep"_s}
                                    << QByteArray("Title\nDéjà là\n") << 0 << u"Livres ajoutés : 1\nAuteurs créés : 0, réutilisés : 1"_s << QString()
                                    << 2;
    // Without --duplicates the duplicate is skipped. The empty author field still matches the book
    // by "Auteur inconnu", and since nothing is added, no author counts as reused.
    QTest::newRow("duplicate skipped") << QStringList{u"import"_s, u"BASE"_s, u"FICHIER"_s, u"--subcategory=1010"_s}
                                       << QByteArray("Title,Author\nDéjà là,\n") << 0
                                       << u"Livres ajoutés : 0\nAuteurs créés : 0, réutilisés : 0\nÉditeurs créés : 0, "
                                          u"réutilisés : 0\nDoublons ignorés : 1\n"_s
                                       << QString() << 1;
    // The row "Bon" before the faulty one is valid, yet it is not kept either: one bad row refuses
    // the whole file.
    QTest::newRow("bad row") << QStringList{u"import"_s, u"BASE"_s, u"FICHIER"_s, u"--subcategory"_s, u"1010"_s}
                             << QByteArray("Titre,Auteur\nBon,X\nA,B,C\n") << 1 << QString()
                             << u"ovidal-tesk-cli : Ligne 3 du fichier « livres.csv » : 3 champs au lieu des 2 de la "
                                u"ligne d'en-tête.\n"_s
                             << 1;
    QTest::newRow("unknown sub-category")
        << QStringList{u"import"_s, u"BASE"_s, u"FICHIER"_s, u"--subcategory"_s, u"77"_s} << table << 1 << QString()
        << u"ovidal-tesk-cli : La sous-catégorie 77 n'existe pas dans cette base : rien n'a été importé de « "
           u"livres.csv ».\n"_s
        << 1;
    // The authors field is split at the ampersand, so one book creates two authors, A and B.
    QTest::newRow("format forced") << QStringList{u"import"_s, u"BASE"_s, u"FICHIER"_s, u"--format"_s, u"calibre"_s,
                                                  u"--subcategory"_s, u"1010"_s}
                                   << QByteArray("title,authors,pubdate\nX,A & B,2001-01-01T00:00:00+01:00\n") << 0
                                   << u"Livres ajoutés : 1\nAuteurs créés : 2"_s << QString() << 2;
    // Code 2 is for a command line that cannot be understood; code 1, as in the rows above, is for
    // a request that was understood but failed.
    QTest::newRow("unknown format") << QStringList{u"import"_s, u"BASE"_s, u"FICHIER"_s, u"--format"_s, u"xls"_s}
                                    << table << 2 << QString()
                                    << u"ovidal-tesk-cli : format inconnu « xls » : auto, goodreads, librarything, "
                                       u"calibre ou csv.\n"_s
                                    << 1;
    QTest::newRow("id not a number") << QStringList{u"import"_s, u"BASE"_s, u"FICHIER"_s, u"--place"_s, u"salon"_s}
                                     << table << 2 << QString()
                                     << u"ovidal-tesk-cli : --place attend un numéro, pas « salon ».\n"_s << 1;
    // Empty contents mean that the test does not write the file, so the command finds nothing at
    // that path.
    QTest::newRow("missing file") << QStringList{u"import"_s, u"BASE"_s, u"FICHIER"_s} << QByteArray() << 1 << QString()
                                  << u"ovidal-tesk-cli : Impossible de lire le fichier « livres.csv »"_s << 1;
    QTest::newRow("import help") << QStringList{u"import"_s, u"--help"_s} << QByteArray() << 0
                                 << u"Utilisation : ovidal-tesk-cli import BASE FICHIER [OPTIONS]"_s << QString() << 1;
    QTest::newRow("export") << QStringList{u"export"_s, u"BASE"_s, u"FICHIER"_s} << QByteArray() << 0
                            << u"1 livre(s) exporté(s) dans « FICHIER »."_s << QString() << 1;
    // Here and in the row above, FICHIER is the file to be written, so no contents are prepared
    // for it.
    QTest::newRow("export for a spreadsheet")
        << QStringList{u"export"_s, u"BASE"_s, u"FICHIER"_s, u"--format"_s, u"spreadsheet"_s} << QByteArray() << 0
        << u"1 livre(s) exporté(s)"_s << QString() << 1;
    QTest::newRow("export, unknown format")
        << QStringList{u"export"_s, u"BASE"_s, u"FICHIER"_s, u"--format"_s, u"ods"_s} << QByteArray() << 2 << QString()
        << u"ovidal-tesk-cli : format inconnu « ods » : exchange ou spreadsheet.\n"_s << 1;
    // This name is turned into a path in the temporary folder where nothing was created. The count
    // of 1 concerns the ordinary base, which the command is not given.
    QTest::newRow("export, no base") << QStringList{u"export"_s, u"absente.ovd"_s, u"FICHIER"_s} << QByteArray() << 1
                                     << QString() << u"ovidal-tesk-cli : "_s << 1;
}

void TestCliExchange::commands()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, file);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(int, books);
    TestCatalogue catalogue;
    // The options in the data rows rely on these ids: sub-category 1010 and place 1. The only
    // book, "Déjà là", is the one that the duplicate rows run into.
    const QString base = catalogue.create(u"base"_s, {"INSERT INTO categories VALUES (10, 'ROMANS')",
                                                      "INSERT INTO souscategorie VALUES (1010, 'classiques', 10, 10)",
                                                      "INSERT INTO rangement VALUES (1, 'Salon')",
                                                      "INSERT INTO auteur (id, nom) VALUES (1, 'Auteur inconnu')",
                                                      "INSERT INTO livres (titre, auteur, isbn) VALUES ('Déjà là', 1, '')"});
    const QString path = catalogue.file(u"livres.csv"_s);
    if (!file.isEmpty()) {
        QFile input(path);
        QVERIFY(input.open(QIODevice::WriteOnly));
        input.write(file);
    }
    const QByteArray before = TestCatalogue::bytes(base);
    // Only an argument equal to a placeholder is replaced, so options such as --subcategory=1010
    // pass through unchanged.
    for (QString& argument : arguments) {
        if (argument == u"BASE")
            argument = base;
        else if (argument == u"FICHIER")
            argument = path;
        else if (argument == u"absente.ovd")
            argument = catalogue.file(argument);
    }
    const CliResult result = runCli(arguments);
    QCOMPARE(result.code, code);
    // The real path changes from run to run, so it is turned back into FICHIER before comparing
    // with the data row.
    const QString shownOut = QString(result.out).replace(path, u"FICHIER"_s);
    if (out.endsWith(u'\n'))
        QCOMPARE(shownOut, out);
    else
        QVERIFY2(shownOut.startsWith(out), qPrintable(result.out));
    if (err.endsWith(u'\n'))
        QCOMPARE(result.err, err);
    else
        QVERIFY2(result.err.startsWith(err), qPrintable(result.err));
    // A failure is told in exactly one line. Counting newlines also covers the rows that give just
    // the beginning of the message.
    if (err.isEmpty())
        QCOMPARE(result.err, QString());
    else
        QCOMPARE(result.err.count(u'\n'), 1);
    QCOMPARE(TestCatalogue::count(base, "SELECT count(*) FROM livres"), books);
    // A command that fails or only tries writes nothing.
    if (code != 0 || arguments.contains(u"--dry-run"_s) || arguments.first() == u"export")
        QVERIFY(TestCatalogue::bytes(base) == before);
    if (arguments.first() == u"export" && code == 0) {
        const QByteArray exported = TestCatalogue::bytes(path);
        QVERIFY2(exported.contains("Déjà là"), exported.constData());
        // The spreadsheet format starts with the UTF-8 byte order mark, then a quoted first
        // heading and a semicolon. The exchange format must not start that way, hence a comparison
        // of two booleans that works for both.
        QCOMPARE(exported.startsWith("\xEF\xBB\xBF\"Titre\";"), arguments.contains(u"spreadsheet"_s));
    }
}

// Ctrl-C in the middle of a long import: the transaction is rolled back and the base is byte for byte as before.
void TestCliExchange::interruptedImportLeavesTheBase()
{
    TestCatalogue catalogue;
    const QString base = catalogue.create(u"base"_s, {"INSERT INTO categories VALUES (10, 'ROMANS')",
                                                      "INSERT INTO souscategorie VALUES (1010, 'classiques', 10, 10)",
                                                      "INSERT INTO livres (titre) VALUES ('Déjà là')"});
    const QString path = catalogue.file(u"livres.csv"_s);
    {
        // The inner block closes the file, so its rows are flushed to disk before the program
        // reads them.
        QFile input(path);
        QVERIFY(input.open(QIODevice::WriteOnly));
        QByteArray rows = "Titre,Auteur,ISBN\n";
        // 200000 books share 5000 authors, row 5000 naming "Auteur 0" again. The size keeps the
        // import busy long enough to be interrupted midway.
        for (int row = 0; row < 200000; ++row)
            rows += "Livre " + QByteArray::number(row) + ",Auteur " + QByteArray::number(row % 5000) + ",\n";
        input.write(rows);
    }
    const QByteArray before = TestCatalogue::bytes(base);
    QProcess process;
    // Started through QProcess and not runCli(), because the test needs the process id and the
    // error output while the program is still running.
    process.start(QStringLiteral(OVIDAL_CLI),
                  {u"import"_s, base, path, u"--subcategory"_s, u"1010"_s, u"--progress"_s});
    QVERIFY(process.waitForStarted());
    // Interrupted once the work is under way (a percentage beyond 0 was printed).
    QByteArray err;
    QElapsedTimer waited;
    waited.start();
    // The number must begin with a digit from 1 to 9, so 0 % does not match while 1 % and 10 % do.
    // The output is gathered in err because a percentage may arrive in pieces.
    while (!QRegularExpression(u"[1-9]\\d* %"_s).match(QString::fromUtf8(err)).hasMatch()) {
        // Stops the test if the import ends before it could be interrupted, or if no progress
        // shows within 60 seconds.
        QVERIFY2(process.state() == QProcess::Running && waited.elapsed() < 60000, err.constData());
        // A short wait, so that the state and the time limit are looked at again even when nothing
        // is printed.
        process.waitForReadyRead(100);
        err += process.readAllStandardError();
    }
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    QVERIFY(process.waitForFinished(30000));
    // Picks up what was written after the loop ended, including the final message.
    err += process.readAllStandardError();
    // The program has to catch the signal and exit by itself; if the signal killed it, QProcess
    // would report CrashExit.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY(process.exitCode() != 0);
    // Progress is redrawn on one line with carriage returns, so the text after the last of them is
    // the final message alone.
    const QString message = QString::fromUtf8(err).section(u'\r', -1);
    QCOMPARE(message, u"ovidal-tesk-cli : import interrompu : rien n'a été écrit dans la base.\n"_s);
    // One book is the one inserted at creation: none of the 200000 rows remains.
    QCOMPARE(TestCatalogue::count(base, "SELECT count(*) FROM livres"), 1);
    QVERIFY(TestCatalogue::bytes(base) == before);
}

QTEST_GUILESS_MAIN(TestCliExchange)
#include "tst_cliexchange.moc"
