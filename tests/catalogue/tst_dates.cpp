/*
 * Checks the date helpers of Dates with Qt Test: number parsing, validation of typed dates, and
 * conversion between calendar days, second counts and text. Nearly every check is a table whose
 * rows are filled by a _data slot and run one by one through the slot of the same name. A date
 * value is a count of seconds from 01/01/1970, and -1 stands for no valid date. The current year
 * is passed in or taken from a FixedClock, so results do not depend on the day the tests run.
 */
#include "catalogue/Dates.h"
#include "support/TestCatalogue.h"

#include <QtTest>
#include <limits>

// Qt Test finds the private slots through the meta-object and pairs x_data with x by name alone,
// so renaming one without the other cuts a check off from its rows. No fields are kept, so each
// row stands by itself.
class TestDates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void leadingNumber_data();
    void leadingNumber();
    void typedDateCheck_data();
    void typedDateCheck();
    void currentYearFromClock_data();
    void currentYearFromClock();
    void dateValueForms_data();
    void dateValueForms();
    void calendarDays_data();
    void calendarDays();
    void invalidMoments();
    void readShortForm_data();
    void readShortForm();
    void longForm_data();
    void longForm();
};

void TestDates::leadingNumber_data()
{
    // QFETCH looks columns up by name and type, so these must match the fetching slot, and each
    // row must stream its values in column order.
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("expected");

    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    QTest::newRow("decimal") << "2014" << qint64(2014);
    QTest::newRow("space then rest ignored") << " 12abc" << qint64(12);
    QTest::newRow("no digits") << "xx" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
    // The dollar sign selects base 16: 7*256 + 13*16 + 14 = 2014. The percent sign in the rows
    // below selects base 2.
    QTest::newRow("hexadecimal") << "$7DE" << qint64(2014);
    QTest::newRow("hexadecimal lower case") << "$7de" << qint64(2014);
    QTest::newRow("hexadecimal stops at g") << "$1g" << qint64(1);
    QTest::newRow("binary") << "%101" << qint64(5);
    QTest::newRow("binary stops at 2") << "%1012" << qint64(5);
    QTest::newRow("negative") << "-5" << qint64(-5);
    QTest::newRow("plus hexadecimal") << "+$ff" << qint64(255);
    QTest::newRow("negative binary") << "-%11" << qint64(-3);
    QTest::newRow("tabs and spaces") << "\t \t42" << qint64(42);
    // Only spaces and tabs may come before the number; a newline ends the scan at once and gives
    // 0.
    QTest::newRow("newline not skipped") << "\n5" << qint64(0);
    QTest::newRow("space after sign") << "- 5" << qint64(0);
    QTest::newRow("two signs") << "+-5" << qint64(0);
    QTest::newRow("prefix without digits") << "$" << qint64(0);
    // Once a prefix has chosen the base there is no falling back to decimal: 2 is not a binary
    // digit, so the result is 0.
    QTest::newRow("binary prefix then decimal") << "%2" << qint64(0);
    // The C prefix has no meaning here: the 0 is read, x stops the scan and the result is 0, not
    // 16.
    QTest::newRow("c hexadecimal prefix") << "0x10" << qint64(0);
    QTest::newRow("space inside") << "12 34" << qint64(12);
    QTest::newRow("non-ascii digit") << QStringLiteral("\u0663") << qint64(0);
    QTest::newRow("largest") << "9223372036854775807" << max;
    // The magnitude of the smallest value is one more than the largest qint64, so it cannot be
    // built as a positive number and then negated.
    QTest::newRow("smallest") << "-9223372036854775808" << min;
    // Numbers out of range are expected to stop at the nearest limit instead of wrapping round.
    QTest::newRow("decimal overflow") << "99999999999999999999" << max;
    QTest::newRow("negative overflow") << "-99999999999999999999" << min;
    QTest::newRow("hexadecimal overflow") << "$FFFFFFFFFFFFFFFFF" << max;
}

void TestDates::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(qint64, expected);
    QCOMPARE(Dates::leadingNumber(text), expected);
}

