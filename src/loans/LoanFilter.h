#pragma once

#include <QDate>
#include <QString>

// What the "Pret" tab asks of the loan list.
struct LoanFilter {
    enum class Option { All, Open, DateRange };

    Option option = Option::All;
    // Days of the two calendars; only DateRange reads them (returned loans that started from start to end).
    QDate start;
    QDate end;
    // Texts that the title and the borrower must contain ("%" and "_" act as wildcards); empty for any.
    QString title;
    QString borrower;
    // The texts compared accent-blind (both sides folded, "%" and "_" plain signs) instead of by LIKE's rules.
    bool folded = false;
};
