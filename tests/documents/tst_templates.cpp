/*
 * Checks the making of printed documents: the built-in templates, the filling of placeholders from
 * rows, the rewriting of the result for display, and the reading, writing and placing of the
 * files. Qt Test calls a slot ending in _data first, then its namesake once per row of that table;
 * QFETCH looks a column up by name, so names and types must agree in both. The stages of a
 * document are tested apart, with only the office export going through splitting and filling
 * together. Reference files are read from the test data folder, and the two folder tests depend on
 * the test mode that initTestCase() sets.
 */
#include "documents/DefaultTemplates.h"
#include "documents/DocumentFiles.h"
#include "documents/DocumentFolder.h"
#include "documents/DocumentView.h"
#include "documents/TemplateFill.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using Rows = std::vector<QList<QByteArray>>;
// Makes the type known to Qt's meta-type system, through which the values of test data columns
// pass. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Rows)
Q_DECLARE_METATYPE(DataSet)
Q_DECLARE_METATYPE(DocumentKind)

namespace {

// Returns the raw bytes of a reference file, with no text conversion, so comparisons also cover
// line ends and encoding. A missing file aborts the whole program through qFatal: an empty result
// would look like a wrong template instead.
QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(OVIDAL_TEST_DATA "/templates/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

QByteArray pageBreak()
{
    return TemplateFill::pageBreak.toByteArray();
}

// The order matters: the value at position i of a row belongs to the column at position i here, so
// in {"A", "x"} "x" is auteur_nom. A placeholder for a column absent from this list stays in the
// text.
const QList<QByteArray> bookColumns = {"livres_titre", "auteur_nom", "auteur_prenom"};

} // namespace

class TestTemplates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before the other tests. In test mode QStandardPaths answers with separate locations, so
    // the folder tests create nothing in the real per-user folder. It must be set before any
    // location is asked for, as the expected paths are computed from the same call.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void defaultTemplates_data();
    void defaultTemplates();
    void noCardForCategories();
    void fill_data();
    void fill();
    void officeExportFilled();
    void viewDocument_data();
    void viewDocument();
    void splitLines_data();
    void splitLines();
    void firstLineCheck_data();
    void firstLineCheck();
    void writeFailureNamesFile();
    void folderChoice();
    void installedProgramFolder_data();
    void installedProgramFolder();
};

void TestTemplates::defaultTemplates_data()
{
    QTest::addColumn<DataSet>("set");
    QTest::addColumn<DocumentKind>("kind");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("expected");

    QTest::newRow("books list") << DataSet::Books << DocumentKind::List << "defautliste.html"
                                << "books-list.html";
    QTest::newRow("books card") << DataSet::Books << DocumentKind::Card << "defautfiche.html"
                                << "books-card.html";
    QTest::newRow("authors list") << DataSet::Authors << DocumentKind::List << "defautlisteauteur.html"
                                  << "authors-list.html";
    QTest::newRow("authors card") << DataSet::Authors << DocumentKind::Card << "defautficheauteur.html"
                                  << "authors-card.html";
    // Written under the authors' list file name.
    QTest::newRow("publishers list") << DataSet::Publishers << DocumentKind::List << "defautlisteauteur.html"
                                     << "publishers-list.html";
    QTest::newRow("publishers card") << DataSet::Publishers << DocumentKind::Card << "defautficheediteur.html"
                                     << "publishers-card.html";
    QTest::newRow("categories list") << DataSet::Categories << DocumentKind::List << "defautlistecategorie.html"
                                     << "categories-list.html";
}

