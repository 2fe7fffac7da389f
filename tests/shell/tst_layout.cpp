/*
 * Checks that the controls of the main, entry and print windows are laid out in proportion to the
 * main window's size, from a base of 810 x 675. Tests that need windows build a Fixture, which
 * creates a small catalogue and starts the application on a screen of a given size; they then
 * resize the main window and read the geometry of controls in all three windows. Expected
 * rectangles are worked out from each control's "baseGeometry" property by the scaled functions
 * here, separately from LayoutRegistry::scaled, which has a test of its own.
 */
#include "documents/PrintWindow.h"
#include "kit/LayoutRegistry.h"
#include "loans/LoanWindow.h"
#include "kit/ProportionalLayout.h"
#include "kit/RecordListView.h"
#include "kit/Resources.h"
#include "shell/App.h"
#include "shell/EntryWindow.h"
#include "shell/LayoutController.h"
#include "shell/MainWindow.h"
#include "shell/Startup.h"
#include "support/ScriptedDialogs.h"
#include "support/StartedApp.h"
#include "support/TestCatalogue.h"

#include <QBuffer>
#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <cmath>

namespace {

// Large enough to pass the screen check, too small for the start-up enlargement: the windows stay at 810 x 675.
const QSize plainScreen(900, 800);

// Encodes a picture of one colour in memory. PNG loses nothing, so a test can look for exactly
// this colour after the picture has been stored, read and enlarged.
QByteArray png(const QColor& colour, const QSize& size = QSize(40, 60))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Runs one statement on its own connection, closed on return. The statement must have a single
// placeholder for the bytes; SQLite numbers placeholders from 1.
void storeBlob(const QString& path, const char* sql, const QByteArray& bytes)
{
    // Without the create flag a wrong path raises an exception instead of making an empty
    // database.
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    SQLite::Statement update(db, sql);
    update.bind(1, bytes.constData(), static_cast<int>(bytes.size()));
    update.exec();
}

struct Fixture : StartedApp {
    explicit Fixture(const QSize& screen = plainScreen)
    {
        // One book with its author, publisher, category and subcategory, so row 0 of the book list
        // is book 1. Both image columns hold '0' until a test stores a picture.
        const QString base = catalogue.create(QStringLiteral("Romans"),
                                {"INSERT INTO categories VALUES (10, 'ROMANS')",
                                 "INSERT INTO souscategorie VALUES (1010, 'policiers', 10, 10)",
                                 "INSERT INTO auteur (nom, prenom, id, image) VALUES ('Zola', 'Emile', 1, '0')",
                                 "INSERT INTO editeur (nomediteur, id) VALUES ('Hachette', 1)",
                                 "INSERT INTO livres (titre, auteur, edition, id, image, coauteur, categorie, "
                                 "souscategorie, classement) VALUES ('GERMINAL', 1, 1, 1, '0', 0, 10, 1010, 1)"});
        start(base, screen);
    }

    // Turns the window key of the test tables into a window; any name but "main" and "entry" gives
    // the print window. Asking for the entry or print window also builds it if it does not exist
    // yet, which windowsBuiltLateLaidOutAlike depends on.
    QWidget* window(const QString& name)
    {
        if (name == QLatin1String("main"))
            return &app.mainWindow();
        if (name == QLatin1String("entry"))
            return &app.entryWindow();
        return &app.printWindow();
    }
};

// Base value times present / base, to the nearest whole number with halves to the even neighbour.
int scaled(int value, int present, int base)
{
    // nearbyint follows the current rounding mode, by default to nearest with halves to even. The
    // product is formed first and is exact in a double, so a true half stays a half: 405 x 811 /
    // 810 is 405.5 and gives 406.
    return static_cast<int>(std::nearbyint(double(value) * present / base));
}

// Each edge scaled; the size lies between the edges.
QRect scaled(const QRect& base, const QSize& present)
{
    // Rounding edges instead of sizes gives two touching controls the same rounded edge, so
    // neither a gap nor an overlap appears between them. A width can therefore differ by a pixel
    // from the scaled base width.
    const int left = scaled(base.x(), present.width(), 810);
    const int top = scaled(base.y(), present.height(), 675);
    return QRect(left, top, scaled(base.x() + base.width(), present.width(), 810) - left,
                 scaled(base.y() + base.height(), present.height(), 675) - top);
}

} // namespace

class TestLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Resources::load(); }

    void correctedSize_data();
    void correctedSize();
    void halfGoesToEven_data();
    void halfGoesToEven();
    void registered_data();
    void registered();
    void resize_data();
    void resize();
    void windowsBuiltLateLaidOutAlike_data();
    void windowsBuiltLateLaidOutAlike();
    void oneExactPosition();
    void ownPicturesKept();
    void minimisingKeepsTheLayout();
    void startUpEnlargement();
};

void TestLayout::correctedSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("corrected");
    QTest::newRow("base size stays") << QSize(810, 675) << QSize(810, 675);
    QTest::newRow("too narrow and low") << QSize(700, 600) << QSize(810, 675);
    // One side below the base is enough to return to the full base size, even if the other side is
    // large enough.
    QTest::newRow("only too low") << QSize(900, 600) << QSize(810, 675);
    QTest::newRow("only too narrow, tall") << QSize(700, 900) << QSize(810, 675);
    // The width may be at most 1.2 times the height, the ratio of 810 to 675: 700 x 1.2 = 840.
    QTest::newRow("wide: width from height") << QSize(1000, 700) << QSize(840, 700);
    // Only excess width is cut. A height of 900 would allow a width of 1080, but the narrower
    // window is left as it is.
    QTest::newRow("base width, taller: stays") << QSize(810, 900) << QSize(810, 900);
    QTest::newRow("1.2 x 676 rounded") << QSize(900, 676) << QSize(811, 676);
    // A corrected size must come back unchanged, otherwise correcting it again would shift the
    // window: 1.2 x 676 = 811.2, which rounds to 811.
    QTest::newRow("811 x 676 asks for itself") << QSize(811, 676) << QSize(811, 676);
    QTest::newRow("start-up size") << QSize(1086, 905) << QSize(1086, 905);
}

void TestLayout::correctedSize()
{
    QFETCH(QSize, size);
    QFETCH(QSize, corrected);
    QCOMPARE(ProportionalLayout::correctedSize(size), corrected);
}

void TestLayout::halfGoesToEven_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("numerator");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<int>("rounded");
    QTest::newRow("2.5 to 2") << 5 << 1 << 2 << 2;
    QTest::newRow("3.5 to 4") << 7 << 1 << 2 << 4;
    QTest::newRow("135 x 905 / 675 = 181") << 135 << 905 << 675 << 181;
    QTest::newRow("625 x 1104 / 810 = 851.85") << 625 << 1104 << 810 << 852;
    QTest::newRow("405 x 811 / 810 = 405.5 to 406") << 405 << 811 << 810 << 406;
    // The lower neighbour is even here, so the half goes down; rounding halves upwards would give
    // 1217. In the row above, the lower neighbour 405 is odd and the half goes up.
    QTest::newRow("1215 x 811 / 810 = 1216.5 to 1216") << 1215 << 811 << 810 << 1216;
    QTest::newRow("unchanged at ratio 1") << 137 << 810 << 810 << 137;
}

void TestLayout::halfGoesToEven()
{
    QFETCH(int, value);
    QFETCH(int, numerator);
    QFETCH(int, denominator);
    QFETCH(int, rounded);
    // This is the function of the program, not the scaled helper above.
    QCOMPARE(LayoutRegistry::scaled(value, numerator, denominator), rounded);
}

