#include "shell/IndexBuildProgress.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace {
// Events are handled at most this often while the build runs.
constexpr qint64 eventsEveryMs = 40;
} // namespace

IndexBuildProgress::IndexBuildProgress(QWidget* parent, int showAfterMs) : m_parent(parent), m_showAfterMs(showAfterMs)
{
    m_elapsed.start();
}

IndexBuildProgress::~IndexBuildProgress() = default;

bool IndexBuildProgress::step(int done, int total)
{
    const qint64 now = m_elapsed.elapsed();
    if (now < m_showAfterMs)
        return true;
    if (!m_dialog) {
        m_dialog = std::make_unique<QProgressDialog>(
            QStringLiteral("Préparation de la base pour des recherches rapides…\n"
                           "Vous pouvez annuler : la base reste utilisable, la préparation reprendra à la "
                           "prochaine ouverture."),
            QStringLiteral("Annuler"), 0, total, m_parent);
        m_dialog->setObjectName(QStringLiteral("indexBuildProgress"));
        m_dialog->setWindowTitle(QStringLiteral("ovidal tesk:info"));
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoReset(false);
        m_dialog->setAutoClose(false);
        m_dialog->show();
    }
    m_dialog->setMaximum(total);
    m_dialog->setValue(done);
    if (now - m_lastEvents >= eventsEveryMs || m_lastEvents == 0) {
        m_lastEvents = now;
        QCoreApplication::processEvents();
    }
    return !m_dialog->wasCanceled();
}