void TestDates::typedDateCheck_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    QTest::newRow("plain") << "05/03/2014" << true;
    QTest::newRow("31 April") << "31/04/2000" << false;
    QTest::newRow("30 April") << "30/04/2000" << true;
    QTest::newRow("31 June") << "31/06/2000" << false;
    QTest::newRow("31 September") << "31/09/2000" << false;
    QTest::newRow("31 November") << "31/11/2000" << false;
    QTest::newRow("31 May") << "31/05/2000" << true;
    QTest::newRow("30 February") << "30/02/2000" << false;
    QTest::newRow("29 February of a common year") << "29/02/2001" << false;
    QTest::newRow("29 February of a leap year") << "29/02/2000" << true;
    // A century is a leap year only when divisible by 400, so 1900 is refused and 1600 in the next
    // row is accepted.
    QTest::newRow("29 February of a century") << "29/02/1900" << false;
    QTest::newRow("29 February of a fourth century") << "29/02/1600" << true;
    QTest::newRow("day 32") << "32/01/1990" << false;
    QTest::newRow("day 0") << "00/05/1990" << false;
    QTest::newRow("day without digits") << "xx/05/1990" << false;
    // The sign and digit fill the two day characters and the slash is in its place, so the range
    // of the day has to refuse this one, not the layout.
    QTest::newRow("negative day") << "-5/05/1990" << false;
    QTest::newRow("day -1") << "-1/05/1990" << false;
    QTest::newRow("month 0") << "01/00/1990" << false;
    QTest::newRow("month 13") << "01/13/1990" << false;
    // Fields follow the leadingNumber syntax, so $C counts as month 12.
    QTest::newRow("hexadecimal month") << "01/$C/1990" << true;
    QTest::newRow("year 999") << "01/01/999" << false;
    QTest::newRow("year 1000") << "01/01/1000" << true;
    QTest::newRow("two-digit year") << "01/05/19" << false;
    QTest::newRow("no year") << "01/05/" << false;
    QTest::newRow("year after the current one") << "01/01/2015" << false;
    QTest::newRow("hyphens") << "01-01-2000" << false;
    QTest::newRow("second separator wrong") << "01/01-2000" << false;
    // Separators are expected at fixed positions: without a leading zero, the third character is 0
    // instead of a slash.
    QTest::newRow("one-digit day") << "1/05/1990" << false;
    QTest::newRow("trailing space") << "01/05/1990 " << true;
    QTest::newRow("trailing text") << "01/05/1990xyz" << true;
    QTest::newRow("leading space") << " 5/05/1990" << true;
    QTest::newRow("empty") << "" << false;
}

void TestDates::typedDateCheck()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    // The fixed 2014 is the upper limit for the year, which is why the row for 01/01/2015 is
    // refused.
    QCOMPARE(Dates::isValidTypedDate(text, 2014), valid);
}

void TestDates::currentYearFromClock_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    // The two moments are one second apart but lie in different years, so 01/01/2015 turns from
    // refused to accepted between them.
    const QDateTime newYearsEve(QDate(2014, 12, 31), QTime(23, 59, 59));
    const QDateTime newYearsDay(QDate(2015, 1, 1), QTime(0, 0));
    QTest::newRow("first day of this year") << newYearsEve << "01/01/2014" << true;
    QTest::newRow("last day of this year") << newYearsEve << "31/12/2014" << true;
    QTest::newRow("next year on 31 December") << newYearsEve << "01/01/2015" << false;
    QTest::newRow("next year on 1 January") << newYearsDay << "01/01/2015" << true;
    // Only the year is held against the clock: a day almost twelve months ahead still passes.
    QTest::newRow("end of that year on 1 January") << newYearsDay << "31/12/2015" << true;
}

void TestDates::currentYearFromClock()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const FixedClock clock(now);
    // QCOMPARE leaves the slot on failure, so a wrong year is reported here before it can show up
    // as a wrong validity below.
    QCOMPARE(Dates::currentYear(clock), now.date().year());
    QCOMPARE(Dates::isValidTypedDate(text, Dates::currentYear(clock)), valid);
}

void TestDates::dateValueForms_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("shortForm");
    QTest::addColumn<int>("weekday");

    // Weekdays count from 0 for Sunday to 6 for Saturday; 01/01/1970 was a Thursday, hence 4.
    QTest::newRow("start") << qint64(0) << "01/01/1970" << 4;
    QTest::newRow("last second of the first day") << qint64(86399) << "01/01/1970" << 4;
    QTest::newRow("second day") << qint64(86400) << "02/01/1970" << 5;
    // Although -1 marks a missing date elsewhere, here it is formatted as a plain second count.
    // Days must be rounded down: -1 / 86400 has to give day -1, while truncation would give day 0
    // and print 01/01/1970.
    QTest::newRow("no valid date") << qint64(-1) << "31/12/1969" << 3;
    QTest::newRow("day before the start") << qint64(-86400) << "31/12/1969" << 3;
    QTest::newRow("wednesday") << qint64(1393977600) << "05/03/2014" << 3;
    QTest::newRow("sunday") << qint64(1396137600) << "30/03/2014" << 0;
    QTest::newRow("saturday") << qint64(1396051200 + 43200) << "29/03/2014" << 6;
    QTest::newRow("last 32-bit second") << qint64(2147483647) << "19/01/2038" << 2;
    // One second past the 32-bit limit must still fall on the same day, which needs 64-bit
    // arithmetic throughout.
    QTest::newRow("beyond 32 bits") << qint64(2147483648) << "19/01/2038" << 2;
    QTest::newRow("year 10000") << qint64(253402300800) << "01/01/10000" << 6;
}

