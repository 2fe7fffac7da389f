/*
 * Reads the parts of typed and displayed dates, and converts between calendar days and counts of
 * seconds. Reading at fixed positions, through part and charAt, serves both the check of a typed
 * date and the French long form, while readShortForm scans its text field by field. The
 * conversions to and from date values rest on epoch and on the floor division in dayNumber, so
 * times before 1970 fall on the right day. No state is kept between calls.
 */
#include "catalogue/Dates.h"

#include "store/Clock.h"

#include <limits>

namespace {

constexpr qint64 secondsPerDay = 86400;
// 2147483647 seconds reach into 19/01/2038, whose midnight is 2147472000; the next midnight,
// 2147558400, lies beyond the limit.
constexpr qint64 lastDateValue = std::numeric_limits<qint32>::max();

// Sunday comes first to match Qt's dayOfWeek() modulo 7: Sunday's 7 becomes 0, and Wednesday
// 05/03/2014 gives 3, Mercredi.
constexpr QStringView weekdayNames[] = {u"Dimanche", u"Lundi", u"Mardi", u"Mercredi", u"Jeudi", u"Vendredi", u"Samedi"};
constexpr QStringView monthNames[] = {u"Janvier", u"Février", u"Mars",      u"Avril",   u"Mai",      u"Juin",
                                      u"Juillet", u"Août",    u"Septembre", u"Octobre", u"Novembre", u"Décembre"};

const QDate epoch(1970, 1, 1);

// Value of c as a digit of base, or -1.
int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int digit = -1;
    if (u >= u'0' && u <= u'9')
        digit = u - u'0';
    else if (u >= u'a' && u <= u'f')
        digit = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        digit = u - u'A' + 10;
    // A digit too large for the base counts as no digit, so a binary number ends at the first 2
    // and a decimal one at the first letter.
    return digit < base ? digit : -1;
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Character at 1-based position, or a null character beyond the end.
QChar charAt(QStringView text, qsizetype position)
{
    return position <= text.size() ? text[position - 1] : QChar();
}

// Leading-number value of the characters from 1-based position; 0 beyond the end.
qint64 part(QStringView text, qsizetype position, qsizetype length)
{
    return position <= text.size() ? Dates::leadingNumber(text.mid(position - 1, length)) : 0;
}

// The date of those parts; invalid when they name no real day (any part out of range, 31 April, 29 February
// of a common year).
QDate calendarDate(qint64 day, qint64 month, qint64 year)
{
    // The range test comes before the narrowing to int; QDate then settles month lengths and leap
    // years.
    if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1 || year > 9999)
        return {};
    return QDate(int(year), int(month), int(day));
}

qint64 dayNumber(qint64 dateValue)
{
    // Integer division rounds toward zero, so a negative remainder takes one more day off: -1
    // gives 0 - 1 = -1, which is 31/12/1969, while -86400 divides evenly and is also day -1.
    const qint64 days = dateValue / secondsPerDay;
    return dateValue % secondsPerDay < 0 ? days - 1 : days;
}

} // namespace

namespace Dates {

qint64 leadingNumber(QStringView text)
{
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < size && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < size && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i < size && text[i] == u'%') {
        base = 2;
        ++i;
    }

    // The magnitude saturates at 2^63 for a negative number, 2^63 - 1 otherwise.
    const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    quint64 magnitude = 0;
    for (; i < size; ++i) {
        const int digit = digitValue(text[i], base);
        if (digit < 0)
            break;
        // The test comes before the multiplication because the product itself could wrap. Once
        // magnitude is at the limit, the test holds for any further digit, so the value stays
        // there.
        if (magnitude > (limit - quint64(digit)) / quint64(base))
            magnitude = limit;
        else
            magnitude = magnitude * quint64(base) + quint64(digit);
    }
    if (!negative)
        return qint64(magnitude);
    // 2^63 does not fit a positive qint64, so it cannot be cast and then negated; the minimum is
    // returned directly.
    return magnitude == limit ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
}

int currentYear(const Clock& clock)
{
    return clock.currentYear();
}

