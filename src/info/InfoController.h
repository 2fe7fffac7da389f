#pragma once

#include "info/AboutWindow.h"
#include "info/HistoryWindow.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QAbstractButton;
class QWidget;

// The about and version history windows: each built when it opens and destroyed when it closes, so that
// only one of the main, about and history windows is shown at a time. The donation page exists only while
// the history window is open.
class InfoController : public QObject
{
    Q_OBJECT
public:
    // folder: where the donation page is written while the history window is open.
    InfoController(QWidget& mainWindow, QAbstractButton& aboutButton, const QString& folder);
    ~InfoController() override;

    void openAbout();
    void closeAbout();
    void openHistory();
    void closeHistory();

    AboutWindow* aboutWindow() const { return m_about; }
    HistoryWindow* historyWindow() const { return m_history; }
    // Full path of the donation page.
    QString donationPagePath() const;

private:
    QWidget& m_main;
    QString m_folder;
    QPointer<AboutWindow> m_about;
    QPointer<HistoryWindow> m_history;
};
