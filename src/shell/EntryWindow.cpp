/*
 * Builds the book entry window from controls at fixed pixel positions, then empties the form again
 * between entries. The constructor lays out the book area, the author, co-author and publisher
 * tabs and the bottom row of buttons, so the control pointers are set before resetForm reads them.
 * Small helper functions make the controls and note on each coloured one the colour of its area,
 * which the reset reads back after a validation colour has replaced it. Text typed in the book
 * fields passes through a validator that makes capitals, while stored text has to enter through
 * showStored to keep its case. A picture view and its pending bytes are two separate states that
 * are changed together here.
 */
#include "shell/EntryWindow.h"

#include "catalogue/RecordListModel.h"
#include "kit/RecordListView.h"
#include "kit/Widgets.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextOption>
#include <QValidator>

namespace {

// Text colours by area. setArea also records them on the controls, so a changed value here reaches
// the form reset without further edits.
const QColor bookColour(16, 62, 251);
const QColor categoryCaptionColour(0, 144, 145);
const QColor authorColour(146, 19, 9);
const QColor publisherColour(147, 66, 251);
const QColor fieldBack(213, 213, 213);

// Dynamic property holding the colour that the form reset gives back.
const char* const areaColourProperty = "areaColour";

// Turns the letters the user types (or pastes) into capitals; text put in from a stored record with
// EntryWindow::showStored keeps its case, and so do the letters around what is typed.
class CapitalsValidator : public QValidator
{
public:
    // The field is the validator's parent and deletes it, since QLineEdit does not take ownership
    // of a validator.
    explicit CapitalsValidator(QLineEdit* field) : QValidator(field)
    {
        // textChanged is emitted after validation and for changes made by code too, so during
        // validate m_before still holds the text as it was before the current change.
        connect(field, &QLineEdit::textChanged, this, [this](const QString& text) { m_before = text; });
    }

    // Never refuses input: it rewrites the text through the reference and answers Acceptable, and
    // QLineEdit takes over the rewritten text. With "Abc" in the field, typing d at the end gives
    // "Abcd"; the first three letters match m_before, so only d is changed and the field shows
    // "AbcD".
    State validate(QString& input, int& pos) const override
    {
        // The typed part is what lies between the text's unchanged start and unchanged end.
        const qsizetype shorter = std::min(input.size(), m_before.size());
        // Length of the unchanged start. It stops at the shorter of the two texts, so neither is
        // read past its end.
        qsizetype start = 0;
        while (start < shorter && input[start] == m_before[start])
            ++start;
        // Length of the unchanged end, counted backwards. Subtracting start keeps the two parts
        // from sharing letters: when "AA" becomes "AAA", start is 2 and end must stay 0, leaving
        // one typed letter. Without that limit the same letters would count twice and the length
        // of the typed part would go below zero.
        qsizetype end = 0;
        while (end < shorter - start && input[input.size() - 1 - end] == m_before[m_before.size() - 1 - end])
            ++end;
        // Empty after a plain deletion, which then leaves by the test below with the text
        // untouched.
        const QString typed = input.mid(start, input.size() - start - end);
        const QString capitals = typed.toUpper();
        if (capitals == typed)
            return Acceptable;
        // Capitals may be longer than the letter typed (ß gives SS): keep the cursor after the same letters.
        if (pos > start && pos <= start + typed.size())
            pos = static_cast<int>(start + typed.left(pos - start).toUpper().size());
        else if (pos > start)
            pos += static_cast<int>(capitals.size() - typed.size());
        // Example: "AB" becomes "AßB" with the cursor at 2, so start and end are both 1. The
        // capitals are "SS", the cursor moves to 1 + 2 = 3 and the text becomes "ASSB". A cursor
        // at or before start needs no move.
        input = input.left(start) + capitals + input.right(end);
        return Acceptable;
    }

