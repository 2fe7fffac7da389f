#pragma once

#include "lending/LoanLedger.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

// Due dates as an iCalendar file that a calendar program imports: one all-day event per loan, on its due date.
namespace CalendarExport {

// The whole file in UTF-8: CRLF line ends, lines folded at 75 octets, texts escaped. stamp is the moment of the
// export (DTSTAMP); each event's UID stays the same from one export to the next, so an import updates it.
QByteArray document(const std::vector<DueLoan>& loans, const QDateTime& stamp);

// A TEXT value: backslash, semicolon, comma and line breaks escaped, other control characters as spaces.
QString escapeText(const QString& text);

} // namespace CalendarExport
