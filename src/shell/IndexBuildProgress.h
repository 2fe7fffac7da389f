#pragma once

#include <QElapsedTimer>
#include <memory>

class QProgressDialog;
class QWidget;

// The progress dialog of a long index build: shown once the build has lasted showAfterMs, with a cancel
// button. step() is the build's progress callback.
class IndexBuildProgress
{
public:
    explicit IndexBuildProgress(QWidget* parent, int showAfterMs = 500);
    ~IndexBuildProgress();
    IndexBuildProgress(const IndexBuildProgress&) = delete;
    IndexBuildProgress& operator=(const IndexBuildProgress&) = delete;

    // Shows the progress, lets the window repaint; false once the user cancelled.
    bool step(int done, int total);

    // The dialog once shown, else nullptr.
    QProgressDialog* dialog() const { return m_dialog.get(); }

private:
    QWidget* m_parent;
    int m_showAfterMs;
    QElapsedTimer m_elapsed;
    qint64 m_lastEvents = 0;
    std::unique_ptr<QProgressDialog> m_dialog;
};
