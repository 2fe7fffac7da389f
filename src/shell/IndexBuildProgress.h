#pragma once

#include "kit/StepProgress.h"

// The progress dialog of a long index build: shown once the build has lasted showAfterMs, with a cancel
// button. step() is the build's progress callback.
class IndexBuildProgress
{
public:
    explicit IndexBuildProgress(QWidget* parent, int showAfterMs = 500);

    // Shows the progress, lets the window repaint; false once the user cancelled.
    bool step(int done, int total) { return m_progress.step(done, total); }

    // The dialog once shown, else nullptr.
    QProgressDialog* dialog() const { return m_progress.dialog(); }

private:
    StepProgress m_progress;
};
