/*
 * Checks the stats command of the command-line program, run through runCli() on catalogues built
 * from SQL. wholeOutput() compares the complete text with a list put together line by line, so a
 * changed order, header or count fails. refusals() goes through the runs that must fail and checks
 * the exit code, the message and that standard output stays empty. Both fix what could vary: the
 * day and loan period are passed as options, and paths known only at run time replace marks in the
 * expected texts.
 */
#include "support/CliRun.h"
#include "support/TestCatalogue.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Book 1 has a year, a storage place and a loan; book 2 has year 0, storage place 0, which has no
// row, no loan, and a tab in its language. Each pair of opposite lines in the statistics thus
// counts one book. The loan's date is computed by SQLite as seconds since 1970 at midnight UTC.
const std::initializer_list<std::string> fixture = {
    "INSERT INTO categories VALUES (10, 'Romans')",
    "INSERT INTO souscategorie VALUES (1010, 'Policiers', 10, 10)",
    "INSERT INTO rangement VALUES (1, 'Salon')",
    "INSERT INTO auteur (id, nom, prenom) VALUES (1, 'HUGO', 'Victor')",
    "INSERT INTO editeur (id, nomediteur) VALUES (1, 'Hetzel')",
    "INSERT INTO livres (id, titre, auteur, edition, sortie, langue, categorie, souscategorie, rangement) VALUES "
    "(1, 'A', 1, 1, 1862, 'FRANCAIS', 10, 1010, 1), (2, 'B', 1, 1, 0, 'ANGLAIS\tUK', 10, 1010, 0)",
    "INSERT INTO pret (pretref, pretidlivre, pretnom, pretdateA, pretdateB) VALUES "
    "(1, 1, 'Paul', strftime('%s', '2014-02-20'), NULL)",
};

} // namespace

// ovidal-tesk-cli stats: every table of the statistics window as tab-separated lines.
class TestStatsCli : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void wholeOutput();
    void refusals_data();
    void refusals();
};

void TestStatsCli::wholeOutput()
{
    TestCatalogue catalogue;
    const QString path = catalogue.create(u"Stats"_s, fixture);
    const CliResult result = runCli({u"stats"_s, path, u"--au"_s, u"05/03/2014"_s, u"--duree-pret"_s, u"10"_s});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.code, 0);
    QStringList months;
    // Twenty-four months, from 04/2012 to 03/2014, the last being the month given with --au: 9 in
    // 2012, 12 in 2013 and 3 in 2014. The fixture's one loan falls in 02/2014; the other months
    // must still be listed, with 0.
    for (QDate month(2012, 4, 1); month <= QDate(2014, 3, 1); month = month.addMonths(1))
        months << u"prets-par-mois\t"_s + month.toString(u"MM/yyyy"_s) +
                      (month.month() == 2 && month.year() == 2014 ? u"\t1"_s : u"\t0"_s);
    // The first field names the table, and the first line of each table carries its column titles.
    // 1862 falls in the decade 1860-1869, and year 0 counts as unknown.
    const QStringList expected =
        QStringList{
            u"resume\tNombre de\tNombre"_s,
            u"resume\tLivres\t2"_s,
            u"resume\tAuteurs\t1"_s,
            u"resume\tEditeurs\t1"_s,
            u"resume\tPrêts en cours\t1"_s,
            // Started on 20/02, due on 02/03 with 10 days.
            u"resume\tPrêts en retard\t1"_s,
            u"resume\tLivres jamais prêtés\t1"_s,
            u"categories\tCatégorie\tLivres"_s,
            u"categories\tRomans\t2"_s,
            u"sous-categories\tSous-catégorie\tLivres"_s,
            u"sous-categories\tRomans / Policiers\t2"_s,
            u"decennies\tDécennie\tLivres"_s,
            u"decennies\t1860-1869\t1"_s,
            u"decennies\tAnnée inconnue\t1"_s,
            u"langues\tLangue\tLivres"_s,
            // A tab inside a value would make a fourth field.
            u"langues\tANGLAIS UK\t1"_s,
            u"langues\tFRANCAIS\t1"_s,
            u"rangements\tLieu de rangement\tLivres"_s,
            u"rangements\tSalon\t1"_s,
            u"rangements\tSans rangement\t1"_s,
            u"auteurs\tAuteur\tLivres"_s,
            u"auteurs\tHUGO Victor\t2"_s,
            u"editeurs\tEditeur\tLivres"_s,
            u"editeurs\tHetzel\t2"_s,
            u"prets-par-mois\tMois\tPrêts"_s,
        } +
        months +
        QStringList{
            u"livres-pretes\tLivres\tLivres"_s,
            u"livres-pretes\tPrêtés au moins une fois\t1"_s,
            u"livres-pretes\tJamais prêtés\t1"_s,
        };
    // The output ends with a newline, so splitting leaves one empty string at the end; expecting
    // it catches a missing newline as well as an extra one.
    QCOMPARE(result.out.split(u'\n'), expected + QStringList{QString()});
}

