/*
 * Compares newly built loan and print windows with tables of child names, widget classes, texts,
 * rectangles and starting states, then checks window flags and closing. QTest runs a slot once for
 * each row its _data partner adds, and the slot reads the row back with QFETCH. In those runs
 * children are looked up by object name, so renaming one in a window means changing its rows too.
 * Windows are built inside each run, so no widget state passes from one row to the next, while the
 * resources loaded at the start serve all the tests.
 */
#include "documents/PrintWindow.h"
#include "loans/LoanWindow.h"
#include "kit/Resources.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTextBrowser>
#include <QTreeView>

namespace {

// The loan window is owned by another window, as by the main window in the program.
struct Windows {
    // Must stay declared before loan, whose initializer takes its address. As the Qt parent it
    // also deletes the loan window on destruction, which is why there is no delete for the raw
    // pointer.
    QWidget owner;
    LoanWindow* loan = new LoanWindow(&owner);
    PrintWindow print;

    // Any value other than "loan" selects the print window, so a misspelt window name in a row
    // would test the wrong one rather than fail here. The cast gives both branches of the
    // conditional a common type.
    QWidget* window(const QString& which)
    {
        return which == QLatin1String("loan") ? static_cast<QWidget*>(loan) : &print;
    }
};

// Gives the text a table row is compared with. The window test comes first, so a top-level widget
// gives its title whatever its class. Classes without a branch, such as the calendar, the combo
// box and the lists, give a null string, which compares equal to the QString() in their rows.
QString textOf(const QWidget* w)
{
    if (w->isWindow())
        return w->windowTitle();
    if (auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    if (auto* field = qobject_cast<const QLineEdit*>(w))
        return field->text();
    return QString();
}

} // namespace

class TestShellWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this once before the first test, so the resources are loaded before any window
    // is constructed.
    void initTestCase() { Resources::load(); }

    void controls_data();
    void controls();
    void loanWindowLook();
    void printInitialState_data();
    void printInitialState();
    void printControlsLook();
    void printWindowFrame();
    void printCloseBox();
};

void TestShellWindows::controls_data()
{
    QTest::addColumn<QString>("window");
    // Empty: the window itself, whose text is its title.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    // For a child this is the rectangle relative to its own parent widget, not to the window. For
    // the window itself only the size counts.
    QTest::addColumn<QRect>("geometry");

    auto loan = [](const char* name, const char* kind, const QString& text, const QRect& geometry) {
        // Values are streamed in the order the columns were added: window, name, kind, text,
        // geometry. The tag joins window and child name, for example "loan panel", which keeps the
        // two cancelButton rows apart.
        QTest::addRow("loan %s", name) << "loan" << QString::fromLatin1(name) << QString::fromLatin1(kind) << text
                                       << geometry;
    };
    loan("", "LoanWindow", QString(), QRect(0, 0, 405, 337));
    loan("panel", "QFrame", QString(), QRect(10, 10, 390, 320));
    loan("promptLabel", "QLabel", QString(), QRect(10, 10, 370, 30));
    loan("titleLabel", "QLabel", QString(), QRect(10, 50, 370, 30));
    loan("borrowerField", "QLineEdit", QString(), QRect(10, 90, 370, 30));
    loan("calendar", "QCalendarWidget", QString(), QRect(10, 130, 220, 180));
    loan("confirmButton", "QPushButton", QString(), QRect(250, 260, 60, 50));
    loan("cancelButton", "QPushButton", QString(), QRect(320, 260, 60, 50));

    auto print = [](const char* name, const char* kind, const QString& text, const QRect& geometry) {
        QTest::addRow("print %s", name) << "print" << QString::fromLatin1(name) << QString::fromLatin1(kind) << text
                                        << geometry;
    };
    print("", "PrintWindow", "Ovidal TESK: imprimer", QRect(0, 0, 810, 675));
    print("booksToggle", "QPushButton", QString(), QRect(250, 10, 128, 128));
    print("authorsToggle", "QPushButton", QString(), QRect(390, 10, 128, 128));
    print("publishersToggle", "QPushButton", QString(), QRect(530, 10, 128, 128));
    print("categoriesToggle", "QPushButton", QString(), QRect(670, 10, 128, 128));
    print("listKindToggle", "QPushButton", "le doc est une Liste", QRect(180, 160, 210, 50));
    print("cardKindToggle", "QPushButton", "le doc est une fiche", QRect(400, 160, 210, 50));
    print("currentDocumentLabel", "QLabel", "doc en cours: -", QRect(180, 220, 430, 20));
    print("tickAllButton", "QPushButton", "cocher", QRect(10, 220, 70, 20));
    print("untickAllButton", "QPushButton", "decocher", QRect(10, 250, 70, 20));
    print("searchLabel", "QLabel", "Recherche:", QRect(190, 250, 70, 20));
    print("searchCombo", "QComboBox", QString(), QRect(260, 250, 160, 20));
    print("searchField", "QLineEdit", QString(), QRect(430, 250, 180, 20));
    print("selectionList", "QTreeView", QString(), QRect(10, 275, 600, 335));
    print("placeholderLabel", "QLabel", "Liste des infos envoyées:", QRect(600, 160, 190, 20));
    print("placeholderList", "QListWidget", QString(), QRect(620, 180, 170, 220));
    print("webView", "DocumentView", QString(), QRect(720, 330, 70, 50));
    print("listPrintButton", "QPushButton", "imprimer liste", QRect(620, 410, 170, 30));
    print("cardPrintButton", "QPushButton", "imprimer fiche", QRect(620, 450, 170, 30));
    print("chooseButton", "QPushButton", "Choisir  un doc.", QRect(620, 490, 170, 30));
    print("documentPrintButton", "QPushButton", "imprimer un doc", QRect(620, 530, 170, 30));
    print("cancelButton", "QPushButton", "Annuler", QRect(620, 640, 170, 30));
    // Both logos start at 0, 0, and printInitialState checks that the small one is not hidden
    // while the large one is.
    print("smallLogo", "QLabel", QString(), QRect(0, 0, 199, 149));
    print("largeLogo", "QLabel", QString(), QRect(0, 0, 350, 140));
    print("bottomButton1", "QPushButton", QString(), QRect(10, 625, 110, 45));
    print("bottomButton2", "QPushButton", QString(), QRect(130, 625, 110, 45));
    print("bottomButton3", "QPushButton", QString(), QRect(250, 625, 110, 45));
    print("bottomButton4", "QPushButton", QString(), QRect(370, 625, 110, 45));
    print("bottomButton5", "QPushButton", QString(), QRect(490, 625, 110, 45));
    print("hiddenButton", "QPushButton", QString(), QRect(45, 545, 140, 45));
}