    void showStored(QLineEdit* field, const QString& text)
    {
        // Must come before setText, which runs the validator as well. With m_before already equal
        // to the new text, the typed part is empty and nothing is capitalised; in the other order
        // a stored "Les Fleurs" would count as typed and lose its small letters.
        m_before = text;
        field->setText(text);
    }

private:
    // The field's text after its latest change, against which validate finds what was typed.
    QString m_before;
};

// Joins a tab's prefix and a member name, "author" and "name" giving "author.name". The result
// owns its bytes, so a pointer from constData() is good only while the result lives.
QByteArray qualified(const char* prefix, const char* name)
{
    return QByteArray(prefix) + '.' + name;
}

// Records the colour before showing it. Later calls to setFieldColour change only the shown
// colour, so the recorded one stays available to the reset.
void setArea(QWidget* control, const QColor& colour)
{
    control->setProperty(areaColourProperty, colour);
    EntryWindow::setFieldColour(control, colour);
}

QLabel* areaCaption(QWidget* parent, const char* name, const QRect& geometry, const QString& text, const QColor& colour)
{
    auto* caption = ui::label(parent, name, geometry, text);
    setArea(caption, colour);
    return caption;
}

// A caption that straddles the top line of its frame hides that line behind its text, as a group title.
void overFrame(QLabel* caption)
{
    // A label paints no background of its own by default, so the frame's line would show through
    // the text.
    caption->setAutoFillBackground(true);
    // The captions are created before their frames, and a later sibling lies on top. The storage
    // caption spans y 130 to 150 and its frame starts at y 140, so unraised it would be crossed by
    // the line.
    caption->raise();
}

QLineEdit* textField(QWidget* parent, const char* name, const QRect& geometry, const QColor& colour)
{
    auto* field = ui::make<QLineEdit>(parent, name, geometry);
    ui::setColours(field, std::nullopt, fieldBack);
    setArea(field, colour);
    return field;
}

QLineEdit* capitalsField(QWidget* parent, const char* name, const QRect& geometry, const QColor& colour)
{
    auto* field = textField(parent, name, geometry, colour);
    // Fields made here must be filled from stored records with showStored; a plain setText turns
    // the text into capitals.
    field->setValidator(new CapitalsValidator(field));
    return field;
}

QPlainTextEdit* textEditor(QWidget* parent, const char* name, const QRect& geometry, const QColor& colour)
{
    auto* editor = ui::make<QPlainTextEdit>(parent, name, geometry);
    // Tab moves to the next control, as in the single-line fields, instead of putting a tab
    // character in the text.
    editor->setTabChangesFocus(true);
    editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    editor->setWordWrapMode(QTextOption::WordWrap);
    ui::setColours(editor, std::nullopt, fieldBack);
    setArea(editor, colour);
    return editor;
}

// Returns the view and hands its model back through the reference argument, because the forms keep
// both: the reset empties the model, not the view.
RecordListView* recordList(QWidget* parent, const char* name, const QRect& geometry, const QColor& colour,
                           RecordListModel*& model)
{
    auto* list = ui::make<RecordListView>(parent, name, geometry);
    model = new RecordListModel(list);
    list->setModel(model);
    ui::setColours(list, std::nullopt, fieldBack);
    setArea(list, colour);
    return list;
}

QComboBox* choiceCombo(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* combo = ui::make<QComboBox>(parent, name, geometry);
    // The user can only pick an entry that is in the list, never type one; index -1 stands for no
    // choice.
    combo->setEditable(false);
    return combo;
}

QLabel* sunkenLabel(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* label = ui::label(parent, name, geometry, QString(), ui::Align::Centre);
    ui::setSunken(label);
    return label;
}

// The id labels lie over the right end of a text field: the author's covers x 170 to 210 of a name
// field that runs from 20 to 210. Create the label after that field, or it ends up underneath.
QLabel* idLabel(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* label = sunkenLabel(parent, name, geometry);
    // An explicit hide is needed, because a child that has not been hidden appears together with
    // its window.
    label->hide();
    return label;
}

QLabel* sunkenView(QWidget* parent, const char* name, const QRect& geometry, int picture)
{
    auto* view = ui::pictureView(parent, name, geometry, picture);
    ui::setSunken(view);
    return view;
}

} // namespace

