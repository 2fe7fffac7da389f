#pragma once

#include "lending/LoanLedger.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <vector>

// The reminder letters of the "Prêts en retard" data set: one letter per overdue loan, filled like any template
// (values escaped for HTML), each on a page of its own.
namespace ReminderLetters {

// The placeholder names of the data set, in order.
const QList<QByteArray>& columns();
// One row per loan, values in the order of columns(): borrower, title, loan date, due date, days late, today.
std::vector<QList<QByteArray>> rows(const std::vector<DueLoan>& loans, const QDate& today);

// The default letter: one line of UTF-8 XHTML, no line break, like the other default templates.
QString defaultFileName();
QByteArray defaultTemplate();

// The letters of loans with template, each followed by a page break.
QByteArray document(const QByteArray& templateFile, const std::vector<DueLoan>& loans, const QDate& today);

} // namespace ReminderLetters
