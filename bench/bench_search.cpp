// bench_search [--sizes 100000,1000000] [--runs <n>]
//
// Times (thread processor time) the accent-blind searches of the lists in memory, on synthetic French titles, authors
// ("NOM Prénom", books / 5) and publishers (books / 50) with accents, ligatures and apostrophes, as the lists hold
// them. Medians in ms over the runs, and beside each its floor in the same run:
//   key build     folding the three lists into their keys  | floor: copying the same texts once
//   worker build  the same started on workers as the program does: the user-interface thread's part, and the
//                 wall-clock until the keys are installed
//   keystroke     one search of the book list, rows matched and given to the list model as its filter; typed
//                 from the empty field, and a letter added to the last search  | floor: a byte prefix compare
//                 of every title as stored (no folding, no words)
//   keys memory   bytes the keys of the three lists hold   | floor: the bytes of the rows they are made from
// Goals: key build under 500 ms at 1 000 000 books, a keystroke under 15 ms at 1 000 000 and 5 ms at 100 000,
// keys under 100 MB at 1 000 000.

#include "BenchTiming.h"
#include "catalogue/FoldedKeys.h"
#include "catalogue/Folding.h"
#include "catalogue/RecordListModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace {

// On a shared machine the thread's processor time is the steadier figure: medians of it, floor and action timed in
// turns run by run, after one untimed warm-up of each.
double threadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

std::pair<double, double> alternatedMediansMs(const BenchTiming::Action& floor, const BenchTiming::Action& action,
                                              int runs, const BenchTiming::Action& prepare = {})
{
    floor(0);
    if (prepare)
        prepare(0);
    action(0);
    std::vector<double> floorTimes, actionTimes;
    for (int run = 1; run <= runs; ++run) {
        double start = threadMs();
        floor(run);
        floorTimes.push_back(threadMs() - start);
        if (prepare)
            prepare(run);
        start = threadMs();
        action(run);
        actionTimes.push_back(threadMs() - start);
    }
    const auto median = [runs](std::vector<double>& times) {
        std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
        return times[static_cast<size_t>(runs / 2)];
    };
    return {median(floorTimes), median(actionTimes)};
}

const char* const firstWords[] = {"Le",     "La",       "Les",        "L'",         "Un",      "Une",     "Mémoires",
                                  "Voyage", "Histoire", "Légende",    "Rêves",      "Lumière", "Forêt",   "Château",
                                  "Île",    "Été",      "Éloge",      "Cœur",       "Âme",     "Étoiles", "Œuvres",
                                  "Leçons", "Récits",   "Caractères", "Misérables", "Paix"};
const char* const nouns[] = {"jardin", "silence", "mer",           "nuit",   "forêt",  "rivière", "mémoire", "lumière",
                             "sœur",   "été",     "étoile",        "île",    "désert", "océan",   "château", "rêves",
                             "larmes", "cœur",    "ex\xC3\xA6quo", "straße", "l’exil", "peste",   "Paris",   "ÉCOLE"};
const char* const links[] = {" de la ", " du ", " des ", " et le ", " sous la ", " dans l’", " au ", " sans "};
const char* const familyNames[] = {"MARTIN", "BERNARD", "DUBOIS", "LEFÈVRE", "ÉLUARD",   "D'ALEMBERT", "MÜLLER",
                                   "FAURE",  "GARÇON",  "NOËL",   "LAMBERT", "ROUSSEAU", "CHEVALIER",  "BŒUF"};
const char* const firstNames[] = {"Jean",  "Marie",  "Hélène", "François", "Émile", "Élise",
                                  "Irène", "Agathe", "Honoré", "Céline",   "Zoé",   "Loïc"};

struct Lists {
    RecordRows books;
    RecordRows authors;
    RecordRows publishers;
};

Lists makeLists(int books)
{
    std::mt19937_64 random(static_cast<std::mt19937_64::result_type>(books));
    const auto pick = [&](const auto& words) {
        return std::string(words[std::uniform_int_distribution<size_t>(0, std::size(words) - 1)(random)]);
    };
    Lists lists;
    for (int id = 1; id <= books; ++id) {
        std::string title = pick(firstWords);
        title += (title.back() == '\'' ? "" : " ") + pick(nouns) + pick(links) + pick(nouns);
        lists.books.appendUtf8(id, title);
    }
    for (int id = 1; id <= books / 5; ++id)
        lists.authors.appendUtf8(id, pick(familyNames), pick(firstNames));
    for (int id = 1; id <= books / 50; ++id)
        lists.publishers.appendUtf8(id, "Éditions " + pick(familyNames));
    return lists;
}

size_t rowBytes(const RecordRows& rows)
{
    return static_cast<size_t>(rows.textBytes()) + rows.size() * (sizeof(qint64) + 2 * sizeof(size_t));
}

// Copies every text once: the least that any making of keys from the rows costs.
void copyTexts(const Lists& lists)
{
    std::string copy;
    for (const RecordRows* rows : {&lists.books, &lists.authors, &lists.publishers}) {
        copy.clear();
        copy.reserve(static_cast<size_t>(rows->textBytes()));
        for (size_t row = 0; row < rows->size(); ++row)
            copy.append(rows->utf8(row));
        volatile char sink = copy.empty() ? 0 : copy.back();
        (void)sink;
    }
}

