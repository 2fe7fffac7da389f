#pragma once

#include <QString>

// ISBN check digits and the two forms of a number. Texts are read for their digits (and a final X) only, so
// "978-2-07-036822-8", "2070368226" and "ISBN 2 07 036822 6" are all understood.
namespace Isbn {

// The digits of text, with a final X (or x) kept as X: "2-07-036822-X" gives "207036822X".
QString digits(const QString& text);

// Check digit of the first 9 digits of an ISBN-10 ('0'..'9' or 'X'), of the first 12 of an ISBN-13.
QChar checkDigit10(const QString& first9);
QChar checkDigit13(const QString& first12);

bool isValid10(const QString& text);
bool isValid13(const QString& text);

// The other form of a valid ISBN: the ISBN-13 (prefix 978) of an ISBN-10; the ISBN-10 of a 978 ISBN-13.
// Empty when there is none (a 979 ISBN-13, an invalid number).
QString to13(const QString& text);
QString to10(const QString& text);

// What a typed ISBN is worth, for the entry window and the import.
struct Check {
    enum class Kind { Empty, Valid, WrongCheckDigit, WrongLength };
    Kind kind = Kind::Empty;
    QString digits;    // the digits read
    QString otherForm; // ISBN-10 <-> ISBN-13 when valid and there is one
    QChar expected;    // the right check digit when kind is WrongCheckDigit
};
Check check(const QString& text);

// One short French line about text for the entry window, empty for an empty field.
QString hint(const QString& text);

// The key two books are compared by: the ISBN-13 digits of an ISBN-10 (valid or not, the check digit is
// recomputed), the digits of anything else; empty when text has no digit.
QString duplicateKey(const QString& text);

} // namespace Isbn