// Qt::Window makes this a window of its own even when it has a parent. CustomizeWindowHint drops
// the default title bar buttons, and the hints after it bring back the title, system menu and
// close box but no minimise or maximise. The fixed-size hint matters on Windows because the
// controls sit at absolute positions and would not follow a resize.
EntryWindow::EntryWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("entryWindow"));
    setWindowTitle(QStringLiteral("Ovidal TESK: saisie"));
    move(0, 0);
    resize(810, 675);

    buildBookArea();

    tabs = ui::make<QTabWidget>(this, "tabs", QRect(10, 300, 790, 300));
    // The pages are made without a parent; addTab hands them to the tab widget, which then owns
    // them.
    auto* authorPage = new QWidget;
    authorPage->setObjectName(QStringLiteral("authorPage"));
    buildAuthorTab(authorPage, "author", author);
    tabs->addTab(authorPage, QStringLiteral("Auteur"));
    auto* coAuthorPage = new QWidget;
    coAuthorPage->setObjectName(QStringLiteral("coAuthorPage"));
    // The same builder and the same reset serve both author tabs. Only the prefix and the form
    // differ, so a control added for one appears in the other.
    buildAuthorTab(coAuthorPage, "coAuthor", coAuthor);
    tabs->addTab(coAuthorPage, QStringLiteral("Co-Auteur"));
    auto* publisherPage = new QWidget;
    publisherPage->setObjectName(QStringLiteral("publisherPage"));
    buildPublisherTab(publisherPage);
    tabs->addTab(publisherPage, QStringLiteral("Editeur"));

    saveButton = ui::imageButton(this, "saveButton", QRect(10, 625, 110, 45), 17);
    // Runs parallel to inertDescriptions below: both are read with the same index, so an entry
    // moved in one must move in the other.
    const int inertPictures[] = {18, 23, 19, 20};
    for (int i = 0; i < 4; ++i) {
        // Names count from 1 and the array from 0: i = 2 gives "inertButton3" at x 130 + 240 =
        // 370.
        const QByteArray name = "inertButton" + QByteArray::number(i + 1);
        inertButtons[i] = ui::imageButton(this, name.constData(), QRect(130 + 120 * i, 625, 110, 45), inertPictures[i]);
        inertButtons[i]->setEnabled(false);
    }
    cancelButton = ui::button(this, "cancelButton", QRect(640, 635, 150, 30), QStringLiteral("Annuler"));
    ui::describe(saveButton, QStringLiteral("Enregistrer le livre"));
    // Plain byte strings read with fromUtf8, so the ê of "Prêter" comes out right only if the
    // literal holds UTF-8.
    const char* const inertDescriptions[] = {"Modifier (inactif ici)", "Prêter (inactif ici)",
                                             "Supprimer (inactif ici)", "Imprimer (inactif ici)"};
    for (int i = 0; i < 4; ++i)
        ui::describe(inertButtons[i], QString::fromUtf8(inertDescriptions[i]));

    // Removing a picture touches nothing but the window's own state, so it is handled here. The
    // constructor connects no other button; choosing, saving and cancelling are left to the
    // window's users.
    connect(removeCoverButton, &QPushButton::clicked, this, [this] { removeCover(); });
    connect(author.removePicture, &QPushButton::clicked, this, [this] { removePortrait(author); });
    connect(coAuthor.removePicture, &QPushButton::clicked, this, [this] { removePortrait(coAuthor); });
}

