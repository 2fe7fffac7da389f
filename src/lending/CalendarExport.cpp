/*
 * Writes loans as iCalendar text, built up in one byte array. document() emits the calendar's
 * header, an event for each loan and the closing line. Free text is escaped first and then handed
 * to line(), which encodes, folds and ends it, since the length limit applies to the final octets.
 */
#include "lending/CalendarExport.h"

#include "catalogue/Dates.h"

namespace {

constexpr int maxOctets = 75;

QByteArray day(qint64 dateValue)
{
    return Dates::dateOf(dateValue).toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

// Appends one content line, folded so that no line holds more than 75 octets and no UTF-8 sequence is cut.
void line(QByteArray& out, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    qsizetype start = 0;
    int limit = maxOctets;
    // A line of 200 ASCII characters is cut into pieces of 75, 74 and 51 octets.
    while (bytes.size() - start > limit) {
        qsizetype end = start + limit;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to the byte
        // that starts it.
        while (end > start && (static_cast<unsigned char>(bytes.at(end)) & 0xC0) == 0x80)
            --end;
        out += bytes.mid(start, end - start);
        out += "\r\n ";
        start = end;
        limit = maxOctets - 1; // the leading space of a continuation line counts
    }
    out += bytes.mid(start);
    out += "\r\n";
}

} // namespace

namespace CalendarExport {

QString escapeText(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\\' || c == u';' || c == u',') {
            escaped += u'\\';
            escaped += c;
        } else if (c == u'\r') {
            escaped += QStringLiteral("\\n");
            // A CR LF pair is one line break and must give one escape, not two.
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else if (c == u'\n') {
            escaped += QStringLiteral("\\n");
        } else if ((c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7F) {
            escaped += u' ';
        } else {
            escaped += c;
        }
    }
    return escaped;
}

QByteArray document(const std::vector<DueLoan>& loans, const QDateTime& stamp)
{
    QByteArray out;
    line(out, QStringLiteral("BEGIN:VCALENDAR"));
    line(out, QStringLiteral("VERSION:2.0"));
    line(out, QStringLiteral("PRODID:-//Ovidal//Ovidal Tesk//FR"));
    line(out, QStringLiteral("CALSCALE:GREGORIAN"));
    line(out, QStringLiteral("METHOD:PUBLISH"));
    // Converted to UTC first, as the literal Z at the end declares the time to be UTC.
    const QString dtstamp = stamp.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    for (const DueLoan& loan : loans) {
        // The end date of an all-day event is exclusive, so an event on the due date alone ends
        // the day after.
        const qint64 nextDay = Dates::dateValue(Dates::dateOf(loan.due).addDays(1));
        line(out, QStringLiteral("BEGIN:VEVENT"));
        // The loan date is part of the identifier, so another loan that took the same number would
        // be a new event and not an update.
        line(out, QStringLiteral("UID:pret-%1-%2@ovidal-tesk").arg(loan.loanId).arg(loan.loanDate));
        line(out, QStringLiteral("DTSTAMP:") + dtstamp);
        line(out, QStringLiteral("DTSTART;VALUE=DATE:") + QString::fromLatin1(day(loan.due)));
        line(out, QStringLiteral("DTEND;VALUE=DATE:") + QString::fromLatin1(day(nextDay)));
        // Both values go into a single arg() call, so a "%2" inside a title is not replaced.
        // Escaping the finished sentence covers the title and the borrower together.
        line(out, QStringLiteral("SUMMARY:") + escapeText(QStringLiteral("À rendre : %1 (%2)").arg(loan.title, loan.borrower)));
        line(out, QStringLiteral("DESCRIPTION:") +
                      escapeText(QStringLiteral("« %1 » prêté à %2 le %3, à rendre le %4.")
                                     .arg(loan.title, loan.borrower, Dates::shortForm(loan.loanDate),
                                          Dates::shortForm(loan.due))));
        // The event does not mark the day as busy.
        line(out, QStringLiteral("TRANSP:TRANSPARENT"));
        line(out, QStringLiteral("END:VEVENT"));
    }
    line(out, QStringLiteral("END:VCALENDAR"));
    return out;
}

} // namespace CalendarExport