void TestTemplates::defaultTemplates()
{
    QFETCH(DataSet, set);
    QFETCH(DocumentKind, kind);
    QFETCH(QString, fileName);
    QFETCH(QString, expected);

    // The result is optional because a pair of data set and kind may have no template; it is
    // checked before t is dereferenced below.
    const std::optional<DefaultTemplates::Template> t = DefaultTemplates::forPrint(set, kind);
    QVERIFY(t);
    QCOMPARE(t->fileName, fileName);
    QCOMPARE(t->content, fixture(expected));
    // One line: no line break at all, in the pieces' order.
    QVERIFY(!t->content.contains('\n') && !t->content.contains('\r'));
    QVERIFY(t->content.startsWith("<?xml version='1.0' encoding='UTF-8'?><!DOCTYPE html  PUBLIC "));
    QVERIFY(t->content.endsWith("</body></html>"));
    // Only the order of the two fragments is checked here. indexOf() gives -1 for a missing
    // fragment, and the condition below then fails for either of them: style must be above 0 and
    // odf above style.
    const qsizetype style = t->content.indexOf("<style type='text/css'>\t@page {  }\ttable {");
    const qsizetype odf = t->content.indexOf(
        "\t<!-- ODF styles With no properties representable As CSS -->\t{ }\t</style></head><body dir='ltr' "
        "style='max-width:21.001cm;margin-top:2cm; margin-bottom:2cm; margin-left:2cm; margin-right:2cm; '>");
    QVERIFY(style > 0 && odf > style);
    // Every placeholder names a column of the template's data set.
    const QStringList columns = DataSets::columns(set);
    // The same form as the placeholders of the templates: lower-case letters and underscores
    // between two number signs. A match consumes its closing sign, so that sign cannot also open
    // the next placeholder.
    static const QRegularExpression placeholder(QStringLiteral("#([a-z_]+)#"));
    int found = 0;
    for (const QRegularExpressionMatch& match : placeholder.globalMatch(QString::fromUtf8(t->content))) {
        QVERIFY2(columns.contains(match.captured(1)), qPrintable(match.captured(1)));
        ++found;
    }
    // Without this count the loop would pass on a template with no placeholder at all.
    QVERIFY(found > 0);
}

void TestTemplates::noCardForCategories()
{
    // The categories have a list template only; the absence is told by an empty optional, not by
    // an empty template.
    QVERIFY(!DefaultTemplates::forPrint(DataSet::Categories, DocumentKind::Card));
}

