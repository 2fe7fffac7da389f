#include "info/InfoController.h"

#include "info/AboutWindow.h"
#include "info/HistoryWindow.h"
#include "info/InfoTexts.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>

namespace {

// Failures are not reported: the view then shows whatever it can load.
void writePage(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(InfoTexts::donationPage().toUtf8());
}

// A window closed from its own button is hidden at once and destroyed once the click is over.
template <class W> void dispose(QPointer<W>& window)
{
    if (!window)
        return;
    window->hide();
    window->deleteLater();
    window = nullptr;
}

} // namespace

InfoController::InfoController(QWidget& mainWindow, QAbstractButton& aboutButton, const QString& folder)
    : m_main(mainWindow), m_folder(folder)
{
    connect(&aboutButton, &QAbstractButton::clicked, this, &InfoController::openAbout);
}

InfoController::~InfoController()
{
    if (m_history)
        QFile::remove(donationPagePath());
    delete m_history;
    delete m_about;
}

QString InfoController::donationPagePath() const
{
    return QDir(m_folder).filePath(QString::fromLatin1(InfoTexts::donationFileName));
}

void InfoController::openAbout()
{
    if (m_about)
        return;
    m_main.hide();
    m_about = new AboutWindow;
    connect(m_about->closeButton, &QPushButton::clicked, this, &InfoController::closeAbout);
    connect(m_about->historyButton, &QPushButton::clicked, this, &InfoController::openHistory);
    m_about->show();
}

void InfoController::closeAbout()
{
    m_main.show();
    dispose(m_about);
}

void InfoController::openHistory()
{
    if (!m_about || m_history)
        return;
    m_about->hide();
    m_history = new HistoryWindow;
    connect(m_history->closeButton, &QPushButton::clicked, this, &InfoController::closeHistory);
    m_history->showNotes(InfoTexts::releaseNotes());
    const QString path = donationPagePath();
    writePage(path);
    // Every special character of the path encoded: a "#" in a folder name does not start a fragment.
    m_history->webView->setSource(QUrl::fromLocalFile(path));
    m_history->show();
}

void InfoController::closeHistory()
{
    if (!m_history)
        return;
    if (m_about)
        m_about->show();
    QFile::remove(donationPagePath());
    dispose(m_history);
}