// A byte prefix compare of every row as stored: the least that any search over the rows costs.
size_t storedPrefix(const RecordRows& rows, std::string_view typed)
{
    size_t found = 0;
    for (size_t row = 0; row < rows.size(); ++row) {
        const std::string_view text = rows.utf8(row);
        found += text.size() >= typed.size() && std::memcmp(text.data(), typed.data(), typed.size()) == 0;
    }
    return found;
}

struct Keystroke {
    const char* name;
    FoldedKeys::Match how;
    const char* before; // the search shown before the keystroke ("" for the empty field)
    const char* typed;
};

const Keystroke keystrokes[] = {
    {"start, empty -> l", FoldedKeys::Match::Start, "", "l"},
    {"start, l -> le", FoldedKeys::Match::Start, "l", "le"},
    {"start, empty -> e (accents)", FoldedKeys::Match::Start, "", "e"},
    {"contains, empty -> p", FoldedKeys::Match::WordStart, "", "p"},
    {"contains, empty -> e", FoldedKeys::Match::WordStart, "", "e"},
    {"contains, e -> et", FoldedKeys::Match::WordStart, "e", "et"},
    {"contains, empty -> coeur", FoldedKeys::Match::WordStart, "", "coeur"},
};

void runSize(int books, int runs)
{
    std::printf("\n%d books (%d authors, %d publishers)\n", books, books / 5, books / 50);
    const Lists lists = makeLists(books);
    const auto [copyMs, buildMs] = alternatedMediansMs([&](int) { copyTexts(lists); },
                                                       [&](int) {
                                                           FoldedKeys books(lists.books);
                                                           FoldedKeys authors(lists.authors);
                                                           FoldedKeys publishers(lists.publishers);
                                                       },
                                                       runs);
    const double buildGoal = 500;
    std::printf("  %-34s %9s %9s %12s\n", "", "floor", "ms", "goal");
    std::printf("  %-34s %9.2f %9.2f %9s %-3s\n", "key build, three lists", copyMs, buildMs, "< 500",
                buildMs < buildGoal ? "met" : "MISSED");

    // The same build as the program starts it: on a worker from a copy of each list. Timed: the user-interface
    // thread's part (the copies) and the wall-clock until the three lists' keys are installed.
    {
        std::vector<double> uiMs, readyMs;
        for (int run = 0; run <= runs; ++run) {
            RecordListModel models[3];
            models[0].setRows(RecordRows(lists.books));
            models[1].setRows(RecordRows(lists.authors));
            models[2].setRows(RecordRows(lists.publishers));
            QElapsedTimer wall;
            wall.start();
            const double start = threadMs();
            for (RecordListModel& m : models)
                m.prepareKeys();
            const double ui = threadMs() - start;
            while (!(models[0].hasKeys() && models[1].hasKeys() && models[2].hasKeys()))
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            if (run > 0) {
                uiMs.push_back(ui);
                readyMs.push_back(double(wall.nsecsElapsed()) / 1e6);
            }
        }
        std::sort(uiMs.begin(), uiMs.end());
        std::sort(readyMs.begin(), readyMs.end());
        std::printf("  %-34s %9s %9.2f %9s (ms of the user-interface thread)\n", "worker build, three lists", "",
                    uiMs[uiMs.size() / 2], "");
        std::printf("  %-34s %9s %9.2f %9s (ms until installed, wall-clock)\n", "", "", readyMs[readyMs.size() / 2],
                    "");
    }

    RecordListModel model;
    model.setRows(RecordRows(lists.books));
    const FoldedKeys& keys = model.keys();
    const double keystrokeGoal = books >= 1000000 ? 15 : 5;
    for (const Keystroke& k : keystrokes) {
        const std::string before = Folding::fold(QString::fromUtf8(k.before));
        const std::string typed = Folding::fold(QString::fromUtf8(k.typed));
        std::vector<uint32_t> shown;
        size_t matched = 0;
        const auto [floorMs, ms] =
            alternatedMediansMs([&](int) { storedPrefix(lists.books, typed); },
                                [&](int) {
                                    const bool narrows = !before.empty();
                                    std::vector<uint32_t> rows = keys.match(typed, k.how, narrows ? &shown : nullptr);
                                    matched = rows.size();
                                    model.setFilter(std::move(rows));
                                },
                                runs,
                                [&](int) {
                                    shown = before.empty() ? std::vector<uint32_t>{} : keys.match(before, k.how);
                                    model.clearFilter();
                                });
        std::printf("  %-34s %9.3f %9.3f %7s%-2g %-3s %zu rows\n", k.name, floorMs, ms, "< ", keystrokeGoal,
                    ms < keystrokeGoal ? "met" : "MISSED", matched);
    }

    const FoldedKeys authors(lists.authors);
    const FoldedKeys publishers(lists.publishers);
    const double keyMb = double(keys.memoryBytes() + authors.memoryBytes() + publishers.memoryBytes()) / 1e6;
    const double rowMb = double(rowBytes(lists.books) + rowBytes(lists.authors) + rowBytes(lists.publishers)) / 1e6;
    std::printf("  %-34s %9.1f %9.1f %9s %-3s (MB)\n", "keys memory, three lists", rowMb, keyMb, "< 100",
                keyMb < 100 ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList sizes = {QStringLiteral("100000"), QStringLiteral("1000000")};
    int runs = 9;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--sizes"))
            sizes = args[i + 1].split(u',');
        else if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
    }
    for (const QString& size : sizes)
        runSize(size.toInt(), runs);
    return 0;
}