void TestTemplates::fill_data()
{
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<DocumentKind>("kind");
    QTest::addColumn<QByteArray>("expected");

    const QList<QByteArray> card = {"<p>#livres_titre#</p>", "<p>#auteur_nom#</p>"};
    // Spelled out rather than taken from TemplateFill, so that a change of the constant makes
    // these rows fail. The div is left open here; closing it is the work of the display step
    // tested in viewDocument().
    const QByteArray pageBreak = "<div style='page-Break-before:always;'>";

    QTest::newRow("no tick") << card << Rows{} << DocumentKind::Card << QByteArray();
    // The break follows the last card too, so n cards give n breaks; viewDocument() counts cards
    // on that basis.
    QTest::newRow("three cards, a break after each")
        << card << Rows{{"A", "x"}, {"B", "y"}, {"C", "z"}} << DocumentKind::Card
        << "<p>A</p><p>x</p>" + pageBreak + "<p>B</p><p>y</p>" + pageBreak + "<p>C</p><p>z</p>" + pageBreak;
    QTest::newRow("list: copies follow each other")
        << card << Rows{{"A", "x"}, {"B", "y"}} << DocumentKind::List << QByteArray("<p>A</p><p>x</p><p>B</p><p>y</p>");
    // The five characters & < > " and ' are replaced by entities, since a value may land inside an
    // attribute as well as in text. The quotes around the placeholder belong to the template and
    // stay as they are.
    QTest::newRow("markup characters escaped")
        << QList<QByteArray>{"<p title='#auteur_nom#'>#livres_titre#</p>"} << Rows{{"Tom & Jerry <1re éd.>", "l'\"x\""}}
        << DocumentKind::List << QByteArray("<p title='l&#39;&quot;x&quot;'>Tom &amp; Jerry &lt;1re éd.&gt;</p>");
    // CR LF counts as one break and gives a single <br/>, while a lone CR or LF gives one each.
    QTest::newRow("line breaks") << QList<QByteArray>{"#livres_titre#"} << Rows{{"un\ndeux\r\ntrois\rquatre"}}
                                 << DocumentKind::List << QByteArray("un<br/>deux<br/>trois<br/>quatre");
    // Filling is a single pass: the title's value "#auteur_nom#" is put out as it is and not
    // looked up again. Replacing column after column over the whole text would turn it into the
    // author's value.
    QTest::newRow("value holding a placeholder prints as typed")
        << QList<QByteArray>{"#livres_titre#|#auteur_nom#|#auteur_prenom#"}
        << Rows{{"#auteur_nom#", "#livres_titre#", "P"}} << DocumentKind::List
        << QByteArray("#auteur_nom#|#livres_titre#|P");
    // Names are compared exactly, case included, so #Auteur_nom# stays, as does the last name,
    // which has no closing sign.
    QTest::newRow("other data set's placeholder kept")
        << QList<QByteArray>{"#editeur_nom# #auteur_nom# #Auteur_nom# #auteur_nom"} << Rows{{"T", "Hugo", "V"}}
        << DocumentKind::List << QByteArray("#editeur_nom# Hugo #Auteur_nom# #auteur_nom");
    // A sign that opens no known placeholder is ordinary text, and the search resumes at the next
    // sign. In "#1#livres_titre#" the first sign and the 1 are kept, and the second sign opens the
    // title's placeholder. An empty name, "##", is kept too.
    QTest::newRow("sign before a placeholder") << QList<QByteArray>{"#1#livres_titre##auteur_nom#", "##"}
                                               << Rows{{"T", "H", "V"}} << DocumentKind::List << QByteArray("#1TH##");
    // Placeholders are looked for line by line, before the lines are joined. The joined text
    // therefore shows a whole #livres_titre# that was never filled.
    QTest::newRow("lines joined without terminators, placeholder split over two lines kept")
        << QList<QByteArray>{"<p>#livres_", "titre#</p>", "#livres_titre#"} << Rows{{"T", "H", "V"}}
        << DocumentKind::List << QByteArray("<p>#livres_titre#</p>T");
    // The row has no value for auteur_nom, a known column: the placeholder becomes empty text,
    // unlike that of an unknown column.
    QTest::newRow("row with fewer values")
        << card << Rows{{"A"}} << DocumentKind::List << QByteArray("<p>A</p><p></p>");
}

void TestTemplates::fill()
{
    QFETCH(QList<QByteArray>, lines);
    QFETCH(Rows, rows);
    QFETCH(DocumentKind, kind);
    QFETCH(QByteArray, expected);
    QCOMPARE(TemplateFill::document(lines, bookColumns, rows, kind), expected);
}

