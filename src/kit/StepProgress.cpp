/*
 * Shows a progress dialog for long work that reports through step(). The clock starts at
 * construction; steps within the delay return at once, and the first one after it creates the
 * dialog. Once cancelled, the object stays cancelled.
 */
#include "kit/StepProgress.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace {
// Events are handled at most this often while the work runs.
constexpr qint64 eventsEveryMs = 40;
// The dialog's bar counts in at most this many steps (an int), whatever the unit of the work.
constexpr qint64 barSteps = 1000000;
} // namespace

StepProgress::StepProgress(QWidget* parent, QString caption, QString text, int showAfterMs)
    : m_parent(parent), m_caption(std::move(caption)), m_text(std::move(text)), m_showAfterMs(showAfterMs)
{
    m_elapsed.start();
}

// Defined here, where QProgressDialog is a complete type, as the unique_ptr needs to delete it.
StepProgress::~StepProgress() = default;

bool StepProgress::step(qint64 done, qint64 total)
{
    const qint64 now = m_elapsed.elapsed();
    if (now < m_showAfterMs)
        return !m_cancelled;
    if (!m_dialog) {
        m_dialog = std::make_unique<QProgressDialog>(m_text, QStringLiteral("Annuler"), 0, 0, m_parent);
        m_dialog->setObjectName(QStringLiteral("stepProgress"));
        m_dialog->setWindowTitle(m_caption);
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setMinimumDuration(0);
        // Without these two the dialog would reset and hide itself on reaching its maximum, even
        // if more steps follow.
        m_dialog->setAutoReset(false);
        m_dialog->setAutoClose(false);
        m_dialog->show();
    }
    if (total > 0) {
        // Large totals are scaled to fit an int: 3000000 of 4000000 shows as 750000 of 1000000.
        const qint64 shown = std::clamp(done, qint64(0), total);
        m_dialog->setMaximum(static_cast<int>(std::min(total, barSteps)));
        m_dialog->setValue(static_cast<int>(total <= barSteps ? shown : shown * barSteps / total));
    } else {
        m_dialog->setMaximum(0);
        m_dialog->setValue(0);
    }
    if (m_lastEvents < 0 || now - m_lastEvents >= eventsEveryMs) {
        m_lastEvents = now;
        QCoreApplication::processEvents();
    }
    if (m_dialog->wasCanceled())
        m_cancelled = true;
    return !m_cancelled;
}

void StepProgress::setText(const QString& text)
{
    m_text = text;
    if (m_dialog)
        m_dialog->setLabelText(text);
}