// Wrong arguments end with code 2, a base that cannot be opened or read with code 1. The marks
// between @ signs stand for paths that refusals() fills in, since the folder exists only while a
// test runs.
void TestStatsCli::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("err");

    QTest::newRow("missing base") << QStringList{u"stats"_s, u"@DIR@/absent.ovd"_s} << 1
                                  << u"ovidal-tesk-cli : Le fichier @DIR@/absent.ovd est introuvable, la base ne peut "
                                     "pas être ouverte.\n"_s;
    QTest::newRow("bad day") << QStringList{u"stats"_s, u"@BASE@"_s, u"--au"_s, u"31/02/2014"_s} << 2
                             << u"ovidal-tesk-cli : « 31/02/2014 » n'est pas une date JJ/MM/AAAA.\n"_s;
    QTest::newRow("bad period") << QStringList{u"stats"_s, u"@BASE@"_s, u"--duree-pret"_s, u"0"_s} << 2
                                << u"ovidal-tesk-cli : la durée d'un prêt est un nombre de jours de 1 à 3650.\n"_s;
    QTest::newRow("no base") << QStringList{u"stats"_s} << 2
                             << u"ovidal-tesk-cli : arguments attendus : BASE (« ovidal-tesk-cli stats --help » pour "
                                "l'aide).\n"_s;
    // The text has no final newline, which tells refusals() to compare the beginning alone; what
    // follows the parenthesis is left open.
    QTest::newRow("unreadable table") << QStringList{u"stats"_s, u"@BROKEN@"_s} << 1
                                      << u"ovidal-tesk-cli : Les statistiques n'ont pas pu être lues dans la base "
                                         "@BROKEN@ ("_s;
}

void TestStatsCli::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, err);
    TestCatalogue catalogue;
    const QString base = catalogue.create(u"Stats"_s, fixture);
    const QString broken = catalogue.create(u"Broken"_s, {"DROP TABLE editeur"});
    // Takes its text by value because replace() changes the string in place; a text without marks
    // comes back as it was.
    const auto fill = [&](QString text) {
        return text.replace(u"@DIR@"_s, catalogue.dir()).replace(u"@BASE@"_s, base).replace(u"@BROKEN@"_s, broken);
    };
    // QFETCH made a local copy, so filling it in leaves the data row untouched.
    for (QString& argument : arguments)
        argument = fill(argument);
    err = fill(err);
    const CliResult result = runCli(arguments);
    QCOMPARE(result.code, code);
    QCOMPARE(result.out, QString());
    if (err.endsWith(u'\n'))
        QCOMPARE(result.err, err);
    else
        QVERIFY2(result.err.startsWith(err), qPrintable(result.err));
}

QTEST_GUILESS_MAIN(TestStatsCli)
#include "tst_statscli.moc"