// Takes a real export through splitting and filling. It covers what the short rows above do not: a
// title inside an id attribute, once right after other text (a__), and a placeholder outside
// bookColumns, #livres_notes#, which survives. The single row is a card, so one break ends the
// document.
void TestTemplates::officeExportFilled()
{
    const QList<QByteArray> lines = TemplateFill::splitLines(fixture(QStringLiteral("office-export.xhtml")));
    const QByteArray document =
        TemplateFill::document(lines, bookColumns, Rows{{"Tom & Jerry", "Hugo", "Victor"}}, DocumentKind::Card);
    QVERIFY(document.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE html"));
    QVERIFY(!document.contains('\n'));
    QVERIFY(document.contains("<h1 class=\"P1\" id=\"Tom &amp; Jerry\"><a id=\"a__Tom &amp; Jerry\"></a>Tom &amp; "
                              "Jerry</h1><p>par Victor Hugo</p><p>Notes: #livres_notes#</p></body></html>"
                              "<div style='page-Break-before:always;'>"));
}

void TestTemplates::viewDocument_data()
{
    QTest::addColumn<QByteArray>("generated");
    QTest::addColumn<QByteArray>("shown");
    // The text of each copy after the first, from where it starts to where the next starts or the body ends.
    QTest::addColumn<QByteArrayList>("laterCopies");
    const QByteArray copy1 =
        "<?xml version='1.0'?><html><head><style>p{}</style></head><body dir='ltr'><p>A</p></body></html>";
    const QByteArray copy2 =
        "<?xml version='1.0'?><html><head><style>p{}</style></head><body dir='ltr'><p>B</p></body></html>";
    const QByteArray copy3 =
        "<?xml version='1.0'?><html><head><style>p{}</style></head><body dir='ltr'><p>C</p></body></html>";
    const QByteArray pageBreak = "<div style='page-Break-before:always;'>";
    // Only the first copy keeps its head and only one closing pair remains, at the very end. Each
    // break's div is closed after the card it precedes; the last break precedes none, so its div
    // closes at once and counts as part of the last copy.
    QTest::newRow("cards: one head, each break wraps its card")
        << copy1 + pageBreak + copy2 + pageBreak + copy3 + pageBreak
        << "<?xml version='1.0'?><html><head><style>p{}</style></head><body dir='ltr'><p>A</p>" + pageBreak +
               "<p>B</p></div>" + pageBreak + "<p>C</p></div>" + pageBreak + "</div></body></html>"
        << QByteArrayList{pageBreak + "<p>B</p></div>", pageBreak + "<p>C</p></div>" + pageBreak + "</div>"};
    QTest::newRow("list: bodies follow each other")
        << copy1 + copy2 + copy3
        << QByteArray("<?xml version='1.0'?><html><head><style>p{}</style></head><body dir='ltr'><p>A</p><p>B</p>"
                      "<p>C</p></body></html>")
        << QByteArrayList{"<p>B</p>", "<p>C</p>"};
    // With no body tags to cut at, the breaks alone separate the copies, and no closing tags are
    // added at the end.
    QTest::newRow("fragments without body")
        << "<p>A</p>" + pageBreak + "<p>B</p>" + pageBreak << "<p>A</p>" + pageBreak + "<p>B</p></div>" + pageBreak +
                                                                  "</div>"
        << QByteArrayList{pageBreak + "<p>B</p></div>" + pageBreak + "</div>"};
    QTest::newRow("one copy unchanged") << copy1 << copy1 << QByteArrayList();
    QTest::newRow("empty") << QByteArray() << QByteArray() << QByteArrayList();
    // An office suite's export writes a rule whose selector ends in a dot; the text engine would drop the whole
    // sheet for it. The rule goes, the comment before it and every other rule stay.
    const QByteArray sheet = "<html><head><style type='text/css'>\t@page {  }\tli { margin:0;}\t<!-- 'li "
                             "span.odfLiEnd' - IE 7 issue-->\tli span. { clear: both; }\t.P1 { font-size:18pt; }"
                             "\tp#x { }\tspan.x, p. { }\t{ }</style></head><body><p class='P1'>A</p></body></html>";
    // A rule goes as a whole when one of its selectors ends in a dot: "span.x, p." is dropped
    // although span.x is readable. The tab before a dropped rule stays, hence the double tabs in
    // the result. An id selector and the empty "{ }" rule are kept.
    QTest::newRow("unreadable selectors left out")
        << sheet
        << QByteArray("<html><head><style type='text/css'>\t@page {  }\tli { margin:0;}\t<!-- 'li span.odfLiEnd' - "
                      "IE 7 issue-->\t\t.P1 { font-size:18pt; }\tp#x { }\t\t{ }</style></head><body><p "
                      "class='P1'>A</p></body></html>")
        << QByteArrayList();
    // The text engine reads neither centimetres nor a cell's width from its style: pixels, and a width attribute.
    // Text is left as it is, "12cm" included.
    QTest::newRow("lengths in pixels, cells' widths as attributes")
        << QByteArray("<html><head><style>\t.A1 { padding:0.097cm; }\t.T { width:17cm; }</style></head><body "
                      "style='margin-top:2mm;'><table class='T'><tr><td style='text-align:left;width:4.251cm; ' "
                      "class='A1'><p>12cm de haut</p></td><td width='50' style=\"width:1cm\">B</td></tr></table>"
                      "</body></html>")
        << QByteArray("<html><head><style>\t.A1 { padding:3.67px; }\t.T { width:642.52px; }</style></head><body "
                      "style='margin-top:7.56px;'><table class='T'><tr><td width='161' style='text-align:left;"
                      "width:160.67px; ' class='A1'><p>12cm de haut</p></td><td width='50' style=\"width:37.80px\">B"
                      "</td></tr></table></body></html>")
        << QByteArrayList();
}

void TestTemplates::viewDocument()
{
    QFETCH(QByteArray, generated);
    QFETCH(QByteArray, shown);
    QFETCH(QByteArrayList, laterCopies);
    const DocumentView::Text text = DocumentView::forDisplay(generated);
    QCOMPARE(text.html, shown);
    QByteArrayList copies;
    // The closing tags, 14 characters long, belong to the document and not to its last copy, so
    // the last slice stops before them.
    const qsizetype end = text.html.endsWith("</body></html>") ? text.html.size() - 14 : text.html.size();
    // copyStarts holds offsets into the rewritten html, not into the generated text, and leaves
    // out the first copy. A copy runs to the next start, or to end for the last one, so a wrong
    // offset shows as wrong text in the comparison.
    for (qsizetype i = 0; i < text.copyStarts.size(); ++i) {
        const qsizetype next = i + 1 < text.copyStarts.size() ? text.copyStarts[i + 1] : end;
        copies << text.html.sliced(text.copyStarts[i], next - text.copyStarts[i]);
    }
    QCOMPARE(copies, laterCopies);
    // Cards are counted by the breaks in the generated text: 3 for the three cards, 0 for a list
    // however many copies it holds.
    QCOMPARE(text.cards, generated.count(pageBreak()));
}

// A terminator ends a line rather than starting another: "a\nb\n" is two lines, "\n\na" three, and
// an empty file none. The CR is dropped only directly before an LF.
void TestTemplates::splitLines_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::newRow("empty") << QByteArray() << QList<QByteArray>{};
    QTest::newRow("one line") << QByteArray("a") << QList<QByteArray>{"a"};
    QTest::newRow("final terminator") << QByteArray("a\nb\n") << QList<QByteArray>{"a", "b"};
    QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << QList<QByteArray>{"a", "b"};
    QTest::newRow("empty lines kept") << QByteArray("\n\na") << QList<QByteArray>{"", "", "a"};
    QTest::newRow("lone cr kept") << QByteArray("a\rb") << QList<QByteArray>{"a\rb"};
}

