/*
 * Dispatches the command line to the registered sub-commands and gives them their common helpers.
 * Commands add themselves to one shared list during static initialisation, before main() calls
 * run(). run() answers the general requests itself, finds the command by name, parses its options,
 * checks the number of arguments and only then calls its function, whose result becomes the exit
 * code. An interruption travels through one atomic flag: the signal handler sets it, and the
 * callbacks made by progress() read it and ask the work to stop.
 */
#include "cli/Cli.h"

#include "catalogue/BaseMessages.h"
#include "catalogue/Dates.h"
#include "store/CatalogueBase.h"
#include "store/Preferences.h"

#include <QCommandLineParser>
#include <QTextStream>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <vector>

namespace Cli {
namespace {

const QString programName = QStringLiteral("ovidal-tesk-cli");

// The list is a local static, built at the first call: registrations run from other files during
// static initialisation, whose order between files is not fixed, so a global vector might not
// exist yet.
std::vector<Command>& commands()
{
    static std::vector<Command> all;
    return all;
}

std::atomic<bool> interruptFlag{false};

// Only sets the flag, since a signal handler may not allocate or print. Nothing clears it
// afterwards: once interrupted, the program stays so until it ends.
extern "C" void onInterrupt(int)
{
    interruptFlag.store(true);
}

// The pointer leads into the shared list, and a later registration could invalidate it.
const Command* findCommand(const QString& name)
{
    for (const Command& command : commands())
        if (command.name == name)
            return &command;
    return nullptr;
}

// Counts the arguments not written in brackets: {"BASE", "[DOSSIER]"} gives 1.
int requiredCount(const Command& command)
{
    return static_cast<int>(std::count_if(command.arguments.begin(), command.arguments.end(),
                                          [](const QString& a) { return !a.startsWith(QLatin1Char('[')); }));
}

// Gives for example "-h, --help", or "--format FORMAT" for an option that takes a value.
QString optionNames(const QCommandLineOption& option)
{
    QStringList names;
    for (const QString& name : option.names())
        names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    QString text = names.join(QStringLiteral(", "));
    if (!option.valueName().isEmpty())
        text += QLatin1Char(' ') + option.valueName();
    return text;
}

void printGeneralHelp(QTextStream& stream)
{
    stream << "Utilisation : " << programName << " COMMANDE [ARGUMENTS] [OPTIONS]\n\n"
           << "Le compagnon en ligne de commande d'Ovidal Tesk, sur les mêmes bases (.ovd).\n\n"
           << "Commandes :\n";
    std::vector<const Command*> sorted;
    for (const Command& command : commands())
        sorted.push_back(&command);
    // Sorts pointers, leaving the list itself untouched; commands with the same order stay in the
    // order they were registered.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Command* a, const Command* b) { return a->order < b->order; });
    int width = 0;
    for (const Command* command : sorted)
        width = std::max(width, static_cast<int>(command->name.size()));
    for (const Command* command : sorted)
        stream << "  " << command->name.leftJustified(width + 2) << command->summary << '\n';
    stream << "\n" << programName << " COMMANDE --help donne l'aide d'une commande.\n";
}

void printCommandHelp(const Command& command, QTextStream& stream)
{
    stream << "Utilisation : " << programName << ' ' << command.name;
    for (const QString& argument : command.arguments)
        stream << ' ' << argument;
    if (!command.options.isEmpty())
        stream << " [OPTIONS]";
    stream << "\n\n" << command.summary << "\n\nOptions :\n";
    QList<QCommandLineOption> all = command.options;
    // Help belongs to no command's own options, as run() adds it to every parser; it is added here
    // to a copy so that it is listed too.
    all << QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Affiche cette aide."));
    int width = 0;
    for (const QCommandLineOption& option : all)
        width = std::max(width, static_cast<int>(optionNames(option).size()));
    for (const QCommandLineOption& option : all)
        stream << "  " << optionNames(option).leftJustified(width + 2) << option.description() << '\n';
}

} // namespace

void registerCommand(Command command)
{
    commands().push_back(std::move(command));
}

void error(Io& io, const QString& message)
{
    io.err << programName << " : " << message << '\n';
    io.err.flush();
}

int run(const QStringList& arguments, Io& io)
{
    const QStringList rest = arguments.mid(1);
    if (rest.isEmpty()) {
        // Help shown for want of a command is an error and goes to standard error; help that was
        // asked for goes to standard output with Success.
        printGeneralHelp(io.err);
        return Usage;
    }
    const QString& name = rest.first();
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        printGeneralHelp(io.out);
        return Success;
    }
    if (name == QLatin1String("--version")) {
        io.out << programName << ' ' << OVIDAL_VERSION_TEXT << '\n';
        return Success;
    }
    const Command* command = findCommand(name);
    if (!command) {
        error(io, QStringLiteral("commande inconnue « %1 ». « %2 --help » donne la liste des commandes.")
                      .arg(name, programName));
        return Usage;
    }