void TestLayout::registered_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("registered");
    // The row name joins window and control because names such as "tabs" and "smallLogo" occur in
    // more than one window.
    auto row = [](const char* window, const char* name, bool registered) {
        QTest::addRow("%s %s", window, name) << window << name << registered;
    };
    row("main", "tabs", true);
    row("main", "bookTitleLabel", true);
    row("main", "bookBar1", true);
    row("main", "countFrame", true);
    row("main", "loanList", true);
    row("main", "deleteLoanButton", true);
    row("main", "basesList", true);
    row("main", "aboutButton", true);
    // Logos are not scaled like other controls; resize() checks their placement separately.
    row("main", "smallLogo", false);
    row("main", "largeLogo", false);
    row("main", "loanFilterPanel", false);
    row("main", "allLoansOption", false);
    row("main", "startCalendar", false);
    row("main", "endLabel", false);
    row("main", "borrowerField", false); // the loan window's own controls
    row("entry", "tabs", true);
    row("entry", "author.biography", true);
    row("entry", "publisher.notes", true);
    row("entry", "bookIdLabel", true);
    row("entry", "smallLogo", false);
    row("entry", "largeLogo", false);
    row("print", "selectionList", true);
    row("print", "booksToggle", true);
    row("print", "bottomButton5", true);
    row("print", "hiddenButton", false);
    row("print", "smallLogo", false);
    row("print", "largeLogo", false);
}

void TestLayout::registered()
{
    QFETCH(QString, window);
    QFETCH(QString, name);
    QFETCH(bool, registered);
    Fixture f;
    // The "Pret" tab builds its calendars when first shown; the loan window is built when first opened.
    f.app.mainWindow().tabs->setCurrentIndex(MainWindow::Loans);
    // Called only to have the window built. Its controls must exist for the "borrowerField" row to
    // show that they are found but not registered.
    f.app.loanWindow();
    QWidget* control = f.window(window)->findChild<QWidget*>(name);
    QVERIFY2(control, qPrintable(name));
    const LayoutRegistry& registry = f.app.layoutController().registry();
    QCOMPARE(registry.contains(control), registered);
    if (registered)
        QCOMPARE(registry.baseGeometry(control), control->property("baseGeometry").toRect());
}

// "requested" is the size asked for and "size" the one the window must end up with after
// correction.
void TestLayout::resize_data()
{
    QTest::addColumn<QSize>("requested");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("largeLogos");
    QTest::newRow("810 x 675: base geometry") << QSize(810, 675) << QSize(810, 675) << false;
    QTest::newRow("1000 x 700 becomes 840 x 700") << QSize(1000, 700) << QSize(840, 700) << false;
    QTest::newRow("700 x 600 back to 810 x 675") << QSize(700, 600) << QSize(810, 675) << false;
    // The two directions have separate factors: here 1 across and 900 / 675 = 1.33 down.
    QTest::newRow("810 x 900 stretches vertically") << QSize(810, 900) << QSize(810, 900) << false;
    QTest::newRow("811 x 676 stays") << QSize(811, 676) << QSize(811, 676) << false;
    // The logos change over somewhere between this size and the next row's.
    QTest::newRow("1086 x 905 small logos") << QSize(1086, 905) << QSize(1086, 905) << false;
    QTest::newRow("1104 x 920 large logos") << QSize(1104, 920) << QSize(1104, 920) << true;
}

