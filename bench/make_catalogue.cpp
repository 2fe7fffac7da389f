// bench_make_catalogue <path> <books> [--covers]: writes a synthetic catalogue base for the benchmarks.
#include "SyntheticCatalogue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

// Takes an optional flag and two positional arguments, has SyntheticCatalogue write the base, then
// prints its size and the time taken. Exit code 2 means bad arguments, 1 a base that could not be
// made.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // Taken out before the count, so the flag may stand anywhere.
    const bool covers = args.removeAll(QStringLiteral("--covers")) > 0;
    bool ok = args.size() == 2;
    // toInt clears ok on text such as "12x", which then ends in the usage message.
    const int books = ok ? args[1].toInt(&ok) : 0;
    if (!ok || books <= 0) {
        std::fprintf(stderr, "usage: bench_make_catalogue <path> <books> [--covers]\n");
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    if (!SyntheticCatalogue::make(args[0], books, covers)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(args[0]));
        return 1;
    }
    const QString withCovers =
        covers ? QStringLiteral(" with JPEG covers of %1 bytes").arg(SyntheticCatalogue::cover().size()) : QString();
    std::printf("%s: %d books%s, %.1f MB, %.1f s\n", qPrintable(args[0]), books, qPrintable(withCovers),
                QFileInfo(args[0]).size() / 1e6, timer.elapsed() / 1000.0);
    return 0;
}
