// Decodes every hostile picture in a child process of its own and prints its peak memory growth and time.
// Goals: under 300 MB and 2 s each.
#include "support/HostilePictures.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    std::printf("%-44s %8s %10s %8s\n", "picture", "shown", "peak MB", "ms");
    int overGoal = 0;
    for (const HostilePictures::Case& c : HostilePictures::cases()) {
        const HostilePictures::ChildDecode run = HostilePictures::decodeInChild(c.bytes, c.view);
        const double peakMb = double(run.peakGrowthKb) / 1024.0;
        const bool over = !run.finished || peakMb >= 300.0 || run.elapsedMs >= 2000;
        overGoal += over;
        std::printf("%-44s %8s %10.1f %8lld%s\n", qPrintable(c.name),
                    !run.finished ? "crash"
                    : run.decoded ? "yes"
                                  : "no",
                    peakMb, qint64(run.elapsedMs), over ? "  over goal" : "");
    }
    return overGoal == 0 ? 0 : 1;
}
