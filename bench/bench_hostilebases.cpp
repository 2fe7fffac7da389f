// Opens every hostile base in a child process of its own, as the program opens a base (checks, lists, then a book
// added), and prints its outcome, its peak memory growth and its time. Goals: under 300 MB and 2 s.
#include "support/HostileBases.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 2;
    std::printf("%-48s %-13s %8s %8s\n", "base", "outcome", "peak MB", "ms");
    int overGoal = 0;
    int n = 0;
    for (const HostileBases::Case& c : HostileBases::cases()) {
        const QString path = dir.filePath(QStringLiteral("piege%1.ovd").arg(++n));
        HostileBases::make(path, c);
        const HostileBases::ChildOpening run = HostileBases::openInChild(path);
        const double peakMb = double(run.peakGrowthKb) / 1024.0;
        const bool over = !run.finished || peakMb >= 300.0 || run.elapsedMs >= 2000;
        overGoal += over;
        static const char* const outcomes[] = {"opened", "missing", "busy", "damaged", "not catalogue"};
        const char* outcome = run.finished ? outcomes[int(run.outcome)] : "crash";
        std::printf("%-48s %-13s %8.1f %8lld%s\n", qPrintable(c.name), outcome, peakMb, qint64(run.elapsedMs),
                    over ? "  over goal" : "");
    }
    return overGoal == 0 ? 0 : 1;
}
