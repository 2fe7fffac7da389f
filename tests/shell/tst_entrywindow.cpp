/*
 * Checks EntryWindow by itself, without a catalogue behind it, against tables of expected
 * positions, captions, colours and picture numbers. Tests reach controls through the window's
 * public members or, when table-driven, by object name through control(), while textOf(),
 * setTextOf() and textColour() hide the differences between widget classes. Names such as
 * author.biography put the form before a dot, so the tables rely on that spelling. The reset and
 * picture tests first move the window away from its initial state, then act once and compare both
 * what must change and what must stay. Each test function builds its own window, so no state
 * passes between them.
 */
#include "catalogue/RecordListModel.h"
#include "kit/RecordListView.h"
#include "kit/Resources.h"
#include "shell/EntryWindow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

namespace {

const QColor bookColour(16, 62, 251);
const QColor authorColour(146, 19, 9);
const QColor publisherColour(147, 66, 251);
const QColor fieldBack(213, 213, 213);
// Stands for a colour that differs from the three area colours, so a reset that leaves it in place
// is noticed.
const QColor rejected(150, 0, 0);

// Searches the whole tree of children, so controls inside the tab pages are found as well. The
// result is null when no widget has the name, and callers check it before use.
QWidget* control(EntryWindow& window, const QString& name)
{
    return window.findChild<QWidget*>(name);
}

// Widgets of other classes, such as frames, combo boxes and the tab widget, give an empty string.
// For those, an empty text in a table row says nothing about their content.
QString textOf(const QWidget* w)
{
    if (auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    if (auto* field = qobject_cast<const QLineEdit*>(w))
        return field->text();
    if (auto* editor = qobject_cast<const QPlainTextEdit*>(w))
        return editor->toPlainText();
    return QString();
}

// Handles the two input classes and silently ignores other widgets, so a table row naming a label
// would leave that label unchanged.
void setTextOf(QWidget* w, const QString& text)
{
    if (auto* field = qobject_cast<QLineEdit*>(w))
        field->setText(text);
    else if (auto* editor = qobject_cast<QPlainTextEdit*>(w))
        editor->setPlainText(text);
}

// Input widgets draw their content with the Text role, while labels and buttons here are read
// through WindowText. Reading the wrong role would return a palette default instead of the colour
// that was set.
QColor textColour(const QWidget* w)
{
    const bool input = qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
                       qobject_cast<const RecordListView*>(w);
    return w->palette().color(input ? QPalette::Text : QPalette::WindowText);
}

// Types text key by key; letters outside ASCII are sent with their text, as a keyboard layout would.
void typeKeys(QWidget* w, const QString& text)
{
    // Works on UTF-16 units. In "français" the ç takes the second branch and the other seven
    // letters go through keyClicks().
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClicks(w, QString(c));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Returns a reference into the window, so the same helper both plants an image and reads it back
// later. A name other than author or coAuthor, such as "book", selects the cover.
QByteArray& pendingOf(EntryWindow& window, const QString& form)
{
    if (form == QLatin1String("author"))
        return window.author.pendingImage;
    if (form == QLatin1String("coAuthor"))
        return window.coAuthor.pendingImage;
    return window.pendingCover;
}

} // namespace

// Qt Test calls a slot ending in _data first and then runs its partner once for each row it added.
// initTestCase() runs once before them, so the resources are loaded before the first window is
// built.
class TestEntryWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Resources::load(); }

    void window();
    void controls_data();
    void controls();
    void namesAreUnique();
    void tabs();
    void colours_data();
    void colours();
    void strips();
    void initialState();
    void capitals_data();
    void capitals();
    void capitalsKeepTheCursor();
    void resetEmptiesFields_data();
    void resetEmptiesFields();
    void resetClearsFormState();
    void removePicture_data();
    void removePicture();
    void closeBox();
};

