#pragma once

#include "stats/Statistics.h"

#include <QFont>
#include <QSize>
#include <QString>
#include <optional>

class QPagedPaintDevice;

// The charts saved and printed, drawn by Chart like the window's.
namespace ChartExport {

// Size of a saved picture of one chart.
inline constexpr QSize pictureSize{1200, 800};

// Writes table's chart as a PNG picture, replacing path only once the whole file is written. The French reason
// when it could not be written.
std::optional<QString> savePng(const StatTable& table, const QString& path, const QFont& font,
                               const QSize& size = pictureSize);

// Every chart, one a page, after a first page with the title and the summary numbers; for a printer or a PDF.
void paintReport(QPagedPaintDevice& device, const CollectionStatistics& statistics, const QString& title,
                 const QFont& font);

// The report as a PDF document at path, written whole or not at all.
std::optional<QString> savePdf(const CollectionStatistics& statistics, const QString& title, const QString& path,
                               const QFont& font);

} // namespace ChartExport
