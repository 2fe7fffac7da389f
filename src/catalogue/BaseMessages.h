#pragma once

#include "store/CatalogueBase.h"

#include <QString>

// Texts about a base that cannot be used, shared by the windows and the command-line companion.
namespace BaseMessages {

// The message about a file that could not be opened, or about a read error (Damaged) while it was used.
QString openFailure(CatalogueBase::OpenOutcome outcome, const QString& path);

} // namespace BaseMessages