// The window is examined without being shown, so these are the values its constructor leaves
// behind. The negative flag checks matter as much as the positive ones: a title bar with a close
// button, but without minimise and maximise.
void TestEntryWindow::window()
{
    EntryWindow window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Ovidal TESK: saisie"));
    QCOMPARE(window.pos(), QPoint(0, 0));
    QCOMPARE(window.size(), QSize(810, 675));
    QVERIFY(window.isWindow());
    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    // The program resizes the window to the main window's size.
    QCOMPARE(window.minimumSize(), QSize(0, 0));
    // QWIDGETSIZE_MAX is Qt's default upper limit. Together with the zero minimum it shows that no
    // fixed size was set, which would block a later resize.
    QCOMPARE(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

void TestEntryWindow::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("geometry");

    // The name serves twice, as the label of the data row and as the object name to look up, so a
    // failure report points straight at the control.
    auto row = [](const char* name, const char* kind, const QString& text, const QRect& geometry) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(kind) << text << geometry;
    };

    // Book area.
    row("smallLogo", "QLabel", QString(), QRect(10, 10, 260, 140));
    // This rectangle overlaps the small logo's. The two can share the place because one of them
    // starts hidden, as initialState() checks.
    row("largeLogo", "QLabel", QString(), QRect(10, 0, 310, 160));
    row("titleCaption", "QLabel", "Titre:", QRect(270, 10, 60, 20));
    row("titleField", "QLineEdit", QString(), QRect(330, 10, 340, 30));
    row("languageCaption", "QLabel", "Langue:", QRect(270, 50, 50, 20));
    row("languageField", "QLineEdit", QString(), QRect(270, 70, 100, 20));
    row("yearCaption", "QLabel", "Année de sortie:", QRect(390, 50, 110, 20));
    row("yearField", "QLineEdit", QString(), QRect(390, 70, 130, 20));
    row("typeCaption", "QLabel", "Type:", QRect(540, 50, 40, 20));
    row("typeField", "QLineEdit", QString(), QRect(540, 70, 130, 20));
    row("isbnCaption", "QLabel", "ISBN:", QRect(270, 100, 50, 20));
    row("isbnField", "QLineEdit", QString(), QRect(270, 120, 100, 20));
    row("summaryCaption", "QLabel", "Résumé:", QRect(30, 140, 110, 20));
    row("summaryFrame", "QFrame", QString(), QRect(30, 160, 210, 130));
    // The editor sits 10 pixels inside its frame on each side: 30 + 10 = 40 across, 160 + 10 = 170
    // down, and 210 - 20 = 190 by 130 - 20 = 110 in size. Moving the frame means moving the editor
    // by the same amount.
    row("summaryEditor", "QPlainTextEdit", QString(), QRect(40, 170, 190, 110));
    row("notesCaption", "QLabel", "Notes:", QRect(270, 140, 110, 20));
    row("notesFrame", "QFrame", QString(), QRect(250, 160, 210, 130));
    row("notesEditor", "QPlainTextEdit", QString(), QRect(260, 170, 190, 110));
    row("storageCaption", "QLabel", "Rangement:", QRect(470, 130, 110, 20));
    row("storageFrame", "QFrame", QString(), QRect(465, 140, 205, 50));
    row("storageCombo", "QComboBox", QString(), QRect(480, 155, 180, 25));
    row("categoryCaption", "QLabel", "Catégorie:", QRect(470, 200, 110, 20));
    row("categoryFrame", "QFrame", QString(), QRect(470, 210, 320, 80));
    row("categoryCombo", "QComboBox", QString(), QRect(480, 230, 300, 25));
    row("subCategoryCombo", "QComboBox", QString(), QRect(480, 260, 300, 25));
    row("coverView", "QLabel", QString(), QRect(690, 20, 100, 135));
    row("chooseCoverButton", "QPushButton", "Choix image", QRect(690, 160, 100, 20));
    // Captions are compared with their case: this one starts with a small letter, while the
    // buttons on the author tabs start with a capital.
    row("removeCoverButton", "QPushButton", "enlever l'image", QRect(690, 190, 100, 20));
    // Lies over the right end of the title field, which runs from x = 330 to 670, while the label
    // covers 627 to 667. The id labels of the author and publisher forms overlap their name fields
    // in the same way.
    row("bookIdLabel", "QLabel", QString(), QRect(627, 13, 40, 25));
    row("referenceCaption", "QLabel", "Ref:", QRect(620, 605, 50, 20));
    row("referenceLabel", "QLabel", QString(), QRect(670, 605, 120, 20));
    row("tabs", "QTabWidget", QString(), QRect(10, 300, 790, 300));
    // The caption is empty because the button carries a picture, whose number initialState()
    // checks. The five buttons of this row are 110 wide and start 120 apart.
    row("saveButton", "QPushButton", QString(), QRect(10, 625, 110, 45));
    row("inertButton1", "QPushButton", QString(), QRect(130, 625, 110, 45));
    row("inertButton2", "QPushButton", QString(), QRect(250, 625, 110, 45));
    row("inertButton3", "QPushButton", QString(), QRect(370, 625, 110, 45));
    row("inertButton4", "QPushButton", QString(), QRect(490, 625, 110, 45));
    row("cancelButton", "QPushButton", "Annuler", QRect(640, 635, 150, 30));

    // Both author tabs hold the same controls, each its own.
    for (const char* tab : {"author", "coAuthor"}) {
        // Prefixes the member with its tab, giving author.name and coAuthor.name for one call. The
        // rectangles can be the same for both tabs because geometry() is relative to the parent,
        // here the tab's own page.
        auto tabRow = [&](const char* member, const char* kind, const QString& text, const QRect& geometry) {
            const QByteArray name = QByteArray(tab) + '.' + member;
            QTest::newRow(name.constData())
                << QString::fromLatin1(name) << QString::fromLatin1(kind) << text << geometry;
        };
        tabRow("nameCaption", "QLabel", "Nom:", QRect(20, 0, 140, 20));
        tabRow("name", "QLineEdit", QString(), QRect(20, 20, 190, 19));
        tabRow("idLabel", "QLabel", QString(), QRect(170, 20, 40, 17));
        tabRow("firstNameCaption", "QLabel", "Prénom:", QRect(20, 39, 160, 20));
        tabRow("firstName", "QLineEdit", QString(), QRect(20, 60, 190, 19));
        tabRow("birthDateCaption", "QLabel", "Naissance:", QRect(230, 0, 160, 20));
        tabRow("birthDate", "QLineEdit", QString(), QRect(230, 20, 160, 19));
        tabRow("deathDateCaption", "QLabel", "Mort:", QRect(400, 0, 160, 20));
        tabRow("deathDate", "QLineEdit", QString(), QRect(400, 20, 160, 19));
        tabRow("birthplaceCaption", "QLabel", "Lieu de naissance:", QRect(230, 39, 160, 20));
        tabRow("birthplace", "QLineEdit", QString(), QRect(230, 60, 160, 19));
        tabRow("nationalityCaption", "QLabel", "Nationalité:", QRect(400, 39, 160, 20));
        // One pixel higher and two pixels taller than the birthplace field beside it (59 and 21
        // against 60 and 19). The comparison is exact, so evening out the row in the window needs
        // a change here too.
        tabRow("nationality", "QLineEdit", QString(), QRect(400, 59, 160, 21));
        tabRow("listCaption", "QLabel", "Listes des auteurs:", QRect(20, 79, 190, 20));
        // The strip ends where the list begins: 5 + 20 = 25, with the same top and height, so the
        // two read as one block. The publisher tab repeats this with a height of 225.
        tabRow("strip", "QFrame", QString(), QRect(5, 105, 20, 140));
        tabRow("list", "RecordListView", QString(), QRect(25, 105, 190, 140));
        tabRow("biographyCaption", "QLabel", "Biographie:", QRect(230, 89, 130, 20));
        tabRow("biographyFrame", "QFrame", QString(), QRect(230, 119, 270, 130));
        tabRow("biography", "QPlainTextEdit", QString(), QRect(240, 129, 250, 110));
        tabRow("notesCaption", "QLabel", "Notes:", QRect(510, 159, 90, 20));
        tabRow("notesFrame", "QFrame", QString(), QRect(510, 184, 260, 65));
        tabRow("notes", "QPlainTextEdit", QString(), QRect(520, 194, 240, 45));
        tabRow("portraitView", "QLabel", QString(), QRect(640, 0, 100, 135));
        tabRow("choosePicture", "QPushButton", "Choix image", QRect(640, 135, 100, 20));
        tabRow("removePicture", "QPushButton", "Enlever l'image", QRect(640, 155, 100, 20));
    }

    // Editeur tab.
    row("publisher.nameCaption", "QLabel", "Nom de la maison d'edition", QRect(220, 10, 190, 20));
    row("publisher.name", "QLineEdit", QString(), QRect(220, 34, 340, 20));
    row("publisher.idLabel", "QLabel", QString(), QRect(530, 34, 30, 19));
    row("publisher.strip", "QFrame", QString(), QRect(5, 15, 20, 225));
    row("publisher.list", "RecordListView", QString(), QRect(25, 15, 180, 225));
    row("publisher.addressCaption", "QLabel", "adresse:", QRect(370, 80, 190, 20));
    row("publisher.address1", "QLineEdit", QString(), QRect(370, 100, 190, 20));
    row("publisher.address2", "QLineEdit", QString(), QRect(370, 120, 190, 20));
    row("publisher.postcodeCaption", "QLabel", "code postal:", QRect(370, 150, 80, 20));
    row("publisher.postcode", "QLineEdit", QString(), QRect(370, 170, 80, 20));
    row("publisher.townCaption", "QLabel", "ville:", QRect(460, 150, 100, 20));
    row("publisher.town", "QLineEdit", QString(), QRect(460, 170, 100, 20));
    row("publisher.foundationYearCaption", "QLabel", "Fonder en (année):", QRect(210, 140, 140, 20));
    row("publisher.foundationYear", "QLineEdit", QString(), QRect(210, 164, 140, 20));
    row("publisher.founderCaption", "QLabel", "fonder par:", QRect(210, 200, 140, 20));
    row("publisher.founder", "QLineEdit", QString(), QRect(210, 224, 140, 20));
    row("publisher.countryCaption", "QLabel", "pays:", QRect(370, 200, 190, 20));
    row("publisher.country", "QLineEdit", QString(), QRect(370, 224, 190, 20));
    row("publisher.notesCaption", "QLabel", "Notes:", QRect(570, 0, 180, 20));
    row("publisher.notesFrame", "QFrame", QString(), QRect(570, 30, 205, 215));
    // The margin is 5 pixels here, not the 10 used around the other editors: 570 + 5 = 575 and 205
    // - 10 = 195.
    row("publisher.notes", "QPlainTextEdit", QString(), QRect(575, 35, 195, 205));
}