    QCommandLineParser parser;
    // Reads "-format" as "--format" and not as a cluster of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(command->options);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    parser.addOption(help);
    QStringList forParser = rest;
    // The parser skips the first element as the program's name. Putting the command there keeps
    // its name out of the positional arguments.
    forParser[0] = programName + QLatin1Char(' ') + name;
    // parse() hands errors back, where process() would print them and exit by itself.
    if (!parser.parse(forParser)) {
        // Qt words its errors in English: they are recognised by their beginning and told again in
        // French. The option is taken from between the first quotes, so "Missing value after
        // '--format'." gives --format. Any other error is shown as Qt words it.
        QString text = parser.errorText();
        if (text.startsWith(QLatin1String("Unknown option")))
            text = QStringLiteral("option inconnue : ") + parser.unknownOptionNames().join(QStringLiteral(", "));
        else if (text.startsWith(QLatin1String("Missing value")))
            text = QStringLiteral("une valeur manque après l'option ") + text.section(QLatin1Char('\''), 1, 1);
        else if (text.startsWith(QLatin1String("Unexpected value")))
            text = QStringLiteral("l'option ") + text.section(QLatin1Char('\''), 1, 1) +
                   QStringLiteral(" ne prend pas de valeur");
        error(io, text + QStringLiteral(" (« %1 %2 --help » pour l'aide).").arg(programName, name));
        return Usage;
    }
    // Comes before the count of arguments, so that "export --help" works without BASE and FICHIER.
    if (parser.isSet(help)) {
        printCommandHelp(*command, io.out);
        return Success;
    }
    const QStringList positional = parser.positionalArguments();
    const int required = requiredCount(*command);
    // Commands may index their required arguments without checking because of this test. For
    // backup it lets 1 or 2 arguments through.
    if (positional.size() < required || positional.size() > command->arguments.size()) {
        QString expected = command->arguments.join(QLatin1Char(' '));
        error(
            io,
            QStringLiteral("arguments attendus : %1 (« %2 %3 --help » pour l'aide).").arg(expected, programName, name));
        return Usage;
    }
    return command->run(parser, positional, io);
}

// endOpening() follows only a beginOpening() that returned Opened; after any other outcome the
// caller must not use the base.
bool openBase(CatalogueBase& base, const QString& path, Io& io)
{
    const CatalogueBase::OpenOutcome outcome = base.beginOpening(path);
    if (outcome != CatalogueBase::OpenOutcome::Opened) {
        error(io, BaseMessages::openFailure(outcome, path));
        return false;
    }
    base.endOpening();
    return true;
}

void catchInterrupts()
{
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
}

bool interrupted()
{
    return interruptFlag.load();
}

// The callback keeps a reference to io, which must outlive it. last starts at -1 so that 0 % is
// shown too, and a percentage is printed only when it changes: 50 of 200 gives 25. The carriage
// return lets each one overwrite the last. A total of zero prints nothing and avoids the division.
// Interruption is reported even when report is false.
Progress progress(Io& io, bool report)
{
    return [&io, report, last = -1](qint64 done, qint64 total) mutable {
        if (report && total > 0) {
            const int percent = static_cast<int>(done * 100 / total);
            if (percent != last) {
                last = percent;
                io.err << percent << " %\r";
                io.err.flush();
            }
        }
        return !interrupted();
    };
}

std::optional<QDate> dayOption(const QCommandLineParser& parser, const QCommandLineOption& option, Io& io)
{
    if (!parser.isSet(option))
        return QDate::currentDate();
    const std::optional<qint64> day = Dates::readShortForm(parser.value(option));
    if (!day) {
        error(io, QStringLiteral("« %1 » n'est pas une date JJ/MM/AAAA.").arg(parser.value(option)));
        return std::nullopt;
    }
    return Dates::dateOf(*day);
}

std::optional<int> loanPeriodOption(const QCommandLineParser& parser, const QCommandLineOption& option, Io& io)
{
    if (!parser.isSet(option))
        return Preferences().loanPeriodDays();
    bool ok = false;
    const int days = parser.value(option).toInt(&ok);
    // Text that is not a number and a number out of range get the same message, which names both
    // limits.
    if (!ok || days < Preferences::minLoanPeriodDays || days > Preferences::maxLoanPeriodDays) {
        error(io, QStringLiteral("la durée d'un prêt est un nombre de jours de %1 à %2.")
                      .arg(Preferences::minLoanPeriodDays)
                      .arg(Preferences::maxLoanPeriodDays));
        return std::nullopt;
    }
    return days;
}

QString tabField(QString text)
{
    // Replaces character for character, so a CR LF pair becomes two spaces.
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}

} // namespace Cli
