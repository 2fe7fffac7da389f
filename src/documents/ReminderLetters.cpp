/*
 * Turns overdue loans into reminder letters: each loan becomes one row of UTF-8 values, and a
 * template is filled once per row. Placeholder names and row values are matched by position alone,
 * so the two lists have to change together. The rows also feed the overdue selection list, which
 * therefore shows the values that a letter prints.
 */
#include "documents/ReminderLetters.h"

#include "catalogue/Dates.h"
#include "documents/TemplateFill.h"
#include "lending/DueDates.h"

namespace ReminderLetters {

const QList<QByteArray>& columns()
{
    // The order is the one in which rows() pushes its values. A name moved here without its value
    // would print another field in its place.
    static const QList<QByteArray> names = {"pret_emprunteur",  "pret_titre",        "pret_date_pret",
                                            "pret_date_retour", "pret_jours_retard", "pret_aujourdhui"};
    return names;
}

std::vector<QList<QByteArray>> rows(const std::vector<DueLoan>& loans, const QDate& today)
{
    // Formatted once because it is the same for every loan; the days late are counted to this same
    // date.
    const QByteArray day = Dates::shortForm(Dates::dateValue(today)).toUtf8();
    std::vector<QList<QByteArray>> result;
    result.reserve(loans.size());
    for (const DueLoan& loan : loans)
        result.push_back({loan.borrower.toUtf8(), loan.title.toUtf8(), Dates::shortForm(loan.loanDate).toUtf8(),
                          Dates::shortForm(loan.due).toUtf8(), QByteArray::number(DueDates::daysLate(loan.due, today)),
                          day});
    return result;
}

QString defaultFileName()
{
    return QStringLiteral("defautrelance.html");
}

QByteArray defaultTemplate()
{
    return QByteArrayLiteral(
        "<?xml version='1.0' encoding='UTF-8'?>"
        "<!DOCTYPE html PUBLIC '-//W3C//DTD XHTML 1.1//EN' 'http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd'>"
        "<html xmlns='http://www.w3.org/1999/xhtml'>"
        "<head><meta http-equiv='Content-Type' content='application/xhtml+xml; charset=utf-8'/>"
        "<title>Prêts en retard</title><style type='text/css'>"
        "\tp { font-family:'Times New Roman'; font-size:12pt; margin:0; }"
        "\t.date { text-align:right; }"
        "\t.objet { font-weight:bold; margin-top:1cm; }"
        "\t.corps { text-align:justify; margin-top:0.5cm; }"
        "</style></head>"
        "<body dir='ltr' style='max-width:21.001cm;margin-top:2cm; margin-bottom:2cm; margin-left:2cm; "
        "margin-right:2cm; '>"
        "<p class='date'>Le #pret_aujourdhui#</p>"
        "<p class='objet'>Objet\u00a0: un livre à rendre</p>"
        "<p class='corps'>Bonjour #pret_emprunteur#,</p>"
        "<p class='corps'>Le #pret_date_pret#, je vous ai prêté «\u00a0#pret_titre#\u00a0», que vous deviez me "
        "rendre le #pret_date_retour#\u00a0: le retard est aujourd'hui de #pret_jours_retard# jour(s).</p>"
        "<p class='corps'>Pourriez-vous me le rapporter dès que possible\u00a0? Si vous l'avez déjà rendu, "
        "merci de ne pas tenir compte de cette lettre.</p>"
        "<p class='corps'>Bien cordialement,</p>"
        "</body></html>");
}

QByteArray document(const QByteArray& templateFile, const std::vector<DueLoan>& loans, const QDate& today)
{
    // The card kind makes TemplateFill append its page break after each letter. With no loans the
    // result is empty, not a blank letter.
    return TemplateFill::document(TemplateFill::splitLines(templateFile), columns(), rows(loans, today),
                                  DocumentKind::Card);
}

} // namespace ReminderLetters