// Looks up one control per row in a new window and compares it with the table. The null check must
// come first, since the later lines dereference the pointer.
void TestEntryWindow::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QRect, geometry);

    EntryWindow window;
    QWidget* w = control(window, name);
    QVERIFY2(w, qPrintable(name));
    // inherits() accepts subclasses too, so a control may be a class derived from the expected
    // one. On failure the message shows the real class name.
    QVERIFY2(w->inherits(kind.toLatin1().constData()), w->metaObject()->className());
    QCOMPARE(textOf(w), text);
    QCOMPARE(w->geometry(), geometry);
    // The baseGeometry property must equal the actual geometry as long as the window has not been
    // resized. A control moved in one place but not in the other fails on one of these two lines.
    QCOMPARE(w->property("baseGeometry").toRect(), geometry);
    // No font is set on any control of the window.
    QVERIFY(!w->testAttribute(Qt::WA_SetFont));
}

// control() takes the first widget that matches, so with a repeated name the table tests would
// check one widget and miss the other.
void TestEntryWindow::namesAreUnique()
{
    EntryWindow window;
    QSet<QString> seen;
    QStringList repeated;
    const auto children = window.findChildren<QWidget*>();
    for (QWidget* w : children) {
        // Qt adds children of its own, such as viewports and scroll bars, whose names repeat from
        // one editor to the next. Having baseGeometry separates the window's own controls from
        // those.
        if (!w->property("baseGeometry").isValid())
            continue;
        // A missing name counts as a fault as well, and shows up in the failure report as an empty
        // entry in the list.
        if (w->objectName().isEmpty() || seen.contains(w->objectName()))
            repeated << w->objectName();
        seen.insert(w->objectName());
    }
    QCOMPARE(repeated, QStringList());
}

