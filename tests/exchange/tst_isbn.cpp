/*
 * Checks ISBN validation, the conversion between the 10 and 13 digit forms, and the key used to
 * tell whether two ISBNs mean the same book. Both tests are driven by tables of typed texts.
 * Validation is strict about the check digit while the key ignores it, so a mistyped number can be
 * invalid and still meet its twin.
 */
#include "exchange/Isbn.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using Kind = Isbn::Check::Kind;

Q_DECLARE_METATYPE(Isbn::Check::Kind)

// Check digits and the two forms, over real ISBNs typed the ways people type them.
class TestIsbn : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void check_data();
    void check();
    void duplicateKey_data();
    void duplicateKey();
};

// "otherForm" is filled only for a valid ISBN that has one, "expected" only when the check digit
// is wrong.
void TestIsbn::check_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("otherForm");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("hint");

    QTest::newRow("isbn-10 with hyphens") << u"0-306-40615-2"_s << Kind::Valid << u"9780306406157"_s << QString()
                                          << u"ISBN valide, ISBN-13 : 9780306406157"_s;
    QTest::newRow("isbn-10 ending in X") << u"2-07-036822-X"_s << Kind::Valid << u"9782070368228"_s << QString()
                                         << u"ISBN valide, ISBN-13 : 9782070368228"_s;
    QTest::newRow("isbn-10 small x, blanks") << u"ISBN 0 8044 2957 x"_s << Kind::Valid << u"9780804429573"_s
                                             << QString() << u"ISBN valide, ISBN-13 : 9780804429573"_s;
    QTest::newRow("isbn-13 978") << u"978-2-07-036822-8"_s << Kind::Valid << u"207036822X"_s << QString()
                                 << u"ISBN valide, ISBN-10 : 207036822X"_s;
    // Only the 978 prefix maps to an ISBN-10, so the hint has no second part.
    QTest::newRow("isbn-13 979 has no isbn-10")
        << u"979-10-90636-07-1"_s << Kind::Valid << QString() << QString() << u"ISBN valide"_s;
    QTest::newRow("isbn-13 wrong check digit") << u"9782070368229"_s << Kind::WrongCheckDigit << QString() << u"8"_s
                                               << u"Clé de contrôle fausse : 8 attendu"_s;
    // Weights 10 down to 2 over 207036822 give 166, which leaves 1 when divided by 11; the check
    // value is 11 - 1 = 10, written X.
    QTest::newRow("isbn-10 wrong check digit, X expected")
        << u"2070368221"_s << Kind::WrongCheckDigit << QString() << u"X"_s << u"Clé de contrôle fausse : X attendu"_s;
    QTest::newRow("isbn-10 wrong check digit") << u"0306406153"_s << Kind::WrongCheckDigit << QString() << u"2"_s
                                               << u"Clé de contrôle fausse : 2 attendu"_s;
    // X counts only in last place, so 9 digits are read from these 10 characters.
    QTest::newRow("X inside is not a digit") << u"20X0368226"_s << Kind::WrongLength << QString() << QString()
                                             << u"Un ISBN a 10 ou 13 chiffres (9 lus)"_s;
    QTest::newRow("too short") << u"12345"_s << Kind::WrongLength << QString() << QString()
                               << u"Un ISBN a 10 ou 13 chiffres (5 lus)"_s;
    QTest::newRow("words only") << u"épuisé"_s << Kind::WrongLength << QString() << QString()
                                << u"Un ISBN a 10 ou 13 chiffres (0 lus)"_s;
    // Blanks alone are Empty and give no hint, unlike words, which are WrongLength with 0 digits.
    QTest::newRow("empty") << u"  "_s << Kind::Empty << QString() << QString() << QString();
}

void TestIsbn::check()
{
    QFETCH(QString, text);
    QFETCH(Kind, kind);
    QFETCH(QString, otherForm);
    QFETCH(QString, expected);
    QFETCH(QString, hint);
    const Isbn::Check result = Isbn::check(text);
    QCOMPARE(result.kind, kind);
    QCOMPARE(result.otherForm, otherForm);
    // A null character would turn into a text of length one, so it is mapped to an empty string
    // first.
    QCOMPARE(result.expected.isNull() ? QString() : QString(result.expected), expected);
    QCOMPARE(Isbn::hint(text), hint);
    // The conversions go both ways.
    if (kind == Kind::Valid && !otherForm.isEmpty()) {
        // The small x row passes only if digits() returns a capital X, as to10 does.
        const QString digits = Isbn::digits(text);
        QCOMPARE(digits.size() == 10 ? Isbn::to10(otherForm) : Isbn::to13(otherForm), digits);
    }
}

void TestIsbn::duplicateKey_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");

    QTest::newRow("isbn-10 and its isbn-13") << u"2-07-036822-X"_s << u"978-2-07-036822-8"_s << true;
    QTest::newRow("an isbn-10 with a wrong check digit still meets its isbn-13")
        << u"2070368221"_s << u"9782070368228"_s << true;
    QTest::newRow("hyphens and blanks") << u"978 2 07 036822 8"_s << u"9782070368228"_s << true;
    QTest::newRow("Goodreads wrapping") << u"=\"9782070368228\""_s << u"9782070368228"_s << true;
    QTest::newRow("different books") << u"0306406152"_s << u"2070368226"_s << false;
    // Both share the nine digits 109063607, so the key must keep the prefix.
    QTest::newRow("979 is not 978") << u"9791090636071"_s << u"9781090636072"_s << false;
}

void TestIsbn::duplicateKey()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    // Keys are compared only with each other, so their format may change freely.
    QCOMPARE(Isbn::duplicateKey(a) == Isbn::duplicateKey(b), same);
}

QTEST_GUILESS_MAIN(TestIsbn)
#include "tst_isbn.moc"
