/*
 * Checks the reading of delimited book lists from the bottom up: bytes to text, text to records,
 * names to their two parts, then whole files through ImportFile. The tests of the lower steps use
 * short literals, so a failure points at one rule. The last test opens real files and compares the
 * recognised format, encoding and separator, then each row flattened to a string by describe().
 * The expected strings there depend on the field order of that function.
 */
#include "exchange/BookRow.h"
#include "exchange/Csv.h"
#include "exchange/Importer.h"

#include <QtTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(ImportFormat)

namespace {

// Gives the path only; ImportFile opens the file itself.
QString fixture(const QString& name)
{
    return QStringLiteral(OVIDAL_TEST_DATA "/exchange/") + name;
}

// Flattens a row into 15 fields in a fixed order, the one the expected rows of fixtures_data() are
// written in; changing it means changing them all. An empty text leaves nothing between its bars,
// while a year that is not known shows as 0.
QString describe(const BookRow& r)
{
    return QStringList{r.title,       r.author.name,  r.author.firstName, r.coAuthor.name, r.coAuthor.firstName,
                       r.publisher,   QString::number(r.year), r.isbn,    r.language,      r.summary,
                       r.notes,       r.type,         r.category,         r.subCategory,   r.storage}
        .join(u" | "_s);
}

} // namespace

// Reading delimited files: encodings, separators, quoting, and each known format's header and columns.
class TestCsvRead : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decode_data();
    void decode();
    void records_data();
    void records();
    void recordErrors_data();
    void recordErrors();
    void splitName_data();
    void splitName();
    void fixtures_data();
    void fixtures();
};

void TestCsvRead::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoding");

    // UTF-8 is tried before Windows-1252: the two bytes C3 A9 form one valid sequence and become
    // "é", not two letters.
    QTest::newRow("utf-8") << QByteArray("Z\xC3\xA9lie") << u"Zélie"_s << u"UTF-8"_s;
    QTest::newRow("utf-8 with bom") << QByteArray("\xEF\xBB\xBFZ\xC3\xA9lie") << u"Zélie"_s << u"UTF-8 avec BOM"_s;
    // E9 followed by "l" is not valid UTF-8, so the text is taken as Windows-1252. The literal is
    // cut before the last "a" because that letter is a hexadecimal digit and would be read as part
    // of the \xE7 escape.
    QTest::newRow("windows-1252 letters") << QByteArray("Z\xE9lie \xC0 \xE7" "a") << u"Zélie À ça"_s << u"Windows-1252"_s;
    // Bytes 80 to 9F are where Windows-1252 differs from Latin-1, which has control characters
    // there instead of the euro sign, œ and the curly quote.
    QTest::newRow("windows-1252 high range") << QByteArray("\x80 \x9C\x92\x85") << u"€ œ’…"_s << u"Windows-1252"_s;
    // The length is given because the bytes include zeros, at which a plain C string would end.
    // The mark FF FE announces little-endian order.
    QTest::newRow("utf-16 with bom") << QByteArray("\xFF\xFEZ\x00\xE9\x00", 6) << u"Zé"_s << u"UTF-16"_s;
    QTest::newRow("ascii") << QByteArray("Titre") << u"Titre"_s << u"UTF-8"_s;
}

void TestCsvRead::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, encoding);
    const Csv::Decoded decoded = Csv::decode(bytes);
    QCOMPARE(decoded.text, text);
    QCOMPARE(decoded.encoding, encoding);
}

