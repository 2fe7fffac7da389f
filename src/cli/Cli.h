#pragma once

#include "store/Progress.h"

#include <QCommandLineOption>
#include <QDate>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

class CatalogueBase;
class QCommandLineParser;
class QTextStream;

// The command-line companion: one small dispatcher over the sub-commands, each in a file of its own that
// registers itself and calls the same classes as the windows. Data go to standard output, messages to
// standard error, in French.
namespace Cli {

enum ExitCode {
    Success = 0,
    Failure = 1, // the work failed; nothing was written
    Usage = 2,   // the command line is wrong
};

struct Io {
    QTextStream& out;
    QTextStream& err;
};

struct Command {
    QString name;
    // One line for the list of commands.
    QString summary;
    // Positional arguments in the usage line, e.g. {"BASE", "FICHIER"}; optional ones in brackets, after the
    // required ones ("[DOSSIER]").
    QStringList arguments;
    QList<QCommandLineOption> options;
    // Runs with the parsed command line; positional holds the arguments after the command's name.
    std::function<int(const QCommandLineParser& parser, const QStringList& positional, Io& io)> run;
    // Place in the list of commands.
    int order = 100;
};

// Registers a command; used through a static Registration object in the command's file.
void registerCommand(Command command);
struct Registration {
    explicit Registration(Command command) { registerCommand(std::move(command)); }
};

// The whole program: arguments as QCoreApplication::arguments() gives them. Returns the exit code.
int run(const QStringList& arguments, Io& io);

// One error line on standard error: "ovidal-tesk-cli : " and the message.
void error(Io& io, const QString& message);

// Opens path as the catalogue base without writing anything (no index is built); on failure the message
// names the file and the cause, and false is returned.
bool openBase(CatalogueBase& base, const QString& path, Io& io);

// The day an option gives as JJ/MM/AAAA, today when it is not set; nothing (told) when it is not a date.
std::optional<QDate> dayOption(const QCommandLineParser& parser, const QCommandLineOption& option, Io& io);
// The loan period an option gives in days, the program's preference when it is not set; nothing (told) when it is
// out of the preference's range.
std::optional<int> loanPeriodOption(const QCommandLineParser& parser, const QCommandLineOption& option, Io& io);
// A field of a tab-separated line: tabs and line breaks become spaces.
QString tabField(QString text);

// Catches Ctrl-C and termination requests from now on: the work stops at its next step and rolls back.
void catchInterrupts();
bool interrupted();
// A Progress for long work: false once interrupted; with report, prints the percentage to standard error.
Progress progress(Io& io, bool report);

} // namespace Cli
