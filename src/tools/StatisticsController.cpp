/*
 * Keeps a statistics window up to date with the open base, and saves or prints its charts. A
 * timer, the window's activation and open() all lead to refresh, which compares a Source (stamp of
 * the base, day, loan period) with the one last read and computes again only on a difference. A
 * successful read replaces m_statistics, from which the labels, the chart list, the chart and its
 * table are filled. m_reading keeps a second read from starting inside the first. Saving and
 * printing use the numbers already read and do not query the base again for them.
 */
#include "tools/StatisticsController.h"

#include "dialogs/Dialogs.h"
#include "kit/StepProgress.h"
#include "stats/Chart.h"
#include "stats/ChartExport.h"
#include "store/CatalogueBase.h"
#include "store/Clock.h"
#include "store/Preferences.h"
#include "tools/ChartView.h"
#include "tools/StatisticsWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableWidget>

namespace {
const QString caption = QStringLiteral("Ovidal tesk:Statistiques");

QFont pictureFont(const QFont& font)
{
    QFont bigger = font;
    // A font sized in pixels has a point size of -1 and is left as it is; 10 points become 16.
    if (font.pointSizeF() > 0)
        bigger.setPointSizeF(font.pointSizeF() * 1.6);
    return bigger;
}
} // namespace

StatisticsController::StatisticsController(CatalogueBase& base, Preferences& preferences, Dialogs& dialogs,
                                           Clock& clock, QWidget* owner)
    : m_base(base), m_preferences(preferences), m_dialogs(dialogs), m_clock(clock), m_owner(owner)
{
    // The timer is only set up here; open() starts it, and refresh stops it once the window is no
    // longer visible.
    m_check.setInterval(checkIntervalMs);
    connect(&m_check, &QTimer::timeout, this, [this] {
        // Not while a modal is open: the numbers follow once the user is back.
        if (!QApplication::activeModalWidget())
            refresh();
    });
}

// Defaulted here, where StatisticsWindow is a complete type, as deleting the window through
// m_window requires.
StatisticsController::~StatisticsController() = default;

void StatisticsController::open()
{
    // The window is built and connected once; later calls show the same one, with the chart that
    // was selected.
    if (!m_window) {
        m_window = std::make_unique<StatisticsWindow>(m_owner);
        StatisticsWindow* w = m_window.get();
        connect(w, &StatisticsWindow::activated, this, &StatisticsController::refresh);
        connect(w->refreshButton, &QPushButton::clicked, this, &StatisticsController::reload);
        connect(w->saveButton, &QPushButton::clicked, this, &StatisticsController::saveChart);
        connect(w->printButton, &QPushButton::clicked, this, &StatisticsController::printCharts);
        connect(w->chartList, &QListWidget::currentRowChanged, this, &StatisticsController::showTable);
    }
    // Must come before refresh, which does nothing but stop the timer for a window that is not
    // visible.
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    m_check.start();
    refresh();
}

StatisticsController::Source StatisticsController::currentSource()
{
    // These are the things the numbers depend on. The day counts too: past midnight the figures
    // are read again even if the base has not changed.
    return {Statistics::stamp(m_base), m_clock.today(), m_preferences.loanPeriodDays()};
}

void StatisticsController::refresh()
{
    if (!m_window || !m_window->isVisible()) {
        m_check.stop();
        return;
    }
    // A check that arrives during a read is dropped; the next one compares again.
    if (m_reading)
        return;
    const Source source = currentSource();
    if (m_source && *m_source == source)
        return;
    read(source);
}

void StatisticsController::reload()
{
    // Reads without comparing sources, so the button also retries a read that failed, which
    // refresh would not do for an unchanged source.
    if (m_window && !m_reading)
        read(currentSource());
}

void StatisticsController::read(const Source& source)
{
    // Set back to its former value on every way out, the early returns included; otherwise no
    // later read could start.
    const QScopedValueRollback<bool> reading(m_reading, true);
    Statistics::Result result;
    {
        // The progress display ends with this block, before a failure is told.
        StepProgress progress(m_window.get(), caption, QStringLiteral("Lecture des statistiques…"));
        result = Statistics::compute(m_base, {.today = source.today, .loanPeriodDays = source.loanPeriodDays},
                                     [&progress](qint64 done, qint64 total) { return progress.step(done, total); });
    }
    if (result.cancelled)
        return; // the numbers on view stay, and are read again at the next check
    // Read once, whether it worked or not: a failure is told once, not at every check.
    m_source = source;
    if (!result.statistics) {
        m_window->stateLabel->setText(QStringLiteral("Chiffres non lus"));
        m_dialogs.information(caption, result.error);
        return;
    }
    // From here on, pointers to the former tables are no longer to be used; shownTable looks them
    // up afresh for each caller.
    m_statistics = std::move(result.statistics);
    m_window->stateLabel->setText(QStringLiteral("Chiffres du ") +
                                  m_clock.now().toString(QStringLiteral("dd/MM/yyyy à HH:mm")));
    showNumbers();
}

