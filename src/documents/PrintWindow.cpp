/*
 * Builds the print window's widgets at fixed positions and gives them their starting state. It
 * holds almost no behaviour: the toggles, lists and buttons are members that PrintController
 * connects and updates, and the window itself only announces that it is being closed. Positions
 * are absolute, with no layout, so moving or enlarging one widget means checking its neighbours by
 * hand.
 */
#include "documents/PrintWindow.h"

#include "kit/Widgets.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBrowser>
#include <QTreeView>

namespace {

const int toggleIconSide = 120;

// Makes a checkable picture button whose meaning is given as tool tip and accessible name. Keeping
// a single toggle checked is left to PrintController::switchDataSet().
QPushButton* dataSetToggle(QWidget* parent, const char* name, const QRect& geometry, int picture, const QString& what)
{
    auto* toggle = ui::imageButton(parent, name, geometry, picture);
    toggle->setToolTip(what);
    toggle->setAccessibleName(what);
    // An icon of 120 in a button of 128 leaves 4 pixels on each side.
    toggle->setIconSize(QSize(toggleIconSide, toggleIconSide));
    toggle->setCheckable(true);
    return toggle;
}

} // namespace

// CustomizeWindowHint turns off the default decorations, so the title, system menu and close
// button are asked for one by one. On Windows the last flag gives a thin border that cannot be
// dragged to resize.
PrintWindow::PrintWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("printWindow"));
    setWindowTitle(QStringLiteral("Ovidal TESK: imprimer"));
    // The positions below fit this size: the rightmost toggle ends at 670 + 128 = 798 and the
    // lowest buttons at 670.
    resize(810, 675);

    smallLogo = ui::pictureView(this, "smallLogo", QRect(0, 0, 199, 149), 25);
    largeLogo = ui::pictureView(this, "largeLogo", QRect(0, 0, 350, 140), 24);
    // Hidden explicitly, so showing the window does not show it.
    largeLogo->hide();

    booksToggle = dataSetToggle(this, "booksToggle", QRect(250, 10, 128, 128), 26, QStringLiteral("Livres"));
    authorsToggle = dataSetToggle(this, "authorsToggle", QRect(390, 10, 128, 128), 27, QStringLiteral("Auteurs"));
    publishersToggle =
        dataSetToggle(this, "publishersToggle", QRect(530, 10, 128, 128), 33, QStringLiteral("Editeurs"));
    categoriesToggle =
        dataSetToggle(this, "categoriesToggle", QRect(670, 10, 128, 128), 34, QStringLiteral("Catégories"));
    // The overdue loans and their reminder letter, under the logo: the picture toggles fill the top row.
    overdueToggle = ui::button(this, "overdueToggle", QRect(10, 160, 160, 50), QStringLiteral("Prêts en retard"));
    overdueToggle->setCheckable(true);

    listKindToggle =
        ui::button(this, "listKindToggle", QRect(180, 160, 210, 50), QStringLiteral("le doc est une Liste"));
    listKindToggle->setCheckable(true);
    cardKindToggle =
        ui::button(this, "cardKindToggle", QRect(400, 160, 210, 50), QStringLiteral("le doc est une fiche"));
    cardKindToggle->setCheckable(true);
    // Must agree with the initial m_kind of PrintController, which is also the card.
    cardKindToggle->setChecked(true);

    currentDocumentLabel = ui::label(this, "currentDocumentLabel", QRect(180, 220, 430, 20),
                                     QStringLiteral("doc en cours: -"), ui::Align::Centre);
    ui::setSunken(currentDocumentLabel);
    tickAllButton = ui::button(this, "tickAllButton", QRect(10, 220, 70, 20), QStringLiteral("cocher"));
    untickAllButton = ui::button(this, "untickAllButton", QRect(10, 250, 70, 20), QStringLiteral("decocher"));
    searchLabel =
        ui::label(this, "searchLabel", QRect(190, 250, 70, 20), QStringLiteral("Recherche:"), ui::Align::Right);
    searchCombo = ui::make<QComboBox>(this, "searchCombo", QRect(260, 250, 160, 20));
    searchCombo->setEditable(false);
    searchField = ui::make<QLineEdit>(this, "searchField", QRect(430, 250, 180, 20));

    selectionList = ui::make<QTreeView>(this, "selectionList", QRect(10, 275, 600, 335));
    selectionList->setRootIsDecorated(false);
    selectionList->setItemsExpandable(false);
    // Lets the view take one row's height for all instead of measuring each, which matters in long
    // lists; every row must then be equally high.
    selectionList->setUniformRowHeights(true);
    selectionList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    selectionItems = new SelectionModel(selectionList);
    // A stand-by header until PrintController::switchDataSet() sets the real ones.
    selectionItems->setHeaders({QStringLiteral("Column 1")});
    selectionList->setModel(selectionItems);
    // Otherwise the last column would stretch to fill the view and ignore the width set for it.
    selectionList->header()->setStretchLastSection(false);
    // Comes after setModel(): before that the view has no column to size.
    selectionList->setColumnWidth(0, 100);

    placeholderLabel = ui::label(this, "placeholderLabel", QRect(600, 160, 190, 20),
                                 QStringLiteral("Liste des infos envoyées:"), ui::Align::Centre);
    placeholderList = ui::make<QListWidget>(this, "placeholderList", QRect(620, 180, 170, 220));
    // For reading only: disabled, its entries cannot be selected.
    placeholderList->setEnabled(false);
    // Lies over the lower right of the placeholder list, which spans 620 to 790 and 180 to 400;
    // created later, it is stacked above it.
    webView = ui::make<DocumentView>(this, "webView", QRect(720, 330, 70, 50));

    listPrintButton = ui::button(this, "listPrintButton", QRect(620, 410, 170, 30), QStringLiteral("imprimer liste"));
    cardPrintButton = ui::button(this, "cardPrintButton", QRect(620, 450, 170, 30), QStringLiteral("imprimer fiche"));
    chooseButton = ui::button(this, "chooseButton", QRect(620, 490, 170, 30), QStringLiteral("Choisir  un doc."));
    documentPrintButton =
        ui::button(this, "documentPrintButton", QRect(620, 530, 170, 30), QStringLiteral("imprimer un doc"));
    cancelButton = ui::button(this, "cancelButton", QRect(620, 640, 170, 30), QStringLiteral("Annuler"));

    const int bottomPictures[] = {28, 29, 35, 30, 31};
    // Buttons are 110 wide and 120 apart: the fifth, with i = 4, is "bottomButton5" and runs from
    // 490 to 600. All of them are disabled.
    for (int i = 0; i < 5; ++i) {
        const QByteArray name = "bottomButton" + QByteArray::number(i + 1);
        bottomButtons[i] =
            ui::imageButton(this, name.constData(), QRect(10 + 120 * i, 625, 110, 45), bottomPictures[i]);
        bottomButtons[i]->setEnabled(false);
    }
    hiddenButton = ui::imageButton(this, "hiddenButton", QRect(45, 545, 140, 45), 32);
    hiddenButton->hide();
}

// The signal goes out before the event is accepted, so directly connected slots run while the
// window is still open.
void PrintWindow::closeEvent(QCloseEvent* event)
{
    Q_EMIT closeRequested();
    event->accept();
}
