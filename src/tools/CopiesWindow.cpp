/*
 * Lays out the list of safety copies, its two captions and its buttons at fixed positions. Only
 * the close button is wired here; the public pointers let the controller fill the rest and connect
 * it.
 */
#include "tools/CopiesWindow.h"

#include "kit/Widgets.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

CopiesWindow::CopiesWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("copiesWindow"));
    setWindowTitle(QStringLiteral("Ovidal tesk: Copies de sécurité"));
    setFixedSize(640, 380);

    baseLabel = ui::label(this, "copiesBaseLabel", {10, 10, 620, 20});
    copyList = ui::make<QTreeWidget>(this, "copyList", {10, 35, 620, 270});
    copyList->setRootIsDecorated(false);
    copyList->setUniformRowHeights(true);
    // A restore acts on one copy, the current row.
    copyList->setSelectionMode(QAbstractItemView::SingleSelection);
    // The labels must stay in the order of the Column enum, whose values are used as column
    // indexes.
    copyList->setHeaderLabels({QStringLiteral("Date"), QStringLiteral("Nature"), QStringLiteral("Livres"),
                               QStringLiteral("Auteurs"), QStringLiteral("Prêts"), QStringLiteral("Fichier")});
    // The five widths set here take 430 of the 620 pixels; the file name gets what is left.
    copyList->setColumnWidth(DateColumn, 130);
    copyList->setColumnWidth(KindColumn, 130);
    copyList->setColumnWidth(BooksColumn, 60);
    copyList->setColumnWidth(AuthorsColumn, 60);
    copyList->setColumnWidth(LoansColumn, 50);
    copyList->setAccessibleName(QStringLiteral("Copies de sécurité de la base"));
    folderLabel = ui::label(this, "copiesFolderLabel", {10, 310, 620, 20});

    saveButton = ui::button(this, "saveCopyButton", {10, 340, 190, 28}, QStringLiteral("Faire une copie maintenant"));
    restoreButton = ui::button(this, "restoreButton", {330, 340, 190, 28}, QStringLiteral("Restaurer cette copie…"));
    closeButton = ui::button(this, "closeButton", {530, 340, 100, 28}, QStringLiteral("Fermer"));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
}
