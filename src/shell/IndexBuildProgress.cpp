/*
 * Sets up the step progress dialog with its title, its French text on cancelling and resuming, and
 * the delay before it appears.
 */
#include "shell/IndexBuildProgress.h"

IndexBuildProgress::IndexBuildProgress(QWidget* parent, int showAfterMs)
    : m_progress(parent, QStringLiteral("ovidal tesk:info"),
                 QStringLiteral("Préparation de la base pour des recherches rapides…\n"
                                "Vous pouvez annuler : la base reste utilisable, la préparation reprendra à la "
                                "prochaine ouverture."),
                 showAfterMs)
{
}
