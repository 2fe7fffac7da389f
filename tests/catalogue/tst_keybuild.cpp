#include "catalogue/FoldedKeys.h"
#include "catalogue/Folding.h"
#include "catalogue/RecordListModel.h"

#include <QRandomGenerator>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

// The folded keys of a list built on a worker thread while the list goes on being edited and searched.
class TestKeyBuild : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void searchesWhileKeysAreBuilt_data();
    void searchesWhileKeysAreBuilt();
    void newRowsDropTheBuildInFlight();
    void keystrokeWaitsForTheKeys();
};

namespace {

const QString samples[] = {
    QStringLiteral("L'Étranger"),    QStringLiteral("La Peste"),    QStringLiteral("Œuvres croisées"),
    QStringLiteral("ÉCOLE"),         QStringLiteral("Straße"),      QStringLiteral("Война и мир"),
    QStringLiteral("東京物語"),      QStringLiteral(""),            QStringLiteral("  deux  blancs "),
    QStringLiteral("Saint-Exupéry"), QStringLiteral("Camus Albert"), QStringLiteral("du côté de chez Swann"),
};
const QString searches[] = {
    QStringLiteral(""),  QStringLiteral("l"),   QStringLiteral("la p"), QStringLiteral("é"),
    QStringLiteral("oe"), QStringLiteral("мир"), QStringLiteral("京"),   QStringLiteral("exup"),
    QStringLiteral("cote"), QStringLiteral("strasse"),
};

// A builder held until released (or cancelled), so that the test decides when the worker finishes.
struct HeldBuilder {
    std::atomic<bool> release = false;
    std::atomic<int> cancelled = 0;
    RecordListModel::KeyBuilder builder()
    {
        return [this](const RecordRows& rows, const std::atomic<bool>& cancel) -> std::unique_ptr<FoldedKeys> {
            while (!release && !cancel)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (cancel) {
                ++cancelled;
                return nullptr;
            }
            return std::make_unique<FoldedKeys>(rows, &cancel);
        };
    }
};

void fill(RecordListModel& model, int rows, int seed)
{
    RecordRows list;
    for (int n = 0; n < rows; ++n)
        list.append(n + 1 + seed * 1000, samples[(n + seed) % int(std::size(samples))] + QString::number(n));
    model.setRows(std::move(list));
}

// Fills model and starts the build of its keys, which held keeps until released; searches do not wait for it.
void startHeldBuild(RecordListModel& model, HeldBuilder& held, int rows)
{
    model.setKeyBuilder(held.builder());
    model.setKeyWait(std::chrono::milliseconds(0));
    fill(model, rows, 0);
    model.prepareKeys();
}

void edit(RecordListModel& model, int edits, QRandomGenerator& random)
{
    for (int e = 0; e < edits; ++e) {
        const RecordRows& rows = model.rows();
        if (rows.size() > 2 && random.bounded(2)) {
            model.removeRowAt(int(random.bounded(uint(rows.size()))));
        } else {
            const QByteArray text = samples[random.bounded(int(std::size(samples)))].toUtf8();
            model.insertRow(int(random.bounded(uint(rows.size() + 1))), 5000 + e,
                            std::string_view(text.constData(), size_t(text.size())));
        }
    }
}

// Every search in both modes gives the rows that folding each row on its own gives.
void compareWithEveryRowFolded(RecordListModel& model)
{
    for (const QString& search : searches) {
        for (const bool wordStart : {false, true}) {
            std::vector<uint32_t> expected;
            for (size_t row = 0; row < model.rows().size(); ++row) {
                if (Folding::matches(search, model.rows().text(row), wordStart))
                    expected.push_back(uint32_t(row));
            }
            const auto how = wordStart ? FoldedKeys::Match::WordStart : FoldedKeys::Match::Start;
            QCOMPARE(model.match(Folding::fold(search), how), expected);
        }
    }
}

} // namespace

void TestKeyBuild::searchesWhileKeysAreBuilt_data()
{
    QTest::addColumn<int>("editsBefore"); // while the worker is held
    QTest::addColumn<bool>("searchBefore"); // a keystroke that cannot wait for the keys
    QTest::addColumn<int>("editsAfter");    // once the keys are installed
    QTest::newRow("built, then edited") << 0 << false << 200;
    QTest::newRow("edited while built") << 300 << false << 0;
    QTest::newRow("edited while built, then again") << 300 << false << 300;
    QTest::newRow("searched while built") << 0 << true << 0;
    QTest::newRow("edited and searched while built") << 300 << true << 100;
}

// Rows inserted and removed while the worker builds stop it, and the keys that arrive are those of the edited
// rows; a keystroke that comes first finds the same rows without them.
void TestKeyBuild::searchesWhileKeysAreBuilt()
{
    QFETCH(int, editsBefore);
    QFETCH(bool, searchBefore);
    QFETCH(int, editsAfter);
    QRandomGenerator random(uint(editsBefore * 7 + editsAfter));
    HeldBuilder held;
    RecordListModel model;
    startHeldBuild(model, held, 60);
    edit(model, editsBefore, random);
    if (searchBefore) {
        compareWithEveryRowFolded(model);
        QVERIFY(!model.hasKeys());
    }
    held.release = true;
    // Installed by the worker's call on this thread, without a search asking for them.
    QTRY_VERIFY(model.hasKeys());
    edit(model, editsAfter, random);
    compareWithEveryRowFolded(model);
    QCOMPARE(model.keys().size(), model.rows().size());
}

// New rows put in place while a build runs cancel it: keys of the rows that went are never installed.
void TestKeyBuild::newRowsDropTheBuildInFlight()
{
    HeldBuilder held;
    RecordListModel model;
    startHeldBuild(model, held, 40);
    fill(model, 25, 3);
    QCOMPARE(held.cancelled.load(), 1);
    QCoreApplication::processEvents();
    QVERIFY(!model.hasKeys());
    compareWithEveryRowFolded(model);
    held.release = true;
    QTRY_VERIFY(model.hasKeys());
    compareWithEveryRowFolded(model);

    // Rows swapped in the same way.
    held.release = false;
    model.replaceRows(RecordRows{{1, QStringLiteral("Élégie")}});
    QVERIFY(!model.hasKeys());
    model.prepareKeys();
    model.replaceRows(RecordRows{{2, QStringLiteral("Élan")}, {3, QStringLiteral("Ode")}, {4, QStringLiteral("élan")}});
    QCOMPARE(held.cancelled.load(), 2);
    held.release = true;
    QCOMPARE(model.match(Folding::fold(u"ÉLA"), FoldedKeys::Match::Start), (std::vector<uint32_t>{0, 2}));
    QTRY_VERIFY(model.hasKeys());
    compareWithEveryRowFolded(model);
}

// With time to wait, a keystroke that comes before the worker is done gets its answer from the keys.
void TestKeyBuild::keystrokeWaitsForTheKeys()
{
    RecordListModel model;
    model.setKeyWait(std::chrono::seconds(60));
    fill(model, 20000, 1);
    model.prepareKeys();
    const std::vector<uint32_t> found = model.match(Folding::fold(u"camus"), FoldedKeys::Match::Start);
    QVERIFY(model.hasKeys());
    QCOMPARE(found, FoldedKeys::matchByFolding(model.rows(), Folding::fold(u"camus"), FoldedKeys::Match::Start));
    QVERIFY(!found.empty());
}

QTEST_GUILESS_MAIN(TestKeyBuild)
#include "tst_keybuild.moc"