void StatisticsController::showNumbers()
{
    StatisticsWindow& w = *m_window;
    const CollectionStatistics& s = *m_statistics;
    // Stops at the shorter of the two lists, so neither a missing label nor a missing row is
    // reached.
    for (qsizetype i = 0; i < w.summaryLabels.size() && i < s.summary.rows.size(); ++i) {
        const StatRow& row = s.summary.rows[i];
        // Two lines, so that the number is never the part cut off.
        w.summaryLabels[i]->setText(row.label + u'\n' + Chart::number(row.count));
    }
    // The list has no current row (-1) before it is first filled; the first chart is then chosen.
    const int current = std::max(0, w.chartList->currentRow());
    {
        // Clearing and filling the list would otherwise emit currentRowChanged and draw charts for
        // passing rows; showTable is called once at the end instead.
        const QSignalBlocker blocker(w.chartList);
        w.chartList->clear();
        for (const StatTable* table : s.tables())
            if (table != &s.summary)
                w.chartList->addItem(table->title);
        // Keeps the user's chart where it can: with 4 charts left, a former row 6 becomes 3. An
        // empty list gives -1, for which shownTable returns null.
        w.chartList->setCurrentRow(std::min(current, w.chartList->count() - 1));
    }
    showTable(w.chartList->currentRow());
}

const StatTable* StatisticsController::shownTable() const
{
    if (!m_statistics || !m_window)
        return nullptr;
    // List row 0 is tables()[1], since the summary must be the first table. The test on the size
    // covers a row past the end.
    const int row = m_window->chartList->currentRow();
    const QList<const StatTable*> tables = m_statistics->tables();
    // The summary is not in the list.
    return row >= 0 && row + 1 < tables.size() ? tables[row + 1] : nullptr;
}

void StatisticsController::showTable(int)
{
    // The signal's row is ignored: the table comes from the list's current row, the same way as
    // for saveChart.
    const StatTable* table = shownTable();
    if (!table)
        return;
    StatisticsWindow& w = *m_window;
    w.chartView->setTable(*table);
    QTableWidget* view = w.tableView;
    // Only the items go. The header labels are set again below because each table brings its own.
    view->clearContents();
    view->setRowCount(static_cast<int>(table->rows.size()));
    view->setHorizontalHeaderLabels({table->labelHeader, table->countHeader});
    for (int i = 0; i < table->rows.size(); ++i) {
        view->setItem(i, 0, new QTableWidgetItem(table->rows[i].label));
        auto* count = new QTableWidgetItem(Chart::number(table->rows[i].count));
        count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        view->setItem(i, 1, count);
    }
}

QString StatisticsController::reportTitle() const
{
    return QStringLiteral("Statistiques de la base ") + m_base.name() + QStringLiteral(" au ") +
           m_clock.today().toString(QStringLiteral("dd/MM/yyyy"));
}

void StatisticsController::saveChart()
{
    const StatTable* table = shownTable();
    if (!table)
        return;
    QString path = m_dialogs.saveFile(QStringLiteral("Enregistrer le graphique"),
                                      QStringLiteral("statistiques-") + table->key + QStringLiteral(".png"),
                                      QStringLiteral("Image PNG du graphique|*.png|Document PDF de tous les "
                                                     "graphiques|*.pdf"));
    if (path.isEmpty())
        return;
    // The format follows the suffix of the name, not the filter chosen: "Stats.PDF" gives the PDF
    // of all charts, "stats.png" the picture of the one shown.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool pdf = suffix == QLatin1String("pdf");
    // Any other suffix is kept and .png added: "stats" becomes "stats.png" and "stats.v2" becomes
    // "stats.v2.png".
    if (!pdf && suffix != QLatin1String("png"))
        path += QStringLiteral(".png");
    // Tested after the suffix is settled, since adding it can turn the name into that of an
    // existing file.
    if (QFileInfo::exists(path) && !m_dialogs.question(QStringLiteral("Ovidal tesk:Demande"),
                                                       QStringLiteral("Le fichier ") + path +
                                                           QStringLiteral(" existe déjà. Voulez-vous le remplacer ?")))
        return;
    const QFont font = m_window->font();
    // The picture gets the enlarged font, the PDF the window's own.
    const std::optional<QString> error = pdf ? ChartExport::savePdf(*m_statistics, reportTitle(), path, font)
                                             : ChartExport::savePng(*table, path, pictureFont(font));
    if (error) {
        m_dialogs.information(caption, *error);
        return;
    }
    m_dialogs.information(caption,
                          pdf ? QStringLiteral("Les graphiques ont été enregistrés dans ") + path + QLatin1Char('.')
                              : QStringLiteral("Le graphique a été enregistré dans ") + path + QLatin1Char('.'));
}

void StatisticsController::printCharts()
{
    if (!m_statistics)
        return;
    QPrinter printer(QPrinter::HighResolution);
    // The orientation is set before the preview is built on this printer, so its first pages are
    // already landscape.
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(reportTitle());
    QPrintPreviewDialog dialog(&printer, m_window.get());
    dialog.setObjectName(QStringLiteral("statisticsPreview"));
    // The preview asks for its pages again when its settings change. Copies of the numbers, title
    // and font keep each drawing the same, even if m_statistics is replaced meanwhile.
    const CollectionStatistics statistics = *m_statistics;
    const QString title = reportTitle();
    const QFont font = m_window->font();
    connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&statistics, &title, &font](QPrinter* target) {
        ChartExport::paintReport(*target, statistics, title, font);
    });
    m_dialogs.exec(dialog);
}
