/*
 * Checks the reminder letters built from the default template by reading them back as XML instead
 * of comparing raw bytes. Each data row supplies a borrower and a title that are awkward to insert
 * into markup. The test builds one document for two loans, cuts it at the page breaks, and parses
 * each piece on its own. The text recovered from the body must then hold the names, dates and days
 * late.
 */
#include "catalogue/Dates.h"
#include "documents/ReminderLetters.h"
#include "documents/TemplateFill.h"

#include <QXmlStreamReader>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The text of the body of one letter, or the parser's error.
QString bodyText(const QByteArray& letter, QString& error)
{
    // The reader stops at the first error, so the text may be partial; callers must look at error
    // before trusting it. A br counts as a newline, and text in nested elements is included.
    QXmlStreamReader reader(letter);
    QString text;
    bool body = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"body"_s)
            body = true;
        else if (body && reader.isCharacters())
            text += reader.text();
        else if (body && reader.isStartElement() && reader.name() == u"br"_s)
            text += u'\n';
    }
    if (reader.hasError())
        error = reader.errorString() + u" at "_s + QString::number(reader.characterOffset());
    return text;
}

} // namespace

// The reminder letters of the overdue loans, with the default letter.
class TestReminderLetters : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lettersAreWellFormed_data();
    void lettersAreWellFormed();
};

void TestReminderLetters::lettersAreWellFormed_data()
{
    QTest::addColumn<QString>("borrower");
    QTest::addColumn<QString>("title");

    QTest::newRow("plain") << u"Jean"_s << u"GERMINAL"_s;
    // Unescaped, &#0; would be a parse error, since XML has no character zero, and &amp; would
    // come back as a bare ampersand.
    QTest::newRow("markup") << u"<script>alert('x')</script> & \"Cie\""_s << u"]]> <![CDATA[ &amp; &#0;"_s;
    // Each name looks like a placeholder, so filling the template in repeated passes over its own
    // output would replace the borrower's text with the title.
    QTest::newRow("placeholders typed as names") << u"#pret_titre#"_s << u"#pret_emprunteur# ##"_s;
    QTest::newRow("line breaks and apostrophes") << u"Jeanne d'Arc\r\nOrléans"_s << u"L'ÉCUME\nDES JOURS"_s;
}

// Every letter is a well-formed XHTML document that shows the names as stored; one page break follows each.
void TestReminderLetters::lettersAreWellFormed()
{
    QFETCH(QString, borrower);
    QFETCH(QString, title);
    const QDate today(2014, 3, 5);
    const DueLoan late{1, 2, borrower, title, Dates::dateValue(QDate(2014, 2, 1)), std::nullopt,
                       Dates::dateValue(QDate(2014, 3, 3)), false};
    const DueLoan other{2, 3, u"Zoé"_s, u"NANA"_s, Dates::dateValue(QDate(2014, 1, 1)), std::nullopt,
                        Dates::dateValue(QDate(2014, 1, 31)), true};
    const QByteArray defaultLetter = ReminderLetters::defaultTemplate();
    QVERIFY(!defaultLetter.contains('\n') && !defaultLetter.contains('\r'));

    const QByteArray document = ReminderLetters::document(defaultLetter, {late, other}, today);
    QList<QByteArray> letters;
    QByteArray rest = document;
    // Text after the last break stays in rest, so an empty rest proves that the document ends with
    // one. The size check also guards letters[0] and letters[1] below.
    for (qsizetype at; (at = rest.indexOf(TemplateFill::pageBreak)) >= 0;) {
        letters << rest.left(at);
        rest = rest.mid(at + TemplateFill::pageBreak.size());
    }
    QCOMPARE(rest, QByteArray());
    QCOMPARE(letters.size(), 2);

    QString error;
    const QString first = bodyText(letters[0], error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // A CR LF pair is expected back as a single newline.
    const QString shownBorrower = QString(borrower).replace(u"\r\n"_s, u"\n"_s);
    QVERIFY2(first.contains(u"Bonjour "_s + shownBorrower + u','), qPrintable(first));
    QVERIFY2(first.contains(u"«\u00a0"_s + title + u"\u00a0»"_s), qPrintable(first));
    QVERIFY2(first.contains(u"Le 01/02/2014, je vous ai prêté"_s), qPrintable(first));
    QVERIFY2(first.contains(u"rendre le 03/03/2014\u00a0: le retard est aujourd'hui de 2 jour(s)."_s), qPrintable(first));
    QVERIFY2(first.startsWith(u"Le 05/03/2014"_s), qPrintable(first));
    const QString second = bodyText(letters[1], error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // From 31 January to 5 March 2014 is 28 + 5 = 33 days.
    QVERIFY2(second.contains(u"Bonjour Zoé,"_s) && second.contains(u"de 33 jour(s)"_s), qPrintable(second));
}

QTEST_GUILESS_MAIN(TestReminderLetters)
#include "tst_reminderletters.moc"
