#include "shell/QtDialogs.h"
#include "shell/Startup.h"
#include "store/StartupTrace.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    StartupTrace::mark("main");
    QApplication app(argc, argv);
    StartupTrace::mark("application made");
    // The program's own preferences (QSettings) live under these names.
    QCoreApplication::setOrganizationName(QStringLiteral("Ovidal"));
    QCoreApplication::setApplicationName(QStringLiteral("Ovidal Tesk"));
    // The installed menu entry, by which desktops know the program's windows.
    QGuiApplication::setDesktopFileName(QStringLiteral(OVIDAL_APP_ID));
    QtDialogs dialogs;
    return Startup::runProgram(dialogs);
}