void TestCsvRead::records_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    // Records as fields joined by "|", each followed by "@" and the line where it began.
    QTest::addColumn<QStringList>("records");

    QTest::newRow("commas, LF") << u"a,b\nc,d\n"_s << u","_s << QStringList{u"a|b@1"_s, u"c|d@2"_s};
    QTest::newRow("semicolons, CR LF, no final break") << u"a;b\r\nc;d"_s << u";"_s << QStringList{u"a|b@1"_s, u"c|d@2"_s};
    // Each line holds a comma as well, but the tabs are more numerous, two against one; the commas
    // then remain part of the fields.
    QTest::newRow("tabs, commas inside") << u"a,1\tb\tx\nc\td,2\ty\n"_s << u"\t"_s
                                        << QStringList{u"a,1|b|x@1"_s, u"c|d,2|y@2"_s};
    QTest::newRow("separator and doubled quotes inside quotes")
        << u"\"x, \"\"y\"\"\",z\n"_s << u","_s << QStringList{u"x, \"y\"|z@1"_s};
    QTest::newRow("line breaks inside quotes keep the line count")
        << u"\"a\nb\",\"c\r\nd\"\ne,f\n"_s << u","_s << QStringList{u"a\nb|c\r\nd@1"_s, u"e|f@4"_s};
    QTest::newRow("empty fields") << u",,\n"_s << u","_s << QStringList{u"||@1"_s};
    QTest::newRow("blank lines skipped") << u"a\n\n\r\nb\n"_s << u","_s << QStringList{u"a@1"_s, u"b@4"_s};
    QTest::newRow("old Mac line ends") << u"a\rb\r"_s << u","_s << QStringList{u"a@1"_s, u"b@2"_s};
    QTest::newRow("text after a closing quote is kept") << u"\"a\"b,c\n"_s << u","_s << QStringList{u"ab|c@1"_s};
    QTest::newRow("a quote inside an unquoted field is kept") << u"5\" disk,c\n"_s << u","_s
                                                              << QStringList{u"5\" disk|c@1"_s};
}

void TestCsvRead::records()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QStringList, records);
    QCOMPARE(Csv::detectSeparator(text), separator.at(0));
    Csv::Parser parser(text, separator.at(0));
    QStringList fields, read;
    // Declared outside the loop because the value that ends it is checked afterwards: End and
    // Error both stop the reading, and only End is right here.
    Csv::Parser::Status status;
    while ((status = parser.next(fields)) == Csv::Parser::Status::Record)
        read << fields.join(u'|') + u'@' + QString::number(parser.line());
    QCOMPARE(status, Csv::Parser::Status::End);
    QCOMPARE(read, records);
}

void TestCsvRead::recordErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("error");

    QTest::newRow("quote never closed") << u"a,b\nc,\"d\ne\n"_s << 2 << u"guillemet jamais fermé"_s;
    QTest::newRow("NUL byte") << u"a,b\nc,d\ne,f"_s.replace(u'f', QChar(0)) << 3 << u"caractère nul"_s;
    QTest::newRow("NUL inside quotes") << u"a,\"b\n"_s + QChar(0) + u"\""_s << 2 << u"caractère nul"_s;
    // One character over the limit is the shortest length refused. The quoted form below has its
    // own row, as the limit must hold in both kinds of field.
    QTest::newRow("field over the limit") << u"a\n"_s + QString(Csv::maxFieldLength + 1, u'x') << 2
                                          << u"un champ dépasse 1 000 000 caractères"_s;
    QTest::newRow("quoted field over the limit") << u"\""_s + QString(Csv::maxFieldLength + 1, u'x') + u"\""_s << 1
                                                 << u"un champ dépasse 1 000 000 caractères"_s;
}

void TestCsvRead::recordErrors()
{
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(QString, error);
    Csv::Parser parser(text, u',');
    QStringList fields;
    Csv::Parser::Status status;
    // Records before the faulty one are read and thrown away; the loop ends on the first other
    // status, so it also stops if the error never comes.
    while ((status = parser.next(fields)) == Csv::Parser::Status::Record) {
    }
    QCOMPARE(status, Csv::Parser::Status::Error);
    QCOMPARE(parser.error(), error);
    QCOMPARE(parser.line(), line);
}

// With a comma, what precedes it is the family name. Without one, the last word is, and all the
// others form the first name, so "Guy de Maupassant" gives "Maupassant" and "Guy de". Outer blanks
// go and inner runs shrink to one.
void TestCsvRead::splitName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("firstName");

    QTest::newRow("last, first") << u"Camus, Albert"_s << u"Camus"_s << u"Albert"_s;
    QTest::newRow("first last") << u"Albert Camus"_s << u"Camus"_s << u"Albert"_s;
    QTest::newRow("particle stays with the first name") << u"Guy de Maupassant"_s << u"Maupassant"_s << u"Guy de"_s;
    QTest::newRow("particle kept after a comma") << u"La Fontaine, Jean de"_s << u"La Fontaine"_s << u"Jean de"_s;
    QTest::newRow("single word is the family name") << u"Voltaire"_s << u"Voltaire"_s << QString();
    QTest::newRow("blanks") << u"  Simone   de  Beauvoir "_s << u"Beauvoir"_s << u"Simone de"_s;
    QTest::newRow("empty") << u" "_s << QString() << QString();
}

