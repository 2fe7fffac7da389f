#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

class Clock;

// Date texts and date values. A date value counts whole seconds since 01/01/1970 00:00:00 of the local
// wall clock, read as is (no time-zone conversion): its day is floor(value / 86400) days after 01/01/1970.
// -1 stands for no valid date.
namespace Dates {

// Value of the number that starts text: leading spaces and tabs skipped, optional "+" or "-", then
// "$" and hexadecimal digits, "%" and binary digits, or decimal digits. No digits give 0; saturates on overflow.
qint64 leadingNumber(QStringView text);

int currentYear(const Clock& clock);

// Check of a typed JJ/MM/AAAA date: a real calendar day (29/02 only in leap years, no day 0) whose year lies
// from 1000 to currentYear.
bool isValidTypedDate(const QString& text, int currentYear);

// "dd/MM/yyyy" of the day of dateValue.
QString shortForm(qint64 dateValue);
// Midnight of date; -1 for an invalid date.
qint64 dateValue(const QDate& date);
// The day of dateValue: the inverse of dateValue for midnights, the same day for any time of that day.
QDate dateOf(qint64 dateValue);
// The local wall-clock reading of moment; -1 for an invalid moment.
qint64 dateTimeValue(const QDateTime& moment);
// Strict read of a short form: 1-2 digits "/" 1-2 digits "/" 1-4 digits and nothing else, naming a real
// date from 01/01/1970 to 19/01/2038. Midnight of that date, or nullopt.
std::optional<qint64> readShortForm(const QString& text);

// 0 = Sunday.
int weekday(qint64 dateValue);

// French long form of a typed date or a short form: "Mercredi 5 Mars 2014"; no weekday before 1970,
// "Dimanche" when the day, month and year parts name no real day; no month name outside 1 to 12.
// Empty for an empty text.
QString longForm(const QString& text);

} // namespace Dates
