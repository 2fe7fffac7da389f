/*
 * Makes French the default locale and loads the matching Qt translation from Qt's own translations
 * folder.
 */
#include "kit/Localisation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace Localisation {

bool installFrench(QCoreApplication& application)
{
    const QLocale french(QLocale::French, QLocale::France);
    // Set before loading, so dates and numbers follow French formats even when the translation is
    // not found.
    QLocale::setDefault(french);
    auto* translator = new QTranslator(&application);
    if (!translator->load(french, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Without this the unused translator would live as long as the application, its parent.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace Localisation