void TestTemplates::splitLines()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<QByteArray>, lines);
    QCOMPARE(TemplateFill::splitLines(file), lines);
}

// A template is accepted only if its XML declaration is on the first line. A path that cannot be
// read as a file, be it missing or a folder, gives plain false, with no message.
void TestTemplates::firstLineCheck_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("accepted");
    const QString data = QStringLiteral(OVIDAL_TEST_DATA "/templates/");
    QTest::newRow("office export") << data + "office-export.xhtml" << true;
    QTest::newRow("default template, one line") << data + "books-card.html" << true;
    QTest::newRow("declaration on line 2") << data + "declaration-second-line.xhtml" << false;
    QTest::newRow("plain html export") << data + "html-export.html" << false;
    QTest::newRow("missing file") << data + "missing.xhtml" << false;
    QTest::newRow("folder") << data << false;
}

void TestTemplates::firstLineCheck()
{
    QFETCH(QString, path);
    QFETCH(bool, accepted);
    QCOMPARE(DocumentFiles::isXmlTemplate(path), accepted);
}

void TestTemplates::writeFailureNamesFile()
{
    QTemporaryDir dir;
    // The folder "absent" is never created, so the write must fail: write() does not make missing
    // folders.
    const QString path = dir.filePath(QStringLiteral("absent/impprov.html"));
    // write() returns the message of a failure and an empty optional on success, which is why the
    // successful call below is tested with a negation. readLines() always returns an object, whose
    // error is empty on success.
    const std::optional<QString> error = DocumentFiles::write(path, "x");
    QVERIFY(error);
    QVERIFY2(error->startsWith(QStringLiteral("Le fichier %1 n'a pas pu être écrit: ").arg(path)), qPrintable(*error));
    QVERIFY(!DocumentFiles::readLines(path).error.isEmpty());

    const QString good = dir.filePath(QStringLiteral("impprov.html"));
    QVERIFY(!DocumentFiles::write(good, "a\nb"));
    const DocumentFiles::Lines lines = DocumentFiles::readLines(good);
    QVERIFY(lines.error.isEmpty());
    QCOMPARE(lines.lines, (QList<QByteArray>{"a", "b"}));
}

