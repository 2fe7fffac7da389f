#include "shell/QtDialogs.h"
#include "shell/Startup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QtDialogs dialogs;
    return Startup::runProgram(dialogs);
}
