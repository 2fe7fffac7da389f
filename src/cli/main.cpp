/*
 * Starts the command-line program: it sets the French locale and the signal handlers before any
 * command runs, then flushes both streams and returns the code from Cli::run() as the exit status.
 */
#include "cli/Cli.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTextStream>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Ovidal"));
    QCoreApplication::setApplicationName(QStringLiteral("Ovidal Tesk"));
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    Cli::catchInterrupts();
    QTextStream out(stdout);
    QTextStream err(stderr);
    Cli::Io io{out, err};
    const int code = Cli::run(QCoreApplication::arguments(), io);
    out.flush();
    err.flush();
    return code;
}
