#pragma once

#include "stats/Statistics.h"

#include <QDate>
#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>

class CatalogueBase;
class Clock;
class Dialogs;
class Preferences;
class StatisticsWindow;
class QWidget;

// The statistics window's controller: reads the numbers when the window opens and again whenever the base may
// hold others (a write of this program or of another one, another base, another day or loan period), saves and
// prints the charts.
class StatisticsController : public QObject
{
    Q_OBJECT
public:
    // owner: the window the statistics window belongs to (it stays above it).
    StatisticsController(CatalogueBase& base, Preferences& preferences, Dialogs& dialogs, Clock& clock, QWidget* owner);
    ~StatisticsController() override;

    // Builds the window when first asked, shows it and reads the numbers.
    void open();
    // Reads the numbers again if the window is shown and they may have changed; cheap otherwise (two pragmas).
    void refresh();
    // Reads the numbers again now.
    void reload();

    void saveChart();
    void printCharts();

    // The window once built, else nullptr.
    StatisticsWindow* window() const { return m_window.get(); }
    const std::optional<CollectionStatistics>& statistics() const { return m_statistics; }

    // Between two checks of the base while the window is shown.
    static constexpr int checkIntervalMs = 2000;

private:
    struct Source {
        Statistics::Stamp stamp;
        QDate today;
        int loanPeriodDays = 0;
        bool operator==(const Source&) const = default;
    };
    Source currentSource();
    void read(const Source& source);
    void showNumbers();
    void showTable(int row);
    const StatTable* shownTable() const;
    QString reportTitle() const;

    CatalogueBase& m_base;
    Preferences& m_preferences;
    Dialogs& m_dialogs;
    Clock& m_clock;
    QWidget* m_owner;
    std::unique_ptr<StatisticsWindow> m_window;
    std::optional<CollectionStatistics> m_statistics;
    std::optional<Source> m_source;
    QTimer m_check;
    bool m_reading = false;
};