void TestShellWindows::controls()
{
    QFETCH(QString, window);
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QRect, geometry);

    Windows windows;
    QWidget* top = windows.window(window);
    // findChild searches the whole tree below the window, so a control nested in a panel is found
    // by name alone.
    QWidget* w = name.isEmpty() ? top : top->findChild<QWidget*>(name);
    // QVERIFY2 returns from the slot when it fails, so the lines below can use the pointer without
    // a further check.
    QVERIFY2(w, qPrintable(name));
    // inherits also accepts subclasses, so a row may name a base class: a QLabel would pass for
    // "QFrame". On failure the real class name is printed.
    QVERIFY2(w->inherits(kind.toLatin1().constData()), w->metaObject()->className());
    QCOMPARE(textOf(w), text);
    if (w == top) {
        // The position of a top-level window is left out, so the 0, 0 in the two window rows is
        // not checked.
        QCOMPARE(w->size(), geometry.size());
    } else {
        QCOMPARE(w->geometry(), geometry);
        // The window has to store each child's rectangle in this dynamic property as well. If it
        // were not set, toRect would give an empty rectangle, which matches no child row.
        QCOMPARE(w->property("baseGeometry").toRect(), geometry);
    }
}

void TestShellWindows::loanWindowLook()
{
    Windows windows;
    LoanWindow* loan = windows.loan;
    // Together with the next check this requires a separate window that still has a parent; a
    // widget given a parent without a window flag would be embedded in it.
    QVERIFY(loan->isWindow());
    QCOMPARE(loan->parentWidget(), &windows.owner);
    QVERIFY(loan->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(loan->panel->frameShadow(), QFrame::Sunken);
    for (QLabel* line : {loan->promptLabel, loan->titleLabel}) {
        QCOMPARE(line->alignment(), Qt::AlignCenter);
        QCOMPARE(line->frameShadow(), QFrame::Sunken);
        QCOMPARE(line->palette().color(QPalette::WindowText), QColor(4, 50, 255));
        QCOMPARE(line->font(), Resources::font(11));
    }
    // An unset property reads as 0, so a button that was never given its picture fails here.
    QCOMPARE(loan->confirmButton->property("picture").toInt(), 36);
    QCOMPARE(loan->cancelButton->property("picture").toInt(), 37);
    QVERIFY(loan->borrowerField->text().isEmpty());
}

void TestShellWindows::printInitialState_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("hidden");
    // Built-in picture shown, 0 for none.
    QTest::addColumn<int>("picture");

    QTest::newRow("books toggle") << "booksToggle" << true << false << true << false << 26;
    QTest::newRow("authors toggle") << "authorsToggle" << true << false << true << false << 27;
    QTest::newRow("publishers toggle") << "publishersToggle" << true << false << true << false << 33;
    QTest::newRow("categories toggle") << "categoriesToggle" << true << false << true << false << 34;
    QTest::newRow("list kind up") << "listKindToggle" << true << false << true << false << 0;
    QTest::newRow("card kind down") << "cardKindToggle" << true << true << true << false << 0;
    QTest::newRow("placeholder list disabled") << "placeholderList" << false << false << false << false << 0;
    QTest::newRow("web view") << "webView" << false << false << true << false << 0;
    // Enabled although hidden: the two states are independent, and each has its own column.
    QTest::newRow("hidden button") << "hiddenButton" << false << false << true << true << 32;
    QTest::newRow("small logo shown") << "smallLogo" << false << false << true << false << 25;
    QTest::newRow("large logo hidden") << "largeLogo" << false << false << true << true << 24;
    // The number in each of these tags is the button's x position in the controls table:
    // bottomButton2 stands at 130. The picture numbers do not follow that order, as the third
    // button has 35 and the fourth 30.
    QTest::newRow("bottom button 10") << "bottomButton1" << false << false << false << false << 28;
    QTest::newRow("bottom button 130") << "bottomButton2" << false << false << false << false << 29;
    QTest::newRow("bottom button 250") << "bottomButton3" << false << false << false << false << 35;
    QTest::newRow("bottom button 370") << "bottomButton4" << false << false << false << false << 30;
    QTest::newRow("bottom button 490") << "bottomButton5" << false << false << false << false << 31;
}