void TestEntryWindow::tabs()
{
    EntryWindow window;
    QStringList captions;
    for (int i = 0; i < window.tabs->count(); ++i)
        captions << window.tabs->tabText(i);
    QCOMPARE(captions, (QStringList{"Auteur", "Co-Auteur", "Editeur"}));
    // Each form sits in its own page.
    QCOMPARE(window.author.name->parentWidget(), window.tabs->widget(0));
    QCOMPARE(window.author.portraitView->parentWidget(), window.tabs->widget(0));
    QCOMPARE(window.coAuthor.name->parentWidget(), window.tabs->widget(1));
    QCOMPARE(window.coAuthor.notes->parentWidget(), window.tabs->widget(1));
    QCOMPARE(window.publisher.name->parentWidget(), window.tabs->widget(2));
    QCOMPARE(window.publisher.notes->parentWidget(), window.tabs->widget(2));
    // The two author lists must not share a model, or filling one tab's list would also fill the
    // other's.
    QVERIFY(window.author.list->model() != window.coAuthor.list->model());
    // The cast gives both arguments of QCOMPARE the same pointer type, which the macro needs to
    // compile.
    QCOMPARE(window.author.list->model(), static_cast<QAbstractItemModel*>(window.author.model));
    QCOMPARE(window.coAuthor.list->model(), static_cast<QAbstractItemModel*>(window.coAuthor.model));
    QCOMPARE(window.publisher.list->model(), static_cast<QAbstractItemModel*>(window.publisher.model));
}

