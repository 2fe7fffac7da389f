// Decodes every hostile picture in a child process of its own and prints its peak memory growth, its time and its
// processor time (user and system; on a busy machine the time alone says little). Goals: under 300 MB and 2 s.
#include "support/HostilePictures.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    std::printf("%-44s %6s %8s %8s %8s\n", "picture", "shown", "peak MB", "ms", "cpu ms");
    int overGoal = 0;
    for (const HostilePictures::Case& c : HostilePictures::cases()) {
        const HostilePictures::ChildDecode run = HostilePictures::decodeInChild(c.bytes, c.view);
        const double peakMb = double(run.peakGrowthKb) / 1024.0;
        const bool over = !run.finished || peakMb >= 300.0 || run.cpuMs >= 2000;
        overGoal += over;
        const char* shown = !run.finished ? "crash" : run.decoded ? "yes" : "no";
        std::printf("%-44s %6s %8.1f %8lld %8lld%s\n", qPrintable(c.name), shown, peakMb, qint64(run.elapsedMs),
                    qint64(run.cpuMs), over ? "  over goal" : "");
    }
    return overGoal == 0 ? 0 : 1;
}