void EntryWindow::buildBookArea()
{
    smallLogo = ui::pictureView(this, "smallLogo", QRect(10, 10, 260, 140), 22);
    // Overlaps smallLogo and reaches x 320, beyond the captions that start at x 270. It is created
    // before them and so lies beneath them.
    largeLogo = ui::pictureViewShownLater(this, "largeLogo", QRect(10, 0, 310, 160), 15);

    areaCaption(this, "titleCaption", QRect(270, 10, 60, 20), QStringLiteral("Titre:"), bookColour);
    titleField = capitalsField(this, "titleField", QRect(330, 10, 340, 30), bookColour);
    areaCaption(this, "languageCaption", QRect(270, 50, 50, 20), QStringLiteral("Langue:"), bookColour);
    languageField = capitalsField(this, "languageField", QRect(270, 70, 100, 20), bookColour);
    areaCaption(this, "yearCaption", QRect(390, 50, 110, 20), QStringLiteral("Année de sortie:"), bookColour);
    yearField = capitalsField(this, "yearField", QRect(390, 70, 130, 20), bookColour);
    areaCaption(this, "typeCaption", QRect(540, 50, 40, 20), QStringLiteral("Type:"), bookColour);
    typeField = capitalsField(this, "typeField", QRect(540, 70, 130, 20), bookColour);
    areaCaption(this, "isbnCaption", QRect(270, 100, 50, 20), QStringLiteral("ISBN:"), bookColour);
    isbnField = capitalsField(this, "isbnField", QRect(270, 120, 100, 20), bookColour);
    // Whether the typed ISBN holds together; it never blocks the save.
    isbnHintLabel = ui::label(this, "isbnHintLabel", QRect(325, 100, 345, 20));

    areaCaption(this, "summaryCaption", QRect(30, 140, 110, 20), QStringLiteral("Résumé:"), bookColour);
    ui::frame(this, "summaryFrame", QRect(30, 160, 210, 130));
    summaryEditor = textEditor(this, "summaryEditor", QRect(40, 170, 190, 110), bookColour);
    areaCaption(this, "notesCaption", QRect(270, 140, 110, 20), QStringLiteral("Notes:"), bookColour);
    ui::frame(this, "notesFrame", QRect(250, 160, 210, 130));
    notesEditor = textEditor(this, "notesEditor", QRect(260, 170, 190, 110), bookColour);

    auto* storageCaption =
        areaCaption(this, "storageCaption", QRect(470, 130, 110, 20), QStringLiteral("Rangement:"), bookColour);
    ui::frame(this, "storageFrame", QRect(465, 140, 205, 50));
    overFrame(storageCaption);
    storageCombo = choiceCombo(this, "storageCombo", QRect(480, 155, 180, 25));
    auto* categoryCaption = areaCaption(this, "categoryCaption", QRect(470, 200, 110, 20), QStringLiteral("Catégorie:"),
                                        categoryCaptionColour);
    ui::frame(this, "categoryFrame", QRect(470, 210, 320, 80));
    overFrame(categoryCaption);
    // Both category combos are created without entries; whoever opens the form has to fill them.
    categoryCombo = choiceCombo(this, "categoryCombo", QRect(480, 230, 300, 25));
    subCategoryCombo = choiceCombo(this, "subCategoryCombo", QRect(480, 260, 300, 25));

    coverView = sunkenView(this, "coverView", QRect(690, 20, 100, 135), 16);
    chooseCoverButton = ui::button(this, "chooseCoverButton", QRect(690, 160, 100, 20), QStringLiteral("Choix image"));
    removeCoverButton =
        ui::button(this, "removeCoverButton", QRect(690, 190, 100, 20), QStringLiteral("enlever l'image"));
    // Lies inside the title field's right end, x 627 to 667 of 330 to 670, and is therefore made
    // after it.
    bookIdLabel = idLabel(this, "bookIdLabel", QRect(627, 13, 40, 25));
    ui::label(this, "referenceCaption", QRect(620, 605, 50, 20), QStringLiteral("Ref:"));
    referenceLabel = sunkenLabel(this, "referenceLabel", QRect(670, 605, 120, 20));
}

// Fills the form with pointers to the controls it creates on the page. The prefix keeps object
// names apart between the two tabs, "author.name" against "coAuthor.name".
void EntryWindow::buildAuthorTab(QWidget* page, const char* prefix, AuthorForm& form)
{
    const QColor& c = authorColour;
    // Each call returns a temporary that lives until the end of its statement, so the helper
    // receiving the pointer must not hold on to it.
    auto name = [prefix](const char* member) { return qualified(prefix, member); };

    form.nameCaption =
        areaCaption(page, name("nameCaption").constData(), QRect(20, 0, 140, 20), QStringLiteral("Nom:"), c);
    // Author and publisher fields are plain text fields: what is typed there keeps its case,
    // unlike in the book area.
    form.name = textField(page, name("name").constData(), QRect(20, 20, 190, 19), c);
    form.idLabel = idLabel(page, name("idLabel").constData(), QRect(170, 20, 40, 17));
    areaCaption(page, name("firstNameCaption").constData(), QRect(20, 39, 160, 20), QStringLiteral("Prénom:"), c);
    form.firstName = textField(page, name("firstName").constData(), QRect(20, 60, 190, 19), c);
    areaCaption(page, name("birthDateCaption").constData(), QRect(230, 0, 160, 20), QStringLiteral("Naissance:"), c);
    form.birthDate = textField(page, name("birthDate").constData(), QRect(230, 20, 160, 19), c);
    areaCaption(page, name("deathDateCaption").constData(), QRect(400, 0, 160, 20), QStringLiteral("Mort:"), c);
    form.deathDate = textField(page, name("deathDate").constData(), QRect(400, 20, 160, 19), c);
    areaCaption(page, name("birthplaceCaption").constData(), QRect(230, 39, 160, 20),
                QStringLiteral("Lieu de naissance:"), c);
    form.birthplace = textField(page, name("birthplace").constData(), QRect(230, 60, 160, 19), c);
    areaCaption(page, name("nationalityCaption").constData(), QRect(400, 39, 160, 20), QStringLiteral("Nationalité:"),
                c);
    form.nationality = textField(page, name("nationality").constData(), QRect(400, 59, 160, 21), c);

    areaCaption(page, name("listCaption").constData(), QRect(20, 79, 190, 20), QStringLiteral("Listes des auteurs:"),
                c);
    form.strip = ui::colourBar(page, name("strip").constData(), QRect(5, 105, 20, 140), c, false);
    // Also sets form.model, which resetAuthor uses without a null check.
    form.list = recordList(page, name("list").constData(), QRect(25, 105, 190, 140), c, form.model);

    areaCaption(page, name("biographyCaption").constData(), QRect(230, 89, 130, 20), QStringLiteral("Biographie:"), c);
    ui::frame(page, name("biographyFrame").constData(), QRect(230, 119, 270, 130));
    form.biography = textEditor(page, name("biography").constData(), QRect(240, 129, 250, 110), c);
    areaCaption(page, name("notesCaption").constData(), QRect(510, 159, 90, 20), QStringLiteral("Notes:"), c);
    ui::frame(page, name("notesFrame").constData(), QRect(510, 184, 260, 65));
    form.notes = textEditor(page, name("notes").constData(), QRect(520, 194, 240, 45), c);

    form.portraitView = sunkenView(page, name("portraitView").constData(), QRect(640, 0, 100, 135), 21);
    form.choosePicture =
        ui::button(page, name("choosePicture").constData(), QRect(640, 135, 100, 20), QStringLiteral("Choix image"));
    form.removePicture = ui::button(page, name("removePicture").constData(), QRect(640, 155, 100, 20),
                                    QStringLiteral("Enlever l'image"));
}