void TestEntryWindow::colours_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("text");
    // Invalid: the control keeps the system background.
    QTest::addColumn<QColor>("back");

    // A default-constructed QColor is invalid, and colours() takes that as the sign to check the
    // system background instead of a set one.
    const QColor none;
    QTest::newRow("title caption") << "titleCaption" << bookColour << none;
    QTest::newRow("title") << "titleField" << bookColour << fieldBack;
    QTest::newRow("summary") << "summaryEditor" << bookColour << fieldBack;
    QTest::newRow("notes") << "notesEditor" << bookColour << fieldBack;
    // This caption has a colour of its own, although it stands in the book area.
    QTest::newRow("category caption") << "categoryCaption" << QColor(0, 144, 145) << none;
    QTest::newRow("author name caption") << "author.nameCaption" << authorColour << none;
    QTest::newRow("author name") << "author.name" << authorColour << fieldBack;
    QTest::newRow("author list") << "author.list" << authorColour << fieldBack;
    QTest::newRow("author biography") << "author.biography" << authorColour << fieldBack;
    QTest::newRow("co-author nationality") << "coAuthor.nationality" << authorColour << fieldBack;
    QTest::newRow("co-author notes caption") << "coAuthor.notesCaption" << authorColour << none;
    QTest::newRow("publisher caption") << "publisher.nameCaption" << publisherColour << none;
    QTest::newRow("publisher town") << "publisher.town" << publisherColour << fieldBack;
    QTest::newRow("publisher list") << "publisher.list" << publisherColour << fieldBack;
    QTest::newRow("publisher notes") << "publisher.notes" << publisherColour << fieldBack;
}

// Checks the colour a control shows, the colour areaColour() reports for it, and its background.
// The first two must agree, so areaColour() can tell which colour a field should have while it
// shows another one.
void TestEntryWindow::colours()
{
    QFETCH(QString, name);
    QFETCH(QColor, text);
    QFETCH(QColor, back);

    EntryWindow window;
    QWidget* w = control(window, name);
    QVERIFY(w);
    QCOMPARE(textColour(w), text);
    QCOMPARE(EntryWindow::areaColour(w), text);
    if (back.isValid())
        QCOMPARE(w->palette().color(QPalette::Base), back);
    else
        QCOMPARE(w->palette().color(QPalette::Window), QApplication::palette(w).color(QPalette::Window));
}

void TestEntryWindow::strips()
{
    EntryWindow window;
    QCOMPARE(window.author.strip->palette().color(QPalette::Window), authorColour);
    QCOMPARE(window.coAuthor.strip->palette().color(QPalette::Window), authorColour);
    QCOMPARE(window.publisher.strip->palette().color(QPalette::Window), publisherColour);
    // A child widget paints its Window colour only when it fills its background. Without this the
    // palette would be right and the strip still not visible.
    QVERIFY(window.author.strip->autoFillBackground());
    // The reference keeps the default colours.
    QCOMPARE(window.referenceLabel->palette().color(QPalette::WindowText),
             QApplication::palette(window.referenceLabel).color(QPalette::WindowText));
}

