// Documents of thousands of copies: the held view never lays them out, and they print whole, one page per card at
// least, in pieces the text engine can lay out.
#include "documents/DataSet.h"
#include "documents/DefaultTemplates.h"
#include "documents/DocumentFiles.h"
#include "documents/DocumentPreview.h"
#include "documents/DocumentPrinting.h"
#include "documents/DocumentView.h"
#include "documents/PrintWindow.h"
#include "documents/TemplateFill.h"
#include "documents/PreviewPages.h"
#include "kit/Resources.h"
#include "support/ScriptedDialogs.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

Q_DECLARE_METATYPE(DocumentKind)

namespace {

QString title(int copy)
{
    return QStringLiteral("TITRE %1").arg(copy, 5, 10, QLatin1Char('0'));
}

// The default books template filled with copies rows, written to folder; its path.
QString generated(const QTemporaryDir& folder, DocumentKind kind, int copies)
{
    QList<QByteArray> columns;
    for (const QString& column : DataSets::columns(DataSet::Books))
        columns << column.toUtf8();
    std::vector<QList<QByteArray>> rows;
    rows.reserve(static_cast<size_t>(copies));
    for (int i = 1; i <= copies; ++i) {
        QList<QByteArray> row(columns.size());
        row[0] = title(i).toUtf8();
        row[1] = "Sagan";
        row[2] = "Françoise";
        row[5] = "978-2-266-19500-3";
        rows.push_back(row);
    }
    const QByteArray content = DefaultTemplates::forPrint(DataSet::Books, kind)->content;
    const QString path = folder.filePath(QStringLiteral("impprov.html"));
    if (DocumentFiles::write(path, TemplateFill::document(TemplateFill::splitLines(content), columns, rows, kind)))
        return {};
    return path;
}

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// printer writes its pages to a PDF file at path.
void printToPdf(QPrinter& printer, const QString& path)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
}

} // namespace

class TestLargePrint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Resources::load();
    }

    void viewLaysNothingOut();
    void printsEveryPage_data();
    void printsEveryPage();
    void listGoesOnAcrossPieces();
    void previewShowsThePrintedPages_data();
    void previewShowsThePrintedPages();
    void previewPrintButton();
};

void TestLargePrint::viewLaysNothingOut()
{
    QTemporaryDir folder;
    const QString path = generated(folder, DocumentKind::Card, 4000);
    QVERIFY(!path.isEmpty());
    PrintWindow window;
    window.show();
    window.webView->setSource(QUrl::fromLocalFile(path));
    window.webView->resize(70, 50);
    QCoreApplication::processEvents();
    QTest::qWait(50);
    QCOMPARE(window.webView->text().cards, 4000);
    // The whole document is there, and none of it was laid out by the view.
    QTextDocument* document = window.webView->document();
    QVERIFY(document->toPlainText().contains(title(4000)));
    QCoreApplication::processEvents();
    QCOMPARE(document->lastBlock().layout()->lineCount(), 0);
    QCOMPARE(document->firstBlock().layout()->lineCount(), 0);
}

void TestLargePrint::printsEveryPage_data()
{
    QTest::addColumn<DocumentKind>("kind");
    QTest::addColumn<int>("copies");
    // Pages the document needs at least.
    QTest::addColumn<int>("minimumPages");

    QTest::newRow("2 500 cards") << DocumentKind::Card << 2500 << 2500;
    QTest::newRow("5 000 cards") << DocumentKind::Card << 5000 << 5000;
    // Beyond about 2 400 pages, laid out at once at the printer's resolution, a document printed as one blank page.
    QTest::newRow("14 000 list entries") << DocumentKind::List << 14000 << 2500;
}

