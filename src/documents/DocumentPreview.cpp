/*
 * Shows a document page by page before printing and prints it on request. PreviewPages lays the
 * text out and reports progress by signals: counted pages widen the scroll range and refresh the
 * page controls, and a finished piece repaints the view. PreviewPageView turns the scroll position
 * and zoom into page positions, counting pages from 0, while the dialog counts from 1. The print
 * button leads through the system's print dialog to DocumentPrinting, and the preview closes only
 * after a complete print.
 */
#include "documents/DocumentPreview.h"

#include "dialogs/Dialogs.h"
#include "documents/DocumentPrinting.h"
#include "documents/PreviewPages.h"
#include "kit/StepProgress.h"

#include <QAbstractScrollArea>
#include <QGuiApplication>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

// The pages one under the other, drawn when they come into view.
class PreviewPageView : public QAbstractScrollArea
{
public:
    // The pages are held by reference and belong to the dialog.
    explicit PreviewPageView(PreviewPages& pages, QWidget* parent) : QAbstractScrollArea(parent), m_pages(pages)
    {
        setObjectName(QStringLiteral("pageView"));
        viewport()->setAutoFillBackground(true);
        QPalette palette = viewport()->palette();
        // Both roles get the same grey, so the background does not depend on which of them the
        // viewport paints with.
        palette.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
        palette.setColor(QPalette::Base, QColor(0x80, 0x80, 0x80));
        viewport()->setPalette(palette);
        verticalScrollBar()->setSingleStep(40);
        connect(&pages, &PreviewPages::pagesCounted, this, [this] { updateRanges(); });
        connect(&pages, &PreviewPages::pieceReady, viewport(), qOverload<>(&QWidget::update));
    }

    // Scale from the layout's pixels to the screen's; 0 follows the view's width.
    qreal zoom() const { return m_zoom > 0 ? m_zoom : fitWidthZoom(); }
    void setZoom(qreal zoom)
    {
        // Read before the zoom changes, because the page height used to work it out depends on the
        // zoom. The range is then updated before scrolling, as the scroll bar cuts a value down to
        // its current range.
        const int page = currentPage();
        m_zoom = zoom > 0 ? std::clamp(zoom, 0.1, 4.0) : 0;
        updateRanges();
        showPage(page);
    }

    // The page at the top of the view, from 0.
    int currentPage() const
    {
        // A page becomes current once its top is within a third of a step of the view's top. With
        // a step of 912, a scroll value of 607 is still page 0 and 608 is page 1. The inner max()
        // keeps the upper bound from falling below 0 when no page is counted yet.
        const qreal step = pageStep();
        return std::clamp(int((verticalScrollBar()->value() + step / 3) / step), 0, std::max(0, m_pages.pageCount() - 1));
    }
    void showPage(int page)
    {
        // Leaves the gap above the page in view, since the sheet of page n starts at gap + n *
        // step.
        verticalScrollBar()->setValue(int(std::lround(std::clamp(page, 0, std::max(0, m_pages.pageCount() - 1)) *
                                                      pageStep())));
    }

    void updateRanges()
    {
        const QSizeF page = m_pages.frame().size * zoom();
        // There is a gap above each page and one after the last: three pages 900 high at zoom 1
        // make 3 * 912 + 12 = 2748, so a view 800 high scrolls up to 1948.
        const qreal total = m_pages.pageCount() * pageStep() + gap;
        verticalScrollBar()->setPageStep(viewport()->height());
        verticalScrollBar()->setRange(0, std::max(0, int(total) - viewport()->height()));
        horizontalScrollBar()->setPageStep(viewport()->width());
        horizontalScrollBar()->setRange(0, std::max(0, int(page.width() + 2 * gap) - viewport()->width()));
        viewport()->update();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        const int page = currentPage();
        QAbstractScrollArea::resizeEvent(event);
        updateRanges();
        // When the zoom follows the width, a resize changes the page height and the old scroll
        // value would point elsewhere, so the page is brought back to the top. A fixed zoom keeps
        // its scroll position.
        if (m_zoom <= 0)
            showPage(page);
    }