void TestDates::dateValueForms()
{
    QFETCH(qint64, value);
    QFETCH(QString, shortForm);
    QFETCH(int, weekday);
    QCOMPARE(Dates::shortForm(value), shortForm);
    QCOMPARE(Dates::weekday(value), weekday);
}

void TestDates::calendarDays_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<qint64>("midnight");

    QTest::newRow("first day") << QDate(1970, 1, 1) << qint64(0);
    QTest::newRow("29 February 2000") << QDate(2000, 2, 29) << qint64(951782400);
    // Around both clock changes the midnights stay exactly 86400 apart, for example 1396137600 -
    // 1396051200. A conversion through local time could be an hour off on these days.
    QTest::newRow("before summer time") << QDate(2014, 3, 29) << qint64(1396051200);
    QTest::newRow("summer time starts") << QDate(2014, 3, 30) << qint64(1396137600);
    QTest::newRow("after summer time starts") << QDate(2014, 3, 31) << qint64(1396224000);
    QTest::newRow("before winter time") << QDate(2014, 10, 25) << qint64(1414195200);
    QTest::newRow("winter time starts") << QDate(2014, 10, 26) << qint64(1414281600);
    QTest::newRow("after winter time starts") << QDate(2014, 10, 27) << qint64(1414368000);
    QTest::newRow("last day") << QDate(2038, 1, 19) << qint64(2147472000);
}

void TestDates::calendarDays()
{
    QFETCH(QDate, date);
    QFETCH(qint64, midnight);
    // QDate formats the expected text, giving a reference that does not depend on the Dates
    // functions under test.
    const QString text = date.toString(QStringLiteral("dd/MM/yyyy"));

    QCOMPARE(Dates::dateValue(date), midnight);
    QCOMPARE(Dates::shortForm(midnight), text);
    // Comparing with a filled optional keeps a refusal distinct from the value 0, which is the
    // valid result for 01/01/1970.
    QCOMPARE(Dates::readShortForm(text), std::optional<qint64>(midnight));
    QCOMPARE(Dates::dateTimeValue(QDateTime(date, QTime(0, 0))), midnight);
    // 12:30:15 is 43200 + 1800 + 15 = 45015 seconds. The wall-clock time is added as it stands,
    // with no time zone offset.
    QCOMPARE(Dates::dateTimeValue(QDateTime(date, QTime(12, 30, 15))), midnight + 45015);
    QCOMPARE(Dates::dateTimeValue(QDateTime(date, QTime(23, 59, 59))), midnight + 86399);
    QCOMPARE(Dates::shortForm(Dates::dateTimeValue(QDateTime(date, QTime(23, 59, 59)))), text);
}

void TestDates::invalidMoments()
{
    QCOMPARE(Dates::dateValue(QDate()), qint64(-1));
    // 30 February makes an invalid QDate, which must give -1 just like the null date above and not
    // roll over into March.
    QCOMPARE(Dates::dateValue(QDate(2014, 2, 30)), qint64(-1));
    QCOMPARE(Dates::dateTimeValue(QDateTime()), qint64(-1));
}

void TestDates::readShortForm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("expected"); // -1: refused

    QTest::newRow("two-digit parts") << "05/03/2014" << qint64(1393977600);
    // Single digits are accepted here, whereas isValidTypedDate insists on two-character fields.
    // In return, the rows below refuse spaces, signs and trailing text.
    QTest::newRow("one-digit parts") << "5/3/2014" << qint64(1393977600);
    QTest::newRow("first day") << "01/01/1970" << qint64(0);
    QTest::newRow("last day") << "19/01/2038" << qint64(2147472000);
    // The accepted range ends with 19/01/2038, the last day whose midnight fits in 32 bits.
    QTest::newRow("after the last day") << "20/01/2038" << qint64(-1);
    QTest::newRow("before the first day") << "31/12/1969" << qint64(-1);
    QTest::newRow("short year before the first day") << "01/05/990" << qint64(-1);
    QTest::newRow("29 February of a leap year") << "29/02/2000" << qint64(951782400);
    QTest::newRow("29 February of a common year") << "29/02/1999" << qint64(-1);
    QTest::newRow("31 April") << "31/04/2000" << qint64(-1);
    QTest::newRow("day 0") << "00/05/1990" << qint64(-1);
    QTest::newRow("month 0") << "01/00/1990" << qint64(-1);
    QTest::newRow("month 13") << "01/13/1990" << qint64(-1);
    QTest::newRow("trailing space") << "01/05/1990 " << qint64(-1);
    QTest::newRow("leading space") << " 01/05/1990" << qint64(-1);
    QTest::newRow("three-digit day") << "001/05/1990" << qint64(-1);
    QTest::newRow("five-digit year") << "01/05/01990" << qint64(-1);
    QTest::newRow("sign") << "+1/05/1990" << qint64(-1);
    QTest::newRow("hyphens") << "01-05-1990" << qint64(-1);
    QTest::newRow("trailing separator") << "01/05/1990/" << qint64(-1);
    QTest::newRow("no year") << "01/05/" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
    // These Arabic-Indic digits spell 01/05/1990, so a digit test that accepts all Unicode digits
    // would wrongly let them through.
    QTest::newRow("non-ascii digits") << QStringLiteral("\u0660\u0661/\u0660\u0665/\u0661\u0669\u0669\u0660")
                                      << qint64(-1);
}

