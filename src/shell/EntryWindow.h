#pragma once

#include <QByteArray>
#include <QColor>
#include <QWidget>
#include <array>

class QCloseEvent;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class RecordListView;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class RecordListModel;

// The controls of the "Auteur" or "Co-Auteur" tab and the portrait waiting to be saved with the author.
struct AuthorForm {
    QLineEdit* name = nullptr;
    // Id of the edited author; empty and hidden for a new author.
    QLabel* idLabel = nullptr;
    // "Nom:", changed for good by loading an author.
    QLabel* nameCaption = nullptr;
    QLineEdit* firstName = nullptr;
    QLineEdit* birthDate = nullptr;
    QLineEdit* deathDate = nullptr;
    QLineEdit* birthplace = nullptr;
    QLineEdit* nationality = nullptr;
    RecordListView* list = nullptr;
    RecordListModel* model = nullptr;
    QPlainTextEdit* biography = nullptr;
    QPlainTextEdit* notes = nullptr;
    QLabel* portraitView = nullptr;
    QPushButton* choosePicture = nullptr;
    QPushButton* removePicture = nullptr;
    QFrame* strip = nullptr;
    // Complete bytes of the chosen picture file; empty when there is none.
    QByteArray pendingImage;
};

// The controls of the "Editeur" tab.
struct PublisherForm {
    QLineEdit* name = nullptr;
    QLabel* idLabel = nullptr;
    // "Nom de la maison d'edition", changed for good by loading a publisher.
    QLabel* nameCaption = nullptr;
    QLineEdit* address1 = nullptr;
    QLineEdit* address2 = nullptr;
    QLineEdit* postcode = nullptr;
    QLineEdit* town = nullptr;
    QLineEdit* foundationYear = nullptr;
    QLineEdit* founder = nullptr;
    QLineEdit* country = nullptr;
    QPlainTextEdit* notes = nullptr;
    RecordListView* list = nullptr;
    RecordListModel* model = nullptr;
    QFrame* strip = nullptr;
};

// The window in which a book is entered with its author, co-author and publisher. It only holds the
// controls and the form state; loading and saving are done by the catalogue operations.
// Every control is named after its member ("titleField", "author.name", "publisher.notes" ...) and keeps
// its base geometry in the "baseGeometry" property; picture views keep the number of the built-in picture
// they show in the "picture" property (0 for a picture of their own).
class EntryWindow : public QWidget
{
    Q_OBJECT
public:
    explicit EntryWindow(QWidget* parent = nullptr);

    // Empties the whole form: fields and their colours, combo selections, id labels, lists, pictures and
    // pending images. Captions changed by loading keep their text.
    void resetForm();
    // Shows built-in picture 3 in the cover view and drops the pending cover.
    void removeCover();
    // Shows built-in picture 4 in the tab's portrait view and drops its pending portrait.
    void removePortrait(AuthorForm& form);

    // Text colour of a field, editor, list or caption (validation colours use it).
    static void setFieldColour(QWidget* control, const QColor& colour);
    // The colour the form reset gives the control back; invalid for controls without an area colour.
    static QColor areaColour(const QWidget* control);

    // Book area.
    QLabel* smallLogo = nullptr;
    QLabel* largeLogo = nullptr;
    QLineEdit* titleField = nullptr;
    QLineEdit* languageField = nullptr;
    QLineEdit* yearField = nullptr;
    QLineEdit* typeField = nullptr;
    QLineEdit* isbnField = nullptr;
    QLabel* isbnHintLabel = nullptr;
    QPlainTextEdit* summaryEditor = nullptr;
    QPlainTextEdit* notesEditor = nullptr;
    QComboBox* storageCombo = nullptr;
    QComboBox* categoryCombo = nullptr;
    QComboBox* subCategoryCombo = nullptr;
    QLabel* coverView = nullptr;
    QPushButton* chooseCoverButton = nullptr;
    QPushButton* removeCoverButton = nullptr;
    // Id of the edited book; empty and hidden for a new book.
    QLabel* bookIdLabel = nullptr;
    QLabel* referenceLabel = nullptr;
    QTabWidget* tabs = nullptr;
    QPushButton* saveButton = nullptr;
    // Always disabled, at x 130, 250, 370 and 490 of the bottom strip.
    std::array<QPushButton*, 4> inertButtons{};
    QPushButton* cancelButton = nullptr;

    AuthorForm author;
    AuthorForm coAuthor;
    PublisherForm publisher;

    // Complete bytes of the chosen cover file; empty when there is none.
    QByteArray pendingCover;

Q_SIGNALS:
    // The close box was used; the program ends.
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildBookArea();
    void buildAuthorTab(QWidget* page, const char* prefix, AuthorForm& form);
    void buildPublisherTab(QWidget* page);
    void resetAuthor(AuthorForm& form);
};
