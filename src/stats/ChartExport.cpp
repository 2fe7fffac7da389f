#include "stats/ChartExport.h"

#include "stats/Chart.h"

#include <QFontMetricsF>
#include <QImageWriter>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace ChartExport {
namespace {

QString writeFailure(const QString& path, const QString& cause)
{
    return QStringLiteral("Le fichier ") + path + QStringLiteral(" n'a pas pu être écrit (") + cause +
           QStringLiteral(").");
}

// The summary numbers as lines of text at the top of rect; the height they took.
qreal paintSummary(QPainter& painter, const CollectionStatistics& statistics, const QString& title, const QRectF& rect,
                   const QFont& font)
{
    QFont titleFont = font;
    titleFont.setBold(true);
    if (font.pointSizeF() > 0)
        titleFont.setPointSizeF(font.pointSizeF() * 1.5);
    const QFontMetricsF titleMetrics(titleFont, painter.device());
    const QFontMetricsF metrics(font, painter.device());
    qreal y = rect.top();
    painter.setPen(Qt::black);
    painter.setFont(titleFont);
    painter.drawText(QRectF(rect.left(), y, rect.width(), titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(title, Qt::ElideRight, rect.width()));
    y += titleMetrics.height() * 1.5;
    painter.setFont(font);
    for (const StatRow& row : statistics.summary.rows) {
        const QString line = row.label + QStringLiteral(" : ") + Chart::number(row.count);
        painter.drawText(QRectF(rect.left(), y, rect.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(line, Qt::ElideRight, rect.width()));
        y += metrics.height() * 1.3;
    }
    return y - rect.top() + metrics.height();
}

} // namespace

std::optional<QString> savePng(const StatTable& table, const QString& path, const QFont& font, const QSize& size)
{
    const QImage picture = Chart::image(table, size, font);
    if (picture.isNull())
        return writeFailure(path, QStringLiteral("mémoire insuffisante pour l'image"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return writeFailure(path, file.errorString());
    QImageWriter writer(&file, "png");
    if (!writer.write(picture)) {
        file.cancelWriting();
        return writeFailure(path, writer.errorString());
    }
    if (!file.commit())
        return writeFailure(path, file.errorString());
    return std::nullopt;
}

void paintReport(QPagedPaintDevice& device, const CollectionStatistics& statistics, const QString& title,
                 const QFont& font)
{
    QPainter painter(&device);
    if (!painter.isActive())
        return;
    const QRectF page(QPointF(0, 0), QSizeF(device.width(), device.height()));
    const qreal summaryHeight = paintSummary(painter, statistics, title, page, font);
    // The first chart shares the first page with the summary, each other one has a page of its own.
    bool first = true;
    for (const StatTable* table : statistics.tables()) {
        if (table == &statistics.summary)
            continue;
        if (first) {
            Chart::draw(painter, *table, page.adjusted(0, summaryHeight, 0, 0), font);
            first = false;
            continue;
        }
        device.newPage();
        Chart::draw(painter, *table, page, font);
    }
}

std::optional<QString> savePdf(const CollectionStatistics& statistics, const QString& title, const QString& path,
                               const QFont& font)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return writeFailure(path, file.errorString());
    {
        QPdfWriter writer(&file);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Ovidal Tesk"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(15, 15, 15, 15),
                                         QPageLayout::Millimeter));
        writer.setResolution(300);
        paintReport(writer, statistics, title, font);
    }
    if (file.error() != QFileDevice::NoError) {
        const QString cause = file.errorString();
        file.cancelWriting();
        return writeFailure(path, cause);
    }
    if (!file.commit())
        return writeFailure(path, file.errorString());
    return std::nullopt;
}

} // namespace ChartExport