// Covers what the geometry and colour tables leave out: which widgets are hidden, which picture
// each one holds, and how the editors wrap.
void TestEntryWindow::initialState()
{
    EntryWindow window;
    // isHidden() is used because the window itself is not shown: isVisible() would be false for
    // every child and prove nothing. isHidden() is true here only for a widget that was hidden
    // explicitly.
    for (QLabel* id : {window.bookIdLabel, window.author.idLabel, window.coAuthor.idLabel, window.publisher.idLabel}) {
        QVERIFY2(id->isHidden(), qPrintable(id->objectName()));
        QCOMPARE(id->alignment(), Qt::AlignCenter);
        QCOMPARE(id->frameShadow(), QFrame::Sunken);
    }
    QVERIFY(!window.smallLogo->isHidden());
    QVERIFY(window.largeLogo->isHidden());
    QCOMPARE(window.smallLogo->property("picture").toInt(), 22);
    QCOMPARE(window.largeLogo->property("picture").toInt(), 15);
    // The cover starts with picture 16 but goes to 3 after a reset or a removal, so the starting
    // state and the reset state are not the same. The portraits start with 21 and return to 21 on
    // a reset.
    QCOMPARE(window.coverView->property("picture").toInt(), 16);
    QCOMPARE(window.author.portraitView->property("picture").toInt(), 21);
    QCOMPARE(window.coAuthor.portraitView->property("picture").toInt(), 21);
    QVERIFY(window.coverView->hasScaledContents());
    QCOMPARE(window.coverView->frameShadow(), QFrame::Sunken);
    QCOMPARE(window.author.portraitView->frameShadow(), QFrame::Sunken);
    QCOMPARE(window.saveButton->property("picture").toInt(), 17);
    QVERIFY(window.saveButton->isEnabled());
    // Listed in button order, which is not number order: the second button has picture 23 and the
    // third has 19.
    const int inertPictures[] = {18, 23, 19, 20};
    for (int i = 0; i < 4; ++i) {
        QVERIFY(!window.inertButtons[i]->isEnabled());
        QCOMPARE(window.inertButtons[i]->property("picture").toInt(), inertPictures[i]);
    }
    for (QComboBox* combo : {window.storageCombo, window.categoryCombo, window.subCategoryCombo})
        QVERIFY(!combo->isEditable());
    for (QPlainTextEdit* editor : {window.summaryEditor, window.author.biography, window.publisher.notes}) {
        QCOMPARE(editor->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        // WordWrap breaks lines at word boundaries only. It differs from the QPlainTextEdit
        // default, which may also break inside a word that is too long for the line.
        QCOMPARE(editor->wordWrapMode(), QTextOption::WordWrap);
    }
    QVERIFY(window.pendingCover.isEmpty());
}

// The single-line book fields turn letters into capitals, including accented ones and the x that
// ends an ISBN-10. Names on the three tabs keep the case in which they were typed.
void TestEntryWindow::capitals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    QTest::newRow("title") << "titleField"
                           << "l'avare"
                           << "L'AVARE";
    QTest::newRow("language") << "languageField"
                              << "français"
                              << "FRANÇAIS";
    QTest::newRow("year") << "yearField"
                          << "1668 env"
                          << "1668 ENV";
    QTest::newRow("type") << "typeField"
                          << "Comédie"
                          << "COMÉDIE";
    QTest::newRow("isbn") << "isbnField"
                          << "2-07-036024-x"
                          << "2-07-036024-X";
    QTest::newRow("author name keeps case") << "author.name"
                                            << "Molière"
                                            << "Molière";
    QTest::newRow("co-author first name keeps case") << "coAuthor.firstName"
                                                     << "Jean-Baptiste"
                                                     << "Jean-Baptiste";
    QTest::newRow("publisher keeps case") << "publisher.name"
                                          << "Gallimard"
                                          << "Gallimard";
}

// Records the text sent with each textEdited signal, so the steps in between are tested as well as
// the final text.
void TestEntryWindow::capitals()
{
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    EntryWindow window;
    auto* field = qobject_cast<QLineEdit*>(control(window, name));
    QVERIFY(field);
    QStringList edits;
    connect(field, &QLineEdit::textEdited, field, [&edits](const QString& text) { edits << text; });
    typeKeys(field, typed);
    QCOMPARE(field->text(), expected);
    // Each letter shows as a capital as soon as it is typed.
    QVERIFY(!edits.isEmpty());
    QCOMPARE(edits.last(), expected);
    // Typing goes on at the end, so each step has to be a prefix of the result. For l'avare the
    // steps are L, L', L'A and so on. The comparison respects case, so a small l seen for a moment
    // would fail.
    for (const QString& step : std::as_const(edits))
        QVERIFY2(expected.startsWith(step), qPrintable(step));
}