    // Nothing is shifted on screen: paintEvent() works out the positions from the scroll bars, so
    // a full repaint is enough.
    void scrollContentsBy(int, int) override { viewport()->update(); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(viewport());
        const qreal scale = zoom();
        const QSizeF page = m_pages.frame().size * scale;
        const qreal step = pageStep();
        const qreal top = verticalScrollBar()->value();
        // Centres a narrow page and keeps at least the gap at the left of a wide one: a page of
        // 600 in a view of 800 starts at 100.
        const qreal left = std::max<qreal>(gap, (viewport()->width() - page.width()) / 2) - horizontalScrollBar()->value();
        const int count = m_pages.pageCount();
        // Begins with the first page that can reach into the view and stops at the first one below
        // it, so long documents cost no more to paint than short ones. With a step of 912 and a
        // scroll value of 930, (930 - 12) / 912 gives page 1.
        for (int index = std::max(0, int((top - gap) / step)); index < count; ++index) {
            const qreal y = gap + index * step - top;
            if (y > viewport()->height())
                break;
            const QRectF sheet(left, y, page.width(), page.height());
            painter.fillRect(sheet.translated(3, 3), QColor(0x50, 0x50, 0x50));
            painter.fillRect(sheet, Qt::white);
            // The saved state confines the clip, shift and scale to this page. Without the
            // restore, the waiting text and the next sheets would be drawn scaled and clipped.
            painter.save();
            painter.setClipRect(sheet);
            painter.translate(sheet.topLeft());
            painter.scale(scale, scale);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            const bool drawn = m_pages.draw(painter, index);
            painter.restore();
            // The page is counted but cannot be drawn yet; pieceReady repaints the view later.
            if (!drawn) {
                painter.setPen(Qt::darkGray);
                painter.drawText(sheet, Qt::AlignCenter, QStringLiteral("Mise en pages en cours…"));
            }
        }
        if (!m_pages.complete()) {
            // Where the pages not yet counted will come.
            const qreal y = gap + count * step - top;
            if (y < viewport()->height()) {
                painter.setPen(Qt::white);
                painter.drawText(QRectF(0, y, viewport()->width(), 40), Qt::AlignHCenter | Qt::AlignTop,
                                 QStringLiteral("Mise en pages des pages suivantes…"));
            }
        }
    }

private:
    static constexpr qreal gap = 12;

    qreal fitWidthZoom() const
    {
        const qreal width = m_pages.frame().size.width();
        // Leaves a gap on both sides: a view 824 wide and a page 800 wide give (824 - 24) / 800 =
        // 1. A frame without width gives 1 instead of a division by zero.
        return width > 0 ? std::max<qreal>(0.1, (viewport()->width() - 2 * gap) / width) : 1;
    }
    // Distance between the tops of two pages. The gap keeps it above zero, so it can be divided
    // by.
    qreal pageStep() const { return m_pages.frame().size.height() * zoom() + gap; }

    PreviewPages& m_pages;
    // 0 means that the zoom follows the view's width; other values lie between 0.1 and 4, as set
    // by setZoom().
    qreal m_zoom = 0;
};

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& text, const QString& tip = {})
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    // Otherwise Enter in the page field would also press a button of the dialog.
    b->setAutoDefault(false);
    return b;
}

} // namespace

DocumentPreview::DocumentPreview(const DocumentView::Text& text, Dialogs& dialogs, QString failureCaption,
                                 QWidget* parent)
    : QDialog(parent), m_text(text), m_dialogs(dialogs), m_failureCaption(std::move(failureCaption))
{
    setObjectName(QStringLiteral("documentPreview"));
    setWindowTitle(QStringLiteral("Ovidal TESK: aperçu avant impression"));
    // Created ahead of the view, which takes a reference to it. The page frame comes from the
    // printer as it stands at this point.
    m_pages = std::make_unique<PreviewPages>(m_text, DocumentPrinting::frameOf(m_printer));
    m_view = new PreviewPageView(*m_pages, this);
    m_printButton = button(this, "printButton", QStringLiteral("Imprimer…"));
    m_previousButton = button(this, "previousPageButton", QStringLiteral("◀"), QStringLiteral("Page précédente"));
    m_nextButton = button(this, "nextPageButton", QStringLiteral("▶"), QStringLiteral("Page suivante"));
    m_pageField = new QLineEdit(this);
    m_pageField->setObjectName(QStringLiteral("pageField"));
    m_pageField->setAlignment(Qt::AlignRight);
    // An empty or zero entry is not acceptable, so returnPressed is not sent for it. A number past
    // the end passes and is cut to the last page by the view.
    m_pageField->setValidator(new QIntValidator(1, 1 << 30, m_pageField));
    m_pageCount = new QLabel(this);
    m_pageCount->setObjectName(QStringLiteral("pageCountLabel"));
    m_zoomOutButton = button(this, "zoomOutButton", QStringLiteral("−"), QStringLiteral("Réduire"));
    m_zoomInButton = button(this, "zoomInButton", QStringLiteral("+"), QStringLiteral("Agrandir"));
    m_fitWidthButton = button(this, "fitWidthButton", QStringLiteral("Pleine largeur"));
    m_closeButton = button(this, "closeButton", QStringLiteral("Fermer"));

    connect(m_printButton, &QPushButton::clicked, this, &DocumentPreview::askAndPrint);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_previousButton, &QPushButton::clicked, this, [this] { showPage(currentPage() - 1); });
    connect(m_nextButton, &QPushButton::clicked, this, [this] { showPage(currentPage() + 1); });
    connect(m_pageField, &QLineEdit::returnPressed, this, [this] { showPage(m_pageField->text().toInt()); });
    // Starts from the zoom in effect, so the first click also leaves the mode that follows the
    // width.
    connect(m_zoomInButton, &QPushButton::clicked, this, [this] { m_view->setZoom(m_view->zoom() * 1.25); });
    connect(m_zoomOutButton, &QPushButton::clicked, this, [this] { m_view->setZoom(m_view->zoom() / 1.25); });
    connect(m_fitWidthButton, &QPushButton::clicked, this, [this] { m_view->setZoom(0); });
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, &DocumentPreview::updatePageControls);
    connect(m_pages.get(), &PreviewPages::pagesCounted, this, &DocumentPreview::updatePageControls);

    QSize size(860, 1000);
    // At most nine tenths of the free screen area: with 1920 by 1040 available, the window becomes
    // 860 by 936.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 0.9);
    resize(size);
    updatePageControls();
    // The keys that page through the document work at once.
    m_view->setFocusPolicy(Qt::StrongFocus);
    m_view->setFocus();
}

