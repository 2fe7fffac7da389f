/*
 * Turns the outcome of opening a base into a French sentence giving the path and the reason.
 */
#include "catalogue/BaseMessages.h"

namespace BaseMessages {

QString openFailure(CatalogueBase::OpenOutcome outcome, const QString& path)
{
    // There is no default label, so compiler switch warnings can point out an outcome added
    // without a text.
    switch (outcome) {
    case CatalogueBase::OpenOutcome::Opened:
        // Success has no message: it leaves the switch and reaches the null string at the end.
        break;
    case CatalogueBase::OpenOutcome::Missing:
        return QStringLiteral("Le fichier ") + path + QStringLiteral(" est introuvable, la base ne peut pas être ouverte.");
    case CatalogueBase::OpenOutcome::Busy:
        return QStringLiteral("La base ") + path +
               QStringLiteral(" est utilisée par un autre programme, elle ne peut pas être ouverte. "
                              "Réessayez plus tard.");
    case CatalogueBase::OpenOutcome::Damaged:
        return QStringLiteral("Le fichier ") + path +
               QStringLiteral(" est endommagé ou illisible, la base ne peut pas être ouverte.");
    case CatalogueBase::OpenOutcome::NotCatalogue:
        return QStringLiteral("Le fichier ") + path +
               QStringLiteral(" n'est pas une base de catalogue, il ne peut pas être ouvert.");
    }
    return QString();
}

} // namespace BaseMessages