// Names are written out with their "publisher." prefix, as this layout is built once.
void EntryWindow::buildPublisherTab(QWidget* page)
{
    const QColor& c = publisherColour;
    PublisherForm& form = publisher;

    form.nameCaption = areaCaption(page, "publisher.nameCaption", QRect(220, 10, 190, 20),
                                   QStringLiteral("Nom de la maison d'edition"), c);
    form.name = textField(page, "publisher.name", QRect(220, 34, 340, 20), c);
    form.idLabel = idLabel(page, "publisher.idLabel", QRect(530, 34, 30, 19));
    form.strip = ui::colourBar(page, "publisher.strip", QRect(5, 15, 20, 225), c, false);
    form.list = recordList(page, "publisher.list", QRect(25, 15, 180, 225), c, form.model);

    areaCaption(page, "publisher.addressCaption", QRect(370, 80, 190, 20), QStringLiteral("adresse:"), c);
    form.address1 = textField(page, "publisher.address1", QRect(370, 100, 190, 20), c);
    form.address2 = textField(page, "publisher.address2", QRect(370, 120, 190, 20), c);
    areaCaption(page, "publisher.postcodeCaption", QRect(370, 150, 80, 20), QStringLiteral("code postal:"), c);
    form.postcode = textField(page, "publisher.postcode", QRect(370, 170, 80, 20), c);
    areaCaption(page, "publisher.townCaption", QRect(460, 150, 100, 20), QStringLiteral("ville:"), c);
    form.town = textField(page, "publisher.town", QRect(460, 170, 100, 20), c);
    areaCaption(page, "publisher.foundationYearCaption", QRect(210, 140, 140, 20), QStringLiteral("Fonder en (année):"),
                c);
    form.foundationYear = textField(page, "publisher.foundationYear", QRect(210, 164, 140, 20), c);
    areaCaption(page, "publisher.founderCaption", QRect(210, 200, 140, 20), QStringLiteral("fonder par:"), c);
    form.founder = textField(page, "publisher.founder", QRect(210, 224, 140, 20), c);
    areaCaption(page, "publisher.countryCaption", QRect(370, 200, 190, 20), QStringLiteral("pays:"), c);
    form.country = textField(page, "publisher.country", QRect(370, 224, 190, 20), c);

    areaCaption(page, "publisher.notesCaption", QRect(570, 0, 180, 20), QStringLiteral("Notes:"), c);
    ui::frame(page, "publisher.notesFrame", QRect(570, 30, 205, 215));
    form.notes = textEditor(page, "publisher.notes", QRect(575, 35, 195, 205), c);
}

