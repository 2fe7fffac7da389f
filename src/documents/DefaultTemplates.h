#pragma once

#include "documents/DataSet.h"
#include "documents/DocumentKind.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The templates the program writes by itself for "imprimer liste" and "imprimer fiche": one line of UTF-8 XHTML
// each, with no line break at all.
namespace DefaultTemplates {

// The template printed for a data set and kind; none for the categories' card. The overdue loans have their
// reminder letter for both kinds.
struct Template {
    QString fileName;
    QByteArray content;
};
std::optional<Template> forPrint(DataSet set, DocumentKind kind);

} // namespace DefaultTemplates