// Defined here, where PreviewPages is a complete type that the unique_ptr can delete.
DocumentPreview::~DocumentPreview() = default;

int DocumentPreview::currentPage() const
{
    return m_view->currentPage() + 1;
}

void DocumentPreview::showPage(int page)
{
    m_view->showPage(page - 1);
    // Called directly as well, because the scroll bar sends no signal when its value stays the
    // same.
    updatePageControls();
}

void DocumentPreview::updatePageControls()
{
    const int count = m_pages->pageCount();
    const int page = currentPage();
    // A number being typed is not overwritten while scrolling or while more pages are counted.
    if (!m_pageField->hasFocus())
        m_pageField->setText(QString::number(page));
    m_pageCount->setText(m_pages->complete() ? QStringLiteral("sur %1").arg(count)
                                             : QStringLiteral("sur %1 (mise en pages…)").arg(count));
    m_previousButton->setEnabled(page > 1);
    // With no page counted yet, page is 1 and count 0, so both buttons are off.
    m_nextButton->setEnabled(page < count);
}

void DocumentPreview::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int h = 30;
    int x = 8;
    // Puts a widget at x and moves x past it with a space of 6, so the order of the calls is the
    // order on screen.
    const auto place = [&](QWidget* widget, int width) {
        widget->setGeometry(x, 6, width, h);
        x += width + 6;
    };
    place(m_printButton, 90);
    x += 8;
    place(m_previousButton, 32);
    place(m_pageField, 56);
    place(m_pageCount, 170);
    place(m_nextButton, 32);
    x += 8;
    place(m_zoomOutButton, 32);
    place(m_zoomInButton, 32);
    place(m_fitWidthButton, 100);
    // Kept at the right edge, but not over the other buttons: those end at x = 616, so below a
    // width of 700 it stays there.
    m_closeButton->setGeometry(std::max(x, width() - 8 - 76), 6, 76, h);
    m_view->setGeometry(0, h + 12, width(), height() - h - 12);
}

void DocumentPreview::askAndPrint()
{
    QPrintDialog dialog(&m_printer, this);
    dialog.setWindowTitle(QStringLiteral("Imprimer"));
    // The dialog writes the chosen settings into m_printer, which print() then uses. Cancelling
    // returns to the preview.
    if (m_dialogs.exec(dialog) != QDialog::Accepted)
        return;
    if (print(m_printer))
        accept();
}

bool DocumentPreview::print(QPrinter& printer)
{
    StepProgress progress(this, QStringLiteral("Ovidal TESK: imprimer"), QStringLiteral("Impression du document…"));
    // Reported once before printing starts, when no total is known yet.
    progress.step(0, 0);
    const DocumentPrinting::Outcome outcome = DocumentPrinting::print(
        m_text, printer, [&](qint64 done, qint64 total) { return progress.step(done, total); });
    // Tested first, so that the user's own cancellation brings up no message.
    if (outcome.cancelled)
        return false;
    if (outcome.failed) {
        // An empty output file name means a real printer, which is then named instead.
        m_dialogs.information(m_failureCaption,
                              QStringLiteral("Le document n'a pas pu être imprimé : l'imprimante ou le fichier de "
                                             "sortie n'a pas pu être écrit (%1).")
                                  .arg(printer.outputFileName().isEmpty() ? printer.printerName()
                                                                          : printer.outputFileName()));
        return false;
    }
    // Fewer pages than needed counts as a failure even without a write error, and keeps the
    // preview open.
    if (outcome.pages < outcome.neededPages) {
        m_dialogs.information(m_failureCaption,
                              QStringLiteral("Le document n'a pu être mis en pages que sur %1 pages pour %2 "
                                             "fiches: il est incomplet et ne doit pas être imprimé ainsi.")
                                  .arg(outcome.pages)
                                  .arg(outcome.neededPages));
        return false;
    }
    return true;
}
