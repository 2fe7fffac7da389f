/*
 * Reduces typed text to ISBN characters, computes check digits and converts between ISBN-10 and
 * ISBN-13. Typed text passes through digits() first, and the shaped tests confirm its length and
 * characters before a check digit function indexes into it. check() gathers the verdict that
 * hint() words in French, while duplicateKey() skips validation so that mistyped numbers still get
 * a key. No state is kept between calls.
 */
#include "exchange/Isbn.h"

using namespace Qt::StringLiterals;

namespace Isbn {

QString digits(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Explicit bounds keep ASCII digits only; isDigit() would also accept those of other
        // scripts.
        if (c >= u'0' && c <= u'9')
            result += c;
        else if ((c == u'X' || c == u'x') && !result.isEmpty())
            result += u'X';
    }
    // An X stands only as the last character of an ISBN-10.
    const qsizetype x = result.indexOf(u'X');
    // One misplaced X removes them all: "12X3X" becomes "123".
    if (x >= 0 && x != result.size() - 1)
        result.remove(u'X');
    return result;
}

// Needs at least nine digits. Weights run from 10 down to 2: 207036822 sums to 166, 166 % 11 is 1,
// and 11 - 1 = 10 is written X.
QChar checkDigit10(const QString& first9)
{
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += (10 - i) * first9.at(i).digitValue();
    // The outer % 11 turns 11 into 0 when the sum is a multiple of 11.
    const int check = (11 - sum % 11) % 11;
    return check == 10 ? QChar(u'X') : QChar(u'0' + check);
}

QChar checkDigit13(const QString& first12)
{
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (i % 2 == 0 ? 1 : 3) * first12.at(i).digitValue();
    // 978207036822 sums to 112, which gives 10 - 2 = 8; a sum ending in 0 gives 10, brought back
    // to 0.
    return QChar(u'0' + (10 - sum % 10) % 10);
}

namespace {

bool allDigits(const QString& text, qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i)
        if (!text.at(i).isDigit())
            return false;
    return true;
}

// The tenth character goes untested because digits() can only leave a digit or X there.
bool shaped10(const QString& d)
{
    return d.size() == 10 && allDigits(d, 9);
}

bool shaped13(const QString& d)
{
    return d.size() == 13 && allDigits(d, 13);
}

} // namespace

bool isValid10(const QString& text)
{
    const QString d = digits(text);
    return shaped10(d) && checkDigit10(d.left(9)) == d.at(9);
}

bool isValid13(const QString& text)
{
    const QString d = digits(text);
    return shaped13(d) && checkDigit13(d.left(12)) == d.at(12);
}

QString to13(const QString& text)
{
    if (!isValid10(text))
        return {};
    const QString first12 = u"978"_s + digits(text).left(9);
    return first12 + checkDigit13(first12);
}

QString to10(const QString& text)
{
    const QString d = digits(text);
    if (!isValid13(d) || !d.startsWith(u"978"))
        return {};
    // Drops the prefix and the old check digit, since the ISBN-10 weights give a different one.
    const QString first9 = d.mid(3, 9);
    return first9 + checkDigit10(first9);
}

Check check(const QString& text)
{
    Check result;
    result.digits = digits(text);
    if (result.digits.isEmpty()) {
        // Text such as "abc" is not an empty field, so it is reported as a wrong length with 0
        // digits read.
        result.kind = text.trimmed().isEmpty() ? Check::Kind::Empty : Check::Kind::WrongLength;
        return result;
    }
    if (shaped10(result.digits)) {
        result.expected = checkDigit10(result.digits.left(9));
        result.kind = result.expected == result.digits.at(9) ? Check::Kind::Valid : Check::Kind::WrongCheckDigit;
        if (result.kind == Check::Kind::Valid)
            result.otherForm = to13(result.digits);
    } else if (shaped13(result.digits)) {
        result.expected = checkDigit13(result.digits.left(12));
        result.kind = result.expected == result.digits.at(12) ? Check::Kind::Valid : Check::Kind::WrongCheckDigit;
        if (result.kind == Check::Kind::Valid)
            result.otherForm = to10(result.digits);
    } else {
        result.kind = Check::Kind::WrongLength;
    }
    // Both branches fill expected for their comparison, so it is cleared here for a valid number.
    if (result.kind != Check::Kind::WrongCheckDigit)
        result.expected = QChar();
    return result;
}

QString hint(const QString& text)
{
    const Check c = check(text);
    switch (c.kind) {
    case Check::Kind::Empty:
        return {};
    case Check::Kind::Valid:
        if (c.otherForm.isEmpty())
            return u"ISBN valide"_s;
        return (c.digits.size() == 10 ? u"ISBN valide, ISBN-13 : "_s : u"ISBN valide, ISBN-10 : "_s) + c.otherForm;
    case Check::Kind::WrongCheckDigit:
        return u"Clé de contrôle fausse : %1 attendu"_s.arg(c.expected);
    case Check::Kind::WrongLength:
        return u"Un ISBN a 10 ou 13 chiffres (%1 lus)"_s.arg(c.digits.size());
    }
    return {};
}

QString duplicateKey(const QString& text)
{
    const QString d = digits(text);
    // 2070368226 and 207036822X both become 9782070368228. A 13-digit number keeps its check digit
    // as typed.
    if (shaped10(d)) {
        const QString first12 = u"978"_s + d.left(9);
        return first12 + checkDigit13(first12);
    }
    return d;
}

} // namespace Isbn