void TestDates::readShortForm()
{
    QFETCH(QString, text);
    QFETCH(qint64, expected);
    const std::optional<qint64> value = Dates::readShortForm(text);
    // Folding a refusal into -1 is unambiguous because accepted dates start at 0.
    QCOMPARE(value.value_or(-1), expected);
}

void TestDates::longForm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("with weekday") << "05/03/2014" << "Mercredi 5 Mars 2014";
    // Dates before 1970 are expected without a weekday.
    QTest::newRow("before 1970") << "14/07/1789" << "14 Juillet 1789";
    // From 1970 on, a day that does not exist gets Dimanche, the name for weekday 0, and its own
    // numbers are kept without rolling over.
    QTest::newRow("unreadable date") << "29/02/1999" << QStringLiteral("Dimanche 29 Février 1999");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("day 0") << "00/05/1990" << "Dimanche 0 Mai 1990";
    QTest::newRow("tuesday") << "01/05/1990" << "Mardi 1 Mai 1990";
    QTest::newRow("trailing space") << "01/05/1990 " << "Mardi 1 Mai 1990";
    QTest::newRow("leading space") << " 5/03/2014" << "Mercredi 5 Mars 2014";
    QTest::newRow("last 32-bit day") << "19/01/2038" << "Mardi 19 Janvier 2038";
    // readShortForm refuses this day, yet the true weekday is expected, so the long form must not
    // be limited by that range.
    QTest::newRow("after the last 32-bit day") << "20/01/2038" << "Mercredi 20 Janvier 2038";
    QTest::newRow("end of 2038") << "31/12/2038" << QStringLiteral("Vendredi 31 Décembre 2038");
    QTest::newRow("after 2038") << "15/08/2039" << QStringLiteral("Lundi 15 Août 2039");
    // 2100 is not a leap year; counting a 29 February in it would shift this Monday to Tuesday.
    QTest::newRow("after 2100") << "01/03/2100" << QStringLiteral("Lundi 1 Mars 2100");
    QTest::newRow("31 April names no weekday of its own") << "31/04/1990" << "Dimanche 31 Avril 1990";
    QTest::newRow("first day") << "01/01/1970" << "Jeudi 1 Janvier 1970";
    QTest::newRow("day before 1970") << "31/12/1969" << QStringLiteral("31 Décembre 1969");
    QTest::newRow("leap day") << "29/02/2000" << QStringLiteral("Mardi 29 Février 2000");
    QTest::newRow("monday") << "25/12/2000" << QStringLiteral("Lundi 25 Décembre 2000");
    QTest::newRow("saturday") << "01/04/2000" << "Samedi 1 Avril 2000";
    QTest::newRow("friday") << "01/06/2001" << "Vendredi 1 Juin 2001";
    QTest::newRow("september") << "12/09/2037" << "Samedi 12 Septembre 2037";
    QTest::newRow("october") << "01/10/2010" << "Vendredi 1 Octobre 2010";
    QTest::newRow("november") << "20/11/2037" << "Vendredi 20 Novembre 2037";
    QTest::newRow("trailing text") << "01/05/1990xyz" << "Mardi 1 Mai 1990";
    // A month outside 1 to 12 has no name, and its separating space goes too, leaving a single
    // space between day and year.
    QTest::newRow("month 13") << "05/13/2014" << "Dimanche 5 2014";
    QTest::newRow("month 0 before 1970") << "05/00/1789" << "5 1789";
    QTest::newRow("negative month") << "05/-1/1789" << "5 1789";
    // $F reads as 15, so the month lookup must check its upper bound as well as zero and negative
    // numbers.
    QTest::newRow("huge month") << "05/$F/1789" << "5 1789";
}

void TestDates::longForm()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Dates::longForm(text), expected);
}

// Runs the slots under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDates)
#include "tst_dates.moc"