void TestShellWindows::printInitialState()
{
    QFETCH(QString, name);
    QFETCH(bool, checkable);
    QFETCH(bool, checked);
    QFETCH(bool, enabled);
    QFETCH(bool, hidden);
    QFETCH(int, picture);

    PrintWindow window;
    QWidget* w = window.findChild<QWidget*>(name);
    QVERIFY2(w, qPrintable(name));
    auto* button = qobject_cast<QAbstractButton*>(w);
    // A widget that is not a button makes the cast null and the expression false, so labels and
    // lists carry false in both columns.
    QCOMPARE(button && button->isCheckable(), checkable);
    QCOMPARE(button && button->isChecked(), checked);
    QCOMPARE(w->isEnabled(), enabled);
    // The window is never shown here, so isVisible would be false for every child. isHidden is
    // true only for a child that was hidden explicitly, which is what the column records.
    QCOMPARE(w->isHidden(), hidden);
    QCOMPARE(w->property("picture").toInt(), picture);
}

void TestShellWindows::printControlsLook()
{
    PrintWindow window;
    for (QPushButton* toggle :
         {window.booksToggle, window.authorsToggle, window.publishersToggle, window.categoriesToggle})
        QCOMPARE(toggle->iconSize(), QSize(120, 120));
    // QCOMPARE needs both sides to have the same type, hence the cast to the model's base class.
    QCOMPARE(window.selectionList->model(), static_cast<QAbstractItemModel*>(window.selectionItems));
    QCOMPARE(window.selectionItems->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Column 1"));
    // A tree view's header stretches its last section by default, which can widen a column when
    // the view is laid out, so the width is read both before and after showing.
    QCOMPARE(window.selectionList->columnWidth(0), 100);
    QVERIFY(!window.searchCombo->isEditable());
    // The alignment also holds vertical flags, so it is masked to the horizontal part before
    // comparing.
    QCOMPARE(window.searchLabel->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QCOMPARE(window.currentDocumentLabel->alignment(), Qt::AlignCenter);
    QCOMPARE(window.currentDocumentLabel->frameShadow(), QFrame::Sunken);
    QCOMPARE(window.placeholderLabel->alignment(), Qt::AlignCenter);

    // The column keeps its width once the window is on screen.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.selectionList->columnWidth(0), 100);
}

void TestShellWindows::printWindowFrame()
{
    PrintWindow window;
    QVERIFY(window.isWindow());
    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    // These hints are tested one by one because windowFlags also contains the window type and
    // possibly other bits, so comparing the whole value would be too strict.
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
}

void TestShellWindows::printCloseBox()
{
    PrintWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The spy records only what is emitted after it is connected, so it has to exist before close
    // is called.
    QSignalSpy closing(&window, &PrintWindow::closeRequested);
    // close returns true only if the close event was accepted. The signal must therefore come
    // exactly once without holding the window open.
    QVERIFY(window.close());
    QCOMPARE(closing.size(), 1);
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(TestShellWindows)
#include "tst_shellwindows.moc"
