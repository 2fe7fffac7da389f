#pragma once

class QCoreApplication;

// French for Qt's own texts (standard buttons, file dialogs, context menus) and for dates (calendars).
namespace Localisation {

// Sets the French locale as the default and installs Qt's French translation when it is found; false when
// the translation could not be loaded (Qt's texts then stay in English).
bool installFrench(QCoreApplication& application);

} // namespace Localisation