// Resizes the main window once, then checks in turn the corrected size, sample controls, touching
// neighbours, controls left out, pictures and logos. The entry and print windows must follow
// although only the main window is resized.
void TestLayout::resize()
{
    QFETCH(QSize, requested);
    QFETCH(QSize, size);
    QFETCH(bool, largeLogos);
    Fixture f;
    MainWindow& main = f.app.mainWindow();
    // From a size other than the requested one, so that every row is a real change.
    main.resize(1200, 1000);
    main.resize(requested);
    // No event loop runs in between, so the correction has to be complete when resize returns.
    QCOMPARE(main.size(), size);

    const std::pair<const char*, const char*> sample[] = {
        {"main", "tabs"},          {"main", "bookTitleLabel"},  {"main", "referenceLabel"},
        {"main", "aboutButton"},   {"main", "biographyEditor"}, {"main", "basesList"},
        {"entry", "tabs"},         {"entry", "titleField"},     {"entry", "author.biography"},
        {"entry", "cancelButton"}, {"print", "selectionList"},  {"print", "booksToggle"},
        {"print", "cancelButton"},
    };
    for (const auto& [window, name] : sample) {
        QWidget* control = f.window(QString::fromLatin1(window))->findChild<QWidget*>(QString::fromLatin1(name));
        QVERIFY2(control, name);
        const QRect base = control->property("baseGeometry").toRect();
        // Geometry is relative to the parent, yet controls on tab pages use the same factors as
        // those placed directly on the window.
        QCOMPARE(control->geometry(), scaled(base, size));
        // At the base size scaling must change nothing, so the result is also compared with the
        // plain base rectangle.
        if (size == QSize(810, 675))
            QCOMPARE(control->geometry(), base);
    }
    // Controls that touch at the base size (the rows of the detail block among them) touch at every size.
    const LayoutRegistry& registry = f.app.layoutController().registry();
    // QRect::bottom() is the last row inside the rectangle, so the next control starts one below
    // it.
    QCOMPARE(main.publisherLine->geometry().bottom() + 1, main.releaseLine->geometry().top());
    QCOMPARE(main.languageLine->geometry().bottom() + 1, main.isbnLine->geometry().top());
    for (QWidget* window : {static_cast<QWidget*>(&main), f.window(QStringLiteral("entry")),
                            f.window(QStringLiteral("print"))}) {
        const QList<QWidget*> controls = window->findChildren<QWidget*>();
        for (const QWidget* a : controls) {
            if (!registry.contains(a))
                continue;
            const QRect baseA = registry.baseGeometry(a);
            for (const QWidget* b : controls) {
                // Only siblings share a coordinate system, so other pairs cannot be compared.
                if (b == a || b->parentWidget() != a->parentWidget() || !registry.contains(b))
                    continue;
                const QRect baseB = registry.baseGeometry(b);
                // b must start directly under a and overlap it horizontally; controls that meet
                // only at a corner are not neighbours. With a at top 100 and height 20, bottom()
                // is 119 and b starts at 120.
                if (baseA.bottom() + 1 == baseB.top() && baseA.left() < baseB.right() && baseB.left() < baseA.right()) {
                    QVERIFY2(a->geometry().bottom() + 1 == b->geometry().top(),
                             qPrintable(a->objectName() + u' ' + b->objectName()));
                }
                // The same rule for controls side by side.
                if (baseA.right() + 1 == baseB.left() && baseA.top() < baseB.bottom() && baseB.top() < baseA.bottom()) {
                    QVERIFY2(a->geometry().right() + 1 == b->geometry().left(),
                             qPrintable(a->objectName() + u' ' + b->objectName()));
                }
            }
        }
    }

    // Controls left out keep their base geometry.
    QCOMPARE(main.loanFilterPanel->geometry(), QRect(15, 9, 210, 450));
    QCOMPARE(main.startCalendar()->geometry(), QRect(10, 110, 190, 160));
    QCOMPARE(f.app.printWindow().hiddenButton->geometry(), QRect(45, 545, 140, 45));

    // The default pictures and the entry window's views follow the main window's views.
    EntryWindow& entry = f.app.entryWindow();
    // The size comes from rounded edges, so the position of the base rectangle matters too and has
    // to be passed in full.
    const QSize cover = scaled(QRect(670, 120, 100, 135), size).size();
    const QSize portrait = scaled(QRect(670, 130, 100, 135), size).size();
    QCOMPARE(main.coverView->size(), cover);
    // Pictures 3 and 4 are themselves resized to the views, so a view can show them without
    // stretching.
    QCOMPARE(Resources::picture(3).size(), cover);
    QCOMPARE(Resources::picture(4).size(), portrait);
    QCOMPARE(main.coverView->pixmap().size(), cover);
    QCOMPARE(main.portraitView->pixmap().size(), portrait);
    // The entry window's cover takes its size from the main window's view, not from its own
    // rectangle. At 840 x 700 its own edges, 690 and 790, would round to 716 and 819, a width of
    // 103, while the main view runs from 695 to 799, a width of 104.
    QCOMPARE(entry.coverView->size(), cover);
    QCOMPARE(entry.coverView->pixmap().size(), cover);
    QCOMPARE(entry.author.portraitView->size(), portrait);
    QCOMPARE(entry.coAuthor.portraitView->size(), portrait);
    QCOMPARE(entry.coverView->pos(), scaled(QRect(690, 20, 100, 135), size).topLeft());

    for (const char* window : {"main", "entry", "print"}) {
        QWidget* w = f.window(QString::fromLatin1(window));
        auto* small = w->findChild<QWidget*>(QStringLiteral("smallLogo"));
        auto* large = w->findChild<QWidget*>(QStringLiteral("largeLogo"));
        // isHidden() tells the widget's own state, so it also works in windows that have not been
        // shown.
        QCOMPARE(small->isHidden(), largeLogos);
        QCOMPARE(large->isHidden(), !largeLogos);
        if (largeLogos) {
            // The 400 x 300 picture keeps its proportions inside its box, and no control lies on it.
            const QRect drawn = large->geometry();
            QCOMPARE(drawn.topLeft(), QPoint(0, 0));
            QVERIFY2(QRect(0, 0, 400, 180).contains(drawn), window);
            QVERIFY2(drawn.height() >= 100, qPrintable(QString::number(drawn.height())));
            // For a 4:3 picture three widths equal four heights, as in 240 x 180. The tolerance of
            // 4 allows one pixel of rounding in the height.
            QVERIFY(qAbs(drawn.width() * 3 - drawn.height() * 4) <= 4);
            // The label keeps the picture at full size although its own rectangle is at most 180
            // high.
            QCOMPARE(static_cast<QLabel*>(large)->pixmap().size(), QSize(400, 300));
            const QObjectList& children = w->children();
            // The child list is also the stacking order, so only widgets after the logo can be
            // drawn over it.
            for (qsizetype i = children.indexOf(large) + 1; i < children.size(); ++i) {
                const auto* control = qobject_cast<const QWidget*>(children.at(i));
                if (control && control != small && !control->isWindow() && !control->isHidden())
                    QVERIFY2(!control->geometry().intersects(drawn), qPrintable(control->objectName()));
            }
        } else
            QCOMPARE(small->pos(), QPoint(0, 0));
        // The small logo keeps its base size at every window size, also while it is hidden.
        QCOMPARE(small->size(), small->property("baseGeometry").toRect().size());
    }
}