void TestCsvRead::splitName()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, firstName);
    const PersonName person = BookRows::splitName(text);
    QCOMPARE(person.name, name);
    QCOMPARE(person.firstName, firstName);
}

void TestCsvRead::fixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<ImportFormat>("format");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("separator");
    // Every row as it will be stored: title | name | first name | co-author name | first name | publisher | year |
    // isbn | language | summary | notes | type | category | sub-category | storage
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("Goodreads") << u"goodreads.csv"_s << ImportFormat::Goodreads << u"UTF-8"_s << u","_s
                               << QStringList{
                                      u"L'Étranger | Camus | Albert |  |  | Gallimard | 1972 | 9782070368228 |  |  | "
                                      u"Relu\nen <b>été</b>, \"culte\" | Poche |  |  | "_s,
                                      u"Les Misérables, tome 1 | Hugo | Victor | Rosa | Guy |  | 1862 |  |  |  | "
                                      u"Note privée | Mass Market Paperback |  |  | "_s};
    QTest::newRow("LibraryThing, Windows-1252")
        << u"librarything.tsv"_s << ImportFormat::LibraryThing << u"Windows-1252"_s << u"\t"_s
        << QStringList{u"Germinal | Zola | Émile | Mitterand | Henri | Le Livre de Poche | 1885 | 2253004227 | French |  "
                       u"| Édition annotée | Paperback Book |  |  | "_s,
                       u"Candide | Voltaire |  |  |  | Flammarion | 1759 | 2080709999 | French |  |  | Paperback "
                       u"Book |  |  | "_s};
    // The second row has neither publisher, year nor ISBN: the texts stay empty and the year is 0.
    // Its title in Cyrillic would be lost by any reading other than UTF-8.
    QTest::newRow("Calibre, byte-order mark")
        << u"calibre.csv"_s << ImportFormat::Calibre << u"UTF-8 avec BOM"_s << u","_s
        << QStringList{u"Les Trois Mousquetaires | Dumas | Alexandre | Maquet | Auguste | Le Livre de Poche | 1844 | "
                       u"9782253008880 | fra | <p>Trois mousquetaires,\nun <i>cadet</i>.</p> |  |  |  |  | "_s,
                       u"Война и мир | Tolstoï | Léon |  |  |  | 0 |  | rus |  |  |  |  |  | "_s};
    // The semicolon in the first title and the CR LF in its summary come through unchanged, and
    // the hyphens of the ISBN are kept.
    QTest::newRow("French table, semicolons, Windows-1252")
        << u"table_fr.csv"_s << ImportFormat::Table << u"Windows-1252"_s << u";"_s
        << QStringList{u"Le Rouge et le Noir; chronique | Stendhal |  |  |  | Garnier | 1830 | 978-2-07-036822-9 | "
                       u"français | Julien Sorel,\r\nambitieux « jeune homme » |  | roman |  |  | "_s,
                       u"Bel-Ami | Maupassant | Guy de |  |  |  | 1885 |  | français |  | dit \"le beau\" |  |  |  | "_s};
    QTest::newRow("English table, markup kept")
        << u"table_en.csv"_s << ImportFormat::Table << u"UTF-8"_s << u","_s
        << QStringList{u"Moby-Dick | Melville | Herman |  |  | Harper | 1851 | 0306406152 | English | A whale, <br/> a "
                       u"captain |  |  |  |  | "_s};
}

void TestCsvRead::fixtures()
{
    QFETCH(QString, file);
    QFETCH(ImportFormat, format);
    QFETCH(QString, encoding);
    QFETCH(QString, separator);
    QFETCH(QStringList, rows);
    QString error;
    // No format is passed, so the one compared below is what open() recognised by itself.
    const std::optional<ImportFile> opened = ImportFile::open(fixture(file), std::nullopt, error);
    QVERIFY2(opened, qPrintable(error));
    QCOMPARE(opened->format(), format);
    QCOMPARE(opened->encoding(), encoding);
    QCOMPARE(QString(opened->separator()), separator);
    QStringList read;
    // Ten is more than any of these files holds, two rows at most, so a surplus row would show in
    // the comparison.
    for (const BookRow& row : opened->preview(10, error))
        read << describe(row);
    // Compared before the rows, so that a failure while reading shows its own message rather than
    // a difference between lists.
    QCOMPARE(error, QString());
    QCOMPARE(read, rows);
}

QTEST_GUILESS_MAIN(TestCsvRead)
#include "tst_csvread.moc"