// QLineEdit::setText() moves the cursor to the end, so a capital made that way without restoring
// the cursor would break typing in the middle. Here the l would give LAVARE with the cursor at 6,
// and the apostrophe would then land last, as LAVARE'.
void TestEntryWindow::capitalsKeepTheCursor()
{
    EntryWindow window;
    QLineEdit* field = window.titleField;
    QTest::keyClicks(field, "avare");
    field->setCursorPosition(0);
    QTest::keyClicks(field, "l'");
    QCOMPARE(field->text(), QStringLiteral("L'AVARE"));
    QCOMPARE(field->cursorPosition(), 2);
}

// Lists each text input by object name with the colour it must return to: 7 for the book, 8 for
// each of the two author tabs and 9 for the publisher. An input added to the window needs an entry
// here to be covered.
void TestEntryWindow::resetEmptiesFields_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("colour");

    for (const char* name :
         {"titleField", "yearField", "isbnField", "typeField", "languageField", "summaryEditor", "notesEditor"})
        QTest::newRow(name) << QString::fromLatin1(name) << bookColour;
    for (const char* tab : {"author", "coAuthor"}) {
        for (const char* member :
             {"name", "firstName", "birthDate", "deathDate", "birthplace", "nationality", "biography", "notes"}) {
            const QByteArray name = QByteArray(tab) + '.' + member;
            QTest::newRow(name.constData()) << QString::fromLatin1(name) << authorColour;
        }
    }
    for (const char* member :
         {"name", "address1", "address2", "postcode", "town", "foundationYear", "founder", "country", "notes"}) {
        const QByteArray name = QByteArray("publisher.") + member;
        QTest::newRow(name.constData()) << QString::fromLatin1(name) << publisherColour;
    }
}

void TestEntryWindow::resetEmptiesFields()
{
    QFETCH(QString, name);
    QFETCH(QColor, colour);

    EntryWindow window;
    QWidget* field = control(window, name);
    QVERIFY(field);
    setTextOf(field, QStringLiteral("#--ERREUR--#"));
    window.setFieldColour(field, rejected);
    // Confirms that the colour really changed. Without this, the check after the reset would pass
    // even if setFieldColour() did nothing.
    QCOMPARE(textColour(field), rejected);

    window.resetForm();
    QCOMPARE(textOf(field), QString());
    QCOMPARE(textColour(field), colour);
}

// Gives each part of the form that is not a text input a value unlike its reset state, resets
// once, and then checks both what is cleared and what must survive.
void TestEntryWindow::resetClearsFormState()
{
    EntryWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QStringList storage{"Salon", "Grenier"};
    window.storageCombo->addItems(storage);
    // Adding items to an empty combo box already selects the first one, so index 1 makes sure that
    // the reset starts from a deliberate choice.
    window.storageCombo->setCurrentIndex(1);
    window.categoryCombo->addItem(QStringLiteral("10: Romans"), 10);
    window.categoryCombo->setCurrentIndex(0);
    // The label shows 12 while the item data holds 1012, so the two cannot be mistaken for each
    // other when the data is read back below.
    window.subCategoryCombo->addItem(QStringLiteral("12: Policiers"), 1012);
    window.subCategoryCombo->setCurrentIndex(0);
    window.coverView->setPixmap(QPixmap(4, 4));
    // No picture checked in these tests has the number 0, so the reset has to write the property
    // for the later comparison to pass.
    window.coverView->setProperty("picture", 0);
    window.referenceLabel->setText(QStringLiteral("1012-0007"));
    window.pendingCover = QByteArray("cover");
    window.bookIdLabel->setText(QStringLiteral("7"));
    window.bookIdLabel->show();
    for (AuthorForm* form : {&window.author, &window.coAuthor}) {
        form->idLabel->setText(QStringLiteral("3"));
        form->idLabel->show();
        form->nameCaption->setText(QStringLiteral("Nom et réference"));
        form->model->setRows({{3, QStringLiteral("Poquelin Jean-Baptiste")}});
        form->pendingImage = QByteArray("portrait");
        form->portraitView->setProperty("picture", 0);
    }
    window.publisher.idLabel->setText(QStringLiteral("5"));
    window.publisher.idLabel->show();
    window.publisher.nameCaption->setText(QStringLiteral("Editeur et reference"));
    window.publisher.model->setRows({{5, QStringLiteral("Gallimard")}});

    window.resetForm();

    // The selection goes to -1, meaning no choice, but the items and their data stay. The next
    // entry can then use the combo boxes without filling them again.
    QCOMPARE(window.storageCombo->currentIndex(), -1);
    QCOMPARE(window.categoryCombo->currentIndex(), -1);
    QCOMPARE(window.subCategoryCombo->currentIndex(), -1);
    QCOMPARE(window.storageCombo->itemText(1), QStringLiteral("Grenier"));
    QCOMPARE(window.categoryCombo->itemData(0).toInt(), 10);
    QCOMPARE(window.subCategoryCombo->itemData(0).toInt(), 1012);
    QCOMPARE(window.coverView->property("picture").toInt(), 3);
    QCOMPARE(window.referenceLabel->text(), QString());
    QVERIFY(window.pendingCover.isEmpty());
    QCOMPARE(window.bookIdLabel->text(), QString());
    QVERIFY(window.bookIdLabel->isHidden());
    for (AuthorForm* form : {&window.author, &window.coAuthor}) {
        QCOMPARE(form->idLabel->text(), QString());
        QVERIFY(form->idLabel->isHidden());
        // The caption keeps the text given above, because a reset does not put back the original
        // "Nom:". Code that changes the caption has to restore it by itself.
        QCOMPARE(form->nameCaption->text(), QStringLiteral("Nom et réference"));
        QVERIFY(form->model->rows().empty());
        QVERIFY(form->pendingImage.isEmpty());
        QCOMPARE(form->portraitView->property("picture").toInt(), 21);
    }
    QCOMPARE(window.publisher.idLabel->text(), QString());
    QVERIFY(window.publisher.idLabel->isHidden());
    QCOMPARE(window.publisher.nameCaption->text(), QStringLiteral("Editeur et reference"));
    QVERIFY(window.publisher.model->rows().empty());
}