bool isValidTypedDate(const QString& text, int currentYear)
{
    // The positions are fixed: in 05/03/2014 the parts start at 1, 4 and 7. 5/3/2014 is refused
    // because its third character is 3, not a slash.
    const qint64 day = part(text, 1, 2);
    const qint64 month = part(text, 4, 2);
    const qint64 year = part(text, 7, 4);
    if (charAt(text, 3) != u'/' || charAt(text, 6) != u'/')
        return false;
    if (year < 1000 || year > currentYear)
        return false;
    // A real calendar day: no day 0 or below, no 31 April, 29 February only in leap years.
    return calendarDate(day, month, year).isValid();
}

QDate dateOf(qint64 dateValue)
{
    return epoch.addDays(dayNumber(dateValue));
}

QString shortForm(qint64 dateValue)
{
    const QDate date = dateOf(dateValue);
    // A value too far from 1970 for QDate gives an empty text.
    if (!date.isValid())
        return {};
    const QLatin1Char zero('0');
    return QStringLiteral("%1/%2/%3")
        .arg(date.day(), 2, 10, zero)
        .arg(date.month(), 2, 10, zero)
        .arg(date.year(), 4, 10, zero);
}

qint64 dateValue(const QDate& date)
{
    if (!date.isValid())
        return -1;
    const qint64 days = date.toJulianDay() - epoch.toJulianDay();
    // Keeps the multiplication below from overflowing.
    if (days > std::numeric_limits<qint64>::max() / secondsPerDay ||
        days < std::numeric_limits<qint64>::min() / secondsPerDay)
        return -1;
    return days * secondsPerDay;
}

qint64 dateTimeValue(const QDateTime& moment)
{
    if (!moment.isValid())
        return -1;
    const QDateTime local = moment.toLocalTime();
    const qint64 midnight = dateValue(local.date());
    // Midnights are multiples of 86400, so -1 can only mean an invalid date here.
    if (midnight == -1)
        return -1;
    return midnight + local.time().msecsSinceStartOfDay() / 1000;
}

std::optional<qint64> readShortForm(const QString& text)
{
    constexpr int maxDigits[3] = {2, 2, 4};
    int fields[3] = {};
    qsizetype i = 0;
    for (int f = 0; f < 3; ++f) {
        if (f > 0) {
            if (i >= text.size() || text[i] != u'/')
                return std::nullopt;
            ++i;
        }
        int digits = 0;
        // Stops at the field's maximum: in 123/01/2000 the 3 is left over, and the test for a
        // slash then refuses the text.
        for (; i < text.size() && isAsciiDigit(text[i]) && digits < maxDigits[f]; ++i, ++digits)
            fields[f] = fields[f] * 10 + (text[i].unicode() - u'0');
        if (digits == 0)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;
    const QDate date(fields[2], fields[1], fields[0]);
    if (!date.isValid())
        return std::nullopt;
    const qint64 value = dateValue(date);
    if (value < 0 || value > lastDateValue)
        return std::nullopt;
    return value;
}

// The second modulo brings days before 1970 back into 0 to 6: day -5 gives -1, then 6, a Saturday.
int weekday(qint64 dateValue)
{
    // 01/01/1970 was a Thursday.
    return int(((dayNumber(dateValue) + 4) % 7 + 7) % 7);
}

QString longForm(const QString& text)
{
    if (text.isEmpty())
        return {};
    const qint64 day = part(text, 1, 2);
    const qint64 month = part(text, 4, 2);
    const qint64 year = part(text, 7, 4);

    QString result;
    if (year >= 1970) {
        // The weekday of the day the parts name; "Dimanche" when they name no real day.
        const QDate date = calendarDate(day, month, year);
        result += weekdayNames[date.isValid() ? date.dayOfWeek() % 7 : 0];
        result += u' ';
    }
    result += QString::number(day);
    result += u' ';
    if (month >= 1 && month <= 12) {
        result += monthNames[month - 1];
        result += u' ';
    }
    result += QString::number(year);
    return result;
}

} // namespace Dates