// The entry and print windows are built when first opened: built after the main window took its size, they are
// laid out as if they had been built at start-up and followed it (every control, logo and default picture).
void TestLayout::windowsBuiltLateLaidOutAlike_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("base size") << QSize(810, 675);
    QTest::newRow("start-up enlargement, small logos") << QSize(1086, 905);
    QTest::newRow("large logos") << QSize(1104, 920);
}

// Compares two applications at the same size: in one the windows exist before the resize and
// follow it, in the other they are built afterwards.
void TestLayout::windowsBuiltLateLaidOutAlike()
{
    QFETCH(QSize, size);
    Fixture early;
    early.window(QStringLiteral("entry"));
    early.window(QStringLiteral("print"));
    early.app.mainWindow().resize(size);
    Fixture late;
    // If something had already built these windows, they would just follow the resize and the
    // comparison would prove nothing.
    QVERIFY(!late.app.entryWindowBuilt());
    QVERIFY(!late.app.printWindowBuilt());
    late.app.mainWindow().resize(size);
    QCOMPARE(late.app.mainWindow().size(), size);

    for (const QString& name : {QStringLiteral("entry"), QStringLiteral("print")}) {
        QWidget* built = late.window(name);
        QWidget* followed = early.window(name);
        for (const QWidget* control : followed->findChildren<QWidget*>()) {
            // Unnamed widgets cannot be looked up in the other window, and names starting with
            // "qt_" belong to parts that Qt creates inside its own widgets.
            if (control->objectName().isEmpty() || control->objectName().startsWith(QLatin1String("qt_")))
                continue;
            const QString what = name + QLatin1Char(' ') + control->objectName();
            const auto* twin = built->findChild<QWidget*>(control->objectName());
            QVERIFY2(twin, qPrintable(what));
            // A hidden logo is placed when it is shown.
            QVERIFY2(twin->isVisibleTo(built) == control->isVisibleTo(followed), qPrintable(what));
            if (control->isVisibleTo(followed))
                QVERIFY2(twin->geometry() == control->geometry(), qPrintable(what));
            if (const auto* view = qobject_cast<const QLabel*>(control))
                QVERIFY2(qobject_cast<const QLabel*>(twin)->pixmap().size() == view->pixmap().size(), qPrintable(what));
        }
    }
}