// Pairs each remove button with the picture view it changes and the picture number expected
// afterwards. A removed portrait shows 4, unlike the 21 it has after a reset.
void TestEntryWindow::removePicture_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("view");
    QTest::addColumn<int>("picture");

    QTest::newRow("cover") << "book"
                           << "removeCoverButton"
                           << "coverView" << 3;
    QTest::newRow("author portrait") << "author"
                                     << "author.removePicture"
                                     << "author.portraitView" << 4;
    QTest::newRow("co-author portrait") << "coAuthor"
                                        << "coAuthor.removePicture"
                                        << "coAuthor.portraitView" << 4;
}

// Clicks one remove button and checks that its form alone loses the pending image.
void TestEntryWindow::removePicture()
{
    QFETCH(QString, form);
    QFETCH(QString, button);
    QFETCH(QString, view);
    QFETCH(int, picture);

    EntryWindow window;
    const QStringList forms{"book", "author", "coAuthor"};
    // Each pending image holds the name of its own form, so an image emptied or swapped by mistake
    // can be told apart from the others.
    for (const QString& f : forms)
        pendingOf(window, f) = f.toUtf8();
    auto* pictureView = qobject_cast<QLabel*>(control(window, view));
    QVERIFY(pictureView);
    pictureView->setProperty("picture", 0);

    auto* remove = qobject_cast<QPushButton*>(control(window, button));
    QVERIFY(remove);
    // click() works on a window that is not shown, but does nothing on a disabled button, so this
    // also relies on the button being enabled.
    remove->click();

    QCOMPARE(pictureView->property("picture").toInt(), picture);
    // Compares sizes and not pixels; the property checked just above is what identifies the
    // picture.
    QCOMPARE(pictureView->pixmap().size(), Resources::picture(picture).size());
    // With "author" removed, that array must be empty while the other two still hold "book" and
    // "coAuthor".
    for (const QString& f : forms)
        QCOMPARE(pendingOf(window, f), f == form ? QByteArray() : f.toUtf8());
}

// close() sends the same close event as the button in the title bar. The window must accept it,
// report it exactly once through closeRequested, and end up hidden.
void TestEntryWindow::closeBox()
{
    EntryWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The spy has to exist before close(), since it records only signals emitted after it was
    // created.
    QSignalSpy closing(&window, &EntryWindow::closeRequested);
    QVERIFY(window.close());
    QCOMPARE(closing.size(), 1);
    QVERIFY(!window.isVisible());
}

// Supplies main() with the QApplication that widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestEntryWindow)
#include "tst_entrywindow.moc"