// Works for any line edit: one with the capitals validator has its stored case protected, and one
// with another validator or none simply gets setText.
void EntryWindow::showStored(QLineEdit* field, const QString& text)
{
    // CapitalsValidator has no Q_OBJECT macro, so qobject_cast cannot identify it and dynamic_cast
    // does. QLineEdit returns its validator as const; the const_cast is allowed because
    // capitalsField created the object non-const.
    if (auto* capitals = qobject_cast<const QValidator*>(field->validator());
        capitals && dynamic_cast<const CapitalsValidator*>(capitals))
        const_cast<CapitalsValidator*>(static_cast<const CapitalsValidator*>(capitals))->showStored(field, text);
    else
        field->setText(text);
}

// Can be called repeatedly, as it creates and deletes no controls. The selected tab stays as it
// was. A field added to the book area or publisher tab must be added to the lists here too, or its
// text carries over into the next entry.
void EntryWindow::resetForm()
{
    for (QLineEdit* field : {titleField, yearField, isbnField, typeField, languageField}) {
        // Clearing a filled field emits textChanged, so connected code runs in the middle of the
        // reset, while later fields still hold old values. The same signal empties the validator's
        // m_before.
        field->clear();
        setFieldColour(field, areaColour(field));
    }
    for (QPlainTextEdit* editor : {summaryEditor, notesEditor}) {
        editor->clear();
        setFieldColour(editor, areaColour(editor));
    }
    // Takes away the selection but keeps the entries, so the combos need no refilling after a
    // reset.
    for (QComboBox* combo : {storageCombo, categoryCombo, subCategoryCombo})
        combo->setCurrentIndex(-1);
    // The same picture as after removeCover; number 16, set when the view was built, does not
    // return.
    ui::showPicture(coverView, 3);
    bookIdLabel->clear();
    bookIdLabel->hide();
    referenceLabel->clear();

    resetAuthor(author);
    resetAuthor(coAuthor);

    for (QLineEdit* field : {publisher.name, publisher.address1, publisher.address2, publisher.postcode, publisher.town,
                             publisher.foundationYear, publisher.founder, publisher.country}) {
        field->clear();
        setFieldColour(field, areaColour(field));
    }
    publisher.notes->clear();
    setFieldColour(publisher.notes, areaColour(publisher.notes));
    publisher.idLabel->clear();
    publisher.idLabel->hide();
    publisher.model->clear();

    // Needed along with the picture views: bytes left here would still count as chosen pictures
    // for the next entry, although the views no longer show them.
    pendingCover.clear();
    author.pendingImage.clear();
    coAuthor.pendingImage.clear();
}

// Handles the controls and the portrait view only; pendingImage is left to the caller, and
// resetForm clears it for both tabs.
void EntryWindow::resetAuthor(AuthorForm& form)
{
    for (QLineEdit* field :
         {form.name, form.firstName, form.birthDate, form.deathDate, form.birthplace, form.nationality}) {
        field->clear();
        setFieldColour(field, areaColour(field));
    }
    for (QPlainTextEdit* editor : {form.biography, form.notes}) {
        editor->clear();
        setFieldColour(editor, areaColour(editor));
    }
    // Goes back to the picture the view was built with, whereas removePortrait shows number 4, so
    // an empty form and a removed portrait remain distinct.
    ui::showPicture(form.portraitView, 21);
    form.idLabel->clear();
    form.idLabel->hide();
    form.model->clear();
}

void EntryWindow::removeCover()
{
    ui::showPicture(coverView, 3);
    // The view is only a display; these bytes are the chosen cover, so changing the picture alone
    // would leave the cover pending.
    pendingCover.clear();
}

void EntryWindow::removePortrait(AuthorForm& form)
{
    ui::showPicture(form.portraitView, 4);
    form.pendingImage.clear();
}

// Leaves the recorded area colour alone, so a field marked by validation gets its normal colour
// back with setFieldColour(field, areaColour(field)).
void EntryWindow::setFieldColour(QWidget* control, const QColor& colour)
{
    ui::setColours(control, colour);
}

QColor EntryWindow::areaColour(const QWidget* control)
{
    // A control that never went through setArea has no such property, and the empty variant
    // converts to an invalid QColor.
    return control->property(areaColourProperty).value<QColor>();
}

// Runs for the close box and equally for a call to close(). Code that only wants the window out of
// sight should use hide(), or closeRequested goes out as well.
void EntryWindow::closeEvent(QCloseEvent* event)
{
    // Directly connected slots run here, before the event is accepted and while the window is
    // still open.
    Q_EMIT closeRequested();
    event->accept();
}