// The expected numbers are written out, so this check does not lean on the scaled helper. The
// right edge is 775 x 840 / 810 = 803.7, so 804 - 166 = 638; the bottom edge is 75 x 700 / 675 =
// 77.8, so 78 - 26 = 52.
void TestLayout::oneExactPosition()
{
    Fixture f;
    MainWindow& main = f.app.mainWindow();
    main.resize(1000, 700);
    QCOMPARE(main.size(), QSize(840, 700));
    // 160 x 840 / 810 = 165.9, 25 x 700 / 675 = 25.9, 615 x 840 / 810 = 637.8, 50 x 700 / 675 = 51.9.
    QCOMPARE(main.bookTitleLabel->geometry(), QRect(166, 26, 638, 52));
}

// A picture stored with a book or author must survive a resize and not be replaced by the resized
// default picture.
void TestLayout::ownPicturesKept()
{
    Fixture f;
    // Stored before the book is selected, so that the selection finds both pictures.
    storeBlob(f.path, "UPDATE livres SET image=? WHERE id=1", png(Qt::red));
    storeBlob(f.path, "UPDATE auteur SET image=? WHERE id=1", png(Qt::green));
    MainWindow& main = f.app.mainWindow();
    main.bookList->selectionModel()->setCurrentIndex(main.bookList->model()->index(0, 0),
                                                     QItemSelectionModel::ClearAndSelect);
    QCOMPARE(main.coverView->property("picture").toInt(), 0);
    QCOMPARE(main.portraitView->property("picture").toInt(), 0);

    main.resize(1104, 920);
    for (QLabel* view : {main.coverView, main.portraitView}) {
        QCOMPARE(view->property("picture").toInt(), 0);
        // Decoded again for the new size, not stretched from the old one.
        QCOMPARE(view->pixmap().size(), view->size());
    }
    // The point lies well inside the view, away from its edges, and the size check above makes
    // sure that the pixel exists.
    QCOMPARE(main.coverView->pixmap().toImage().pixelColor(60, 80), QColor(Qt::red));
    QCOMPARE(main.portraitView->pixmap().toImage().pixelColor(60, 80), QColor(Qt::green));
    // Across, 670 and 770 become 913 and 1049; down, 120 and 255 become 164 and 348.
    QCOMPARE(main.coverView->size(), QSize(136, 184));
}

void TestLayout::minimisingKeepsTheLayout()
{
    Fixture f;
    MainWindow& main = f.app.mainWindow();
    main.resize(1104, 920);
    const QRect before = main.bookTitleLabel->geometry();
    main.showMinimized();
    // Asks for a layout while the window is minimised; it must not disturb the sizes that come
    // back with showNormal().
    f.app.layoutController().layOut();
    main.showNormal();
    QCOMPARE(main.size(), QSize(1104, 920));
    QCOMPARE(main.bookTitleLabel->geometry(), before);
    QVERIFY(!main.largeLogo->isHidden());
}

void TestLayout::startUpEnlargement()
{
    // Unlike plainScreen, this screen has room for the enlarged window, so the size below is
    // reached without any call to resize.
    Fixture f(QSize(1280, 1024));
    MainWindow& main = f.app.mainWindow();
    QCOMPARE(main.size(), QSize(1086, 905));
    QVERIFY(!main.smallLogo->isHidden());
    QVERIFY(main.largeLogo->isHidden());
    // The edges 5 and 800 become 7 and 1073, and 120 and 620 become 161 and 831, so the tabs
    // measure 1066 x 670.
    QCOMPARE(main.tabs->geometry(), scaled(QRect(5, 120, 795, 500), QSize(1086, 905)));
    // The whole frame lies on the screen.
    QVERIFY(QRect(0, 0, 1280, 1024).contains(main.frameGeometry()));
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
