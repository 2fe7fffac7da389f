/*
 * Holds RecordListView against a plain QListView and checks that it acts as a list. One test gives
 * both views the same model, size and font and compares their row rectangles; the other sends
 * mouse and key events to a list placed above a line edit. Both wait until the window is exposed
 * before they read rectangles or send events.
 */
#include "kit/RecordListView.h"

#include <QLineEdit>
#include <QListView>
#include <QStringListModel>
#include <QVBoxLayout>
#include <QtTest>

// The record list is a table made to look and behave as a list view.
class TestRecordListView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rowsAsHighAsListItems_data();
    void rowsAsHighAsListItems();
    void behavesAsAList();
};

void TestRecordListView::rowsAsHighAsListItems_data()
{
    QTest::addColumn<int>("pointSize");
    // Zero leaves the font of both views untouched.
    QTest::newRow("default font") << 0;
    QTest::newRow("small") << 7;
    QTest::newRow("large") << 20;
}

// Rows stand where a list view puts its items, for the font set before or after the view is made.
void TestRecordListView::rowsAsHighAsListItems()
{
    QFETCH(int, pointSize);
    QStringListModel model({QStringLiteral("Albert"), QStringLiteral("Gérard"), QStringLiteral("Ézéchiel")});
    QWidget window;
    // Both views stand on the stack after the window and the model, so they are destroyed first
    // and the window does not try to delete them as its children.
    QListView reference(&window);
    RecordListView list(&window);
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(&reference), static_cast<QAbstractItemView*>(&list)}) {
        view->setModel(&model);
        view->resize(200, 120);
        if (pointSize > 0) {
            QFont font = view->font();
            font.setPointSize(pointSize);
            view->setFont(font);
        }
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        // Only the vertical place and the height are compared; left edge and width may differ.
        QCOMPARE(list.visualRect(index).top(), reference.visualRect(index).top());
        QCOMPARE(list.visualRect(index).height(), reference.visualRect(index).height());
        // A point taken from the plain list must hit the same row here.
        QCOMPARE(list.indexAt(reference.visualRect(index).center()), index);
    }
}

// One whole row is selected at a time, nothing is edited, and Tab leaves the list.
void TestRecordListView::behavesAsAList()
{
    QStringListModel model({QStringLiteral("un"), QStringLiteral("deux")});
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* list = new RecordListView;
    auto* next = new QLineEdit;
    layout->addWidget(list);
    layout->addWidget(next);
    list->setModel(&model);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    list->setFocus();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(model.index(1)).center());
    QCOMPARE(list->selectionModel()->selectedRows(), QModelIndexList{model.index(1)});
    // The second click must replace the selection, not add to it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(model.index(0)).center());
    QCOMPARE(list->selectionModel()->selectedRows(), QModelIndexList{model.index(0)});
    // An item editor would appear as a child of the viewport, so a double click must leave no line
    // edit there.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(model.index(0)).center());
    QCOMPARE(model.data(model.index(0)).toString(), QStringLiteral("un"));
    QVERIFY(!list->viewport()->findChild<QLineEdit*>());
    // By default a table view uses Tab to move between its cells.
    QTest::keyClick(list, Qt::Key_Tab);
    QVERIFY(next->hasFocus());
}

QTEST_MAIN(TestRecordListView)
#include "tst_recordlistview.moc"