void TestTemplates::folderChoice()
{
    const QString perUser = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QTemporaryDir dir;
    QCOMPARE(DocumentFolder::choose(dir.path()), dir.path());
    // No file is left behind by the check.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());

    // A program folder that cannot hold files: a path under a file, and a folder without write permission.
    QFile file(dir.filePath(QStringLiteral("file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // A regular file stands where a folder is needed, so "file/bin" can neither exist nor be
    // created, whatever the user's rights.
    QCOMPARE(DocumentFolder::choose(file.fileName() + QStringLiteral("/bin")), perUser);
    // Choosing the per-user folder must also leave it existing, so that a document can be written
    // there straight away.
    QVERIFY(QFileInfo(perUser).isDir());

    const QString locked = dir.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(locked));
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    // Root may write in a folder whatever its permission bits, so the locked folder would count as
    // writable and the comparison would fail.
    if (geteuid() != 0)
        QCOMPARE(DocumentFolder::choose(locked), perUser);
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestTemplates::installedProgramFolder_data()
{
    QTest::addColumn<QString>("menuEntry");
    QTest::addColumn<bool>("entryIsFile");
    QTest::addColumn<bool>("perUser");
    const QString ours = QStringLiteral(OVIDAL_APP_ID ".desktop");
    // The program counts as installed when its folder has a sibling share/applications holding a
    // file with the program's own entry name. The other two rows vary one condition each, the name
    // and then the kind of entry, and keep the program's folder.
    QTest::newRow("installed: the prefix holds the menu entry") << ours << true << true;
    QTest::newRow("another program's entry beside it") << QStringLiteral("other.desktop") << true << false;
    QTest::newRow("a folder named like the entry") << ours << false << false;
}

// An installed program writes its documents in the per-user folder even where its own folder is writable (as
// root, or in a prefix of the user's own), and the choice leaves nothing beside it.
void TestTemplates::installedProgramFolder()
{
    QFETCH(QString, menuEntry);
    QFETCH(bool, entryIsFile);
    QFETCH(bool, perUser);
    QTemporaryDir prefix;
    QDir dir(prefix.path());
    QVERIFY(dir.mkpath(QStringLiteral("bin")) && dir.mkpath(QStringLiteral("share/applications")));
    const QString entry = dir.filePath(QStringLiteral("share/applications/") + menuEntry);
    // The file stays empty, so its presence alone decides and not its content. It is closed when
    // this block ends, before the choice is made.
    if (entryIsFile) {
        QFile file(entry);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else {
        QVERIFY(dir.mkdir(entry));
    }
    const QString bin = dir.filePath(QStringLiteral("bin"));
    const QString expected = perUser ? QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) : bin;
    QCOMPARE(DocumentFolder::choose(bin), expected);
    // Hidden entries and folders are listed as well, so a leftover trial file with a leading dot
    // would be noticed.
    QCOMPARE(QDir(bin).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

// Starts a core application without a graphical one, so no display is needed. The include below
// brings in the meta-object code of a class declared in a source file.
QTEST_GUILESS_MAIN(TestTemplates)
#include "tst_templates.moc"
