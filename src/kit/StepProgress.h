#pragma once

#include <QElapsedTimer>
#include <QString>
#include <memory>

class QProgressDialog;
class QWidget;

// The progress dialog of long work done in steps: shown once the work has lasted showAfterMs, application
// modal, with a cancel button. step() is the work's Progress callback.
class StepProgress
{
public:
    StepProgress(QWidget* parent, QString caption, QString text, int showAfterMs = 500);
    ~StepProgress();
    StepProgress(const StepProgress&) = delete;
    StepProgress& operator=(const StepProgress&) = delete;

    // Shows the progress (a busy bar while total is 0), lets the windows repaint; false once the user
    // cancelled.
    bool step(qint64 done, qint64 total);
    // A new text for the dialog, shown at once when it is on screen.
    void setText(const QString& text);

    // The dialog once shown, else nullptr. Its objectName is "stepProgress".
    QProgressDialog* dialog() const { return m_dialog.get(); }
    bool cancelled() const { return m_cancelled; }

private:
    QWidget* m_parent;
    QString m_caption;
    QString m_text;
    int m_showAfterMs;
    QElapsedTimer m_elapsed;
    qint64 m_lastEvents = -1;
    bool m_cancelled = false;
    std::unique_ptr<QProgressDialog> m_dialog;
};