void TestLargePrint::printsEveryPage()
{
    QFETCH(DocumentKind, kind);
    QFETCH(int, copies);
    QFETCH(int, minimumPages);
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QSKIP("pdfinfo (poppler-utils) is not installed");

    QTemporaryDir folder;
    const QString path = generated(folder, kind, copies);
    QVERIFY(!path.isEmpty());
    DocumentView view;
    view.setSource(QUrl::fromLocalFile(path));
    const QString pdf = folder.filePath(QStringLiteral("document.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printToPdf(printer, pdf);
    qint64 lastDone = -1;
    const DocumentPrinting::Outcome outcome = DocumentPrinting::print(view.text(), printer, [&](qint64 done, qint64) {
        lastDone = done;
        return true;
    });
    QVERIFY(!outcome.cancelled);
    QCOMPARE(outcome.neededPages, kind == DocumentKind::Card ? copies : 0);
    QCOMPARE(lastDone, copies);

    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    QVERIFY2(pages.hasMatch(), qPrintable(info));
    const int printed = pages.captured(1).toInt();
    QCOMPARE(printed, outcome.pages);
    QVERIFY2(printed >= minimumPages, qPrintable(QString::number(printed)));
    if (kind == DocumentKind::Card)
        QCOMPARE(printed, copies);
    // The first and the last copies are printed, the last on the last page.
    const QString first = run(QStringLiteral("pdftotext"), {QStringLiteral("-l"), QStringLiteral("1"), pdf, "-"});
    QVERIFY2(first.contains(title(1)), qPrintable(first));
    const QString last = run(QStringLiteral("pdftotext"),
                             {QStringLiteral("-f"), QString::number(printed), QStringLiteral("-l"),
                              QString::number(printed), pdf, QStringLiteral("-")});
    QVERIFY2(last.contains(title(copies)), qPrintable(last));
}

// A list printed in pieces fills its pages as the whole document laid out at once does: no piece leaves the rest of
// its last page empty.
void TestLargePrint::listGoesOnAcrossPieces()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    const int copies = 2 * int(DocumentPrinting::copiesPerPiece) + 100;
    QTemporaryDir folder;
    const QString path = generated(folder, DocumentKind::List, copies);
    QVERIFY(!path.isEmpty());
    DocumentView view;
    view.setSource(QUrl::fromLocalFile(path));
    const QString pdf = folder.filePath(QStringLiteral("document.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printToPdf(printer, pdf);
    const DocumentPrinting::Outcome outcome = DocumentPrinting::print(view.text(), printer);

    // The same document laid out at once, on the same page at the same resolution (small enough for one layout).
    QTextDocument whole;
    whole.setHtml(QString::fromUtf8(view.text().html));
    DocumentPrinting::makePrintable(whole);
    QTextFrameFormat frame = whole.rootFrame()->frameFormat();
    frame.setMargin(2 / 2.54 * 96);
    whole.rootFrame()->setFrameFormat(frame);
    const qreal scale = printer.logicalDpiX() / 96.0;
    whole.setPageSize(QSizeF(printer.width() / scale, printer.height() / scale));
    QCOMPARE(outcome.pages, whole.pageCount());

    // The entries on each side of a cut share a page.
    const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    const QStringList pages = text.split(QLatin1Char('\f'));
    for (const int cut : {int(DocumentPrinting::copiesPerPiece), 2 * int(DocumentPrinting::copiesPerPiece)}) {
        const auto page = std::find_if(pages.cbegin(), pages.cend(),
                                       [&](const QString& page) { return page.contains(title(cut)); });
        QVERIFY(page != pages.cend());
        QVERIFY2(page->contains(title(cut + 1)), qPrintable(*page));
    }
}

void TestLargePrint::previewShowsThePrintedPages_data()
{
    QTest::addColumn<DocumentKind>("kind");
    QTest::addColumn<int>("copies");

    // Three pieces, each going on down the page where the one before ended.
    QTest::newRow("2 100 list entries") << DocumentKind::List << 2100;
    QTest::newRow("1 200 cards") << DocumentKind::Card << 1200;
    QTest::newRow("3 cards") << DocumentKind::Card << 3;
}

// The preview opens before the document is laid out and, once it is, shows exactly the pages that print: the same
// number, the same text on each, the same page numbers; pieces no longer kept are laid out again when drawn.
void TestLargePrint::previewShowsThePrintedPages()
{
    QFETCH(DocumentKind, kind);
    QFETCH(int, copies);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QTemporaryDir folder;
    const QString path = generated(folder, kind, copies);
    QVERIFY(!path.isEmpty());
    DocumentView view;
    view.setSource(QUrl::fromLocalFile(path));
    ScriptedDialogs dialogs;
    DocumentPreview preview(view.text(), dialogs, QStringLiteral("Ovidal TESK: erreur"));
    preview.show();
    PreviewPages& pages = preview.pages();
    QTRY_VERIFY_WITH_TIMEOUT(pages.complete(), 300000);
    QCOMPARE(preview.findChild<QLabel*>(QStringLiteral("pageCountLabel"))->text(),
             QStringLiteral("sur %1").arg(pages.pageCount()));

    // What prints.
    const QString printedPdf = folder.filePath(QStringLiteral("printed.pdf"));
    QPrinter* printer = preview.printer();
    printToPdf(*printer, printedPdf);
    QVERIFY(preview.print(*printer));
    // What the preview shows, page by page, drawn on a printer of the same page.
    const QString shownPdf = folder.filePath(QStringLiteral("shown.pdf"));
    QPrinter shown(QPrinter::HighResolution);
    printToPdf(shown, shownPdf);
    {
        QPainter painter(&shown);
        painter.scale(shown.logicalDpiX() / DocumentPrinting::layoutDpi, shown.logicalDpiY() / DocumentPrinting::layoutDpi);
        // Backwards: pieces dropped while counting are asked for again.
        for (int page = pages.pageCount() - 1; page >= 0; --page) {
            QTRY_VERIFY_WITH_TIMEOUT(pages.draw(painter, page), 60000);
            if (page > 0)
                shown.newPage();
        }
    }
    const QStringList printedPages = run(QStringLiteral("pdftotext"), {printedPdf, QStringLiteral("-")}).split('\f');
    QStringList shownPages = run(QStringLiteral("pdftotext"), {shownPdf, QStringLiteral("-")}).split('\f');
    std::reverse(shownPages.begin(), shownPages.end() - 1); // the text ends with a page break
    QCOMPARE(shownPages.size(), printedPages.size());
    QCOMPARE(printedPages.size() - 1, pages.pageCount());
    if (kind == DocumentKind::Card)
        QCOMPARE(pages.pageCount(), copies);
    for (int page = 0; page < pages.pageCount(); ++page)
        QCOMPARE(shownPages[page], printedPages[page]);
    QVERIFY(printedPages.last().contains(title(copies)) || printedPages[pages.pageCount() - 1].contains(title(copies)));
    QVERIFY(dialogs.calls().isEmpty());
}

// "Imprimer…" asks for the printer; printing closes the preview, cancelling the printer dialog keeps it open.
void TestLargePrint::previewPrintButton()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QSKIP("pdfinfo (poppler-utils) is not installed");
    QTemporaryDir folder;
    const QString path = generated(folder, DocumentKind::Card, 3);
    DocumentView view;
    view.setSource(QUrl::fromLocalFile(path));
    ScriptedDialogs dialogs;
    DocumentPreview preview(view.text(), dialogs, QStringLiteral("Ovidal TESK: erreur"));
    preview.show();
    const QString pdf = folder.filePath(QStringLiteral("document.pdf"));
    auto* printButton = preview.findChild<QPushButton*>(QStringLiteral("printButton"));

    dialogs.answerExec(QDialog::Rejected);
    printButton->click();
    QVERIFY(preview.isVisible());
    QVERIFY(!QFile::exists(pdf));

    // A file that cannot be written is told, and the preview stays open.
    const QString unwritable = folder.filePath(QStringLiteral("absent/document.pdf"));
    dialogs.answerExec([&](QDialog& dialog) {
        printToPdf(*static_cast<QPrintDialog&>(dialog).printer(), unwritable);
        return int(QDialog::Accepted);
    });
    printButton->click();
    QVERIFY(preview.isVisible());
    QCOMPARE(dialogs.messages().last(),
             QStringLiteral("Ovidal TESK: erreur|Le document n'a pas pu être imprimé : l'imprimante ou le fichier de "
                            "sortie n'a pas pu être écrit (%1).")
                 .arg(unwritable));

    dialogs.answerExec([&](QDialog& dialog) {
        QPrinter* printer = static_cast<QPrintDialog&>(dialog).printer();
        printToPdf(*printer, pdf);
        return int(QDialog::Accepted);
    });
    printButton->click();
    QVERIFY(!preview.isVisible());
    QCOMPARE(preview.result(), int(QDialog::Accepted));
    QVERIFY(run(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\b"))));
    QCOMPARE(dialogs.calls().size(), 4);
    QCOMPARE(dialogs.calls().last().filter, QStringLiteral("Imprimer"));
    QCOMPARE(dialogs.unusedAnswers(), 0);
}

QTEST_MAIN(TestLargePrint)
#include "tst_largeprint.moc"
