/*
 * Builds the import window at fixed positions: the file and what was found in it on top, the
 * column mapping beside the preview, then the destination and the buttons. Both tables and both
 * combo boxes start without rows or entries, and the controller fills them through the public
 * pointers. Only the close button is connected here.
 */
#include "tools/ImportWindow.h"

#include "kit/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace Qt::StringLiterals;

ImportWindow::ImportWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(u"importWindow"_s);
    setWindowTitle(u"Ovidal tesk: Importer des livres"_s);
    setFixedSize(760, 520);

    ui::label(this, "fileCaption", {10, 12, 60, 22}, u"Fichier :"_s);
    fileField = ui::make<QLineEdit>(this, "fileField", {70, 10, 560, 24});
    // The path can only come from the file dialog, so the text shown cannot differ from the file
    // that was opened.
    fileField->setReadOnly(true);
    fileField->setAccessibleName(u"Fichier à importer"_s);
    chooseFileButton = ui::button(this, "chooseFileButton", {640, 10, 110, 24}, u"Choisir…"_s);
    detectedLabel = ui::label(this, "detectedLabel", {10, 40, 740, 22}, u"Choisissez un fichier CSV ou texte tabulé."_s);

    ui::label(this, "mappingCaption", {10, 68, 240, 20}, u"Colonnes du fichier :"_s);
    mappingTable = ui::make<QTableWidget>(this, "mappingTable", {10, 90, 240, 330});
    mappingTable->setColumnCount(2);
    mappingTable->setHorizontalHeaderLabels({u"Colonne"_s, u"Champ"_s});
    mappingTable->verticalHeader()->hide();
    mappingTable->setColumnWidth(0, 100);
    // The field column takes what the 100 pixels of the first leave, about 140 of the 240.
    mappingTable->horizontalHeader()->setStretchLastSection(true);
    // Stops typing in the cells only; the combo boxes set as cell widgets still work.
    mappingTable->setEditTriggers(QAbstractItemView::NoEditTriggers);

    ui::label(this, "previewCaption", {260, 68, 490, 20}, u"Premières lignes, telles qu'elles seront enregistrées :"_s);
    previewTable = ui::make<QTableWidget>(this, "previewTable", {260, 90, 490, 330});
    // The preview shows what will be stored and is not a place to correct it.
    previewTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    previewTable->verticalHeader()->setDefaultSectionSize(22);

    ui::label(this, "subCategoryCaption", {10, 432, 110, 22}, u"Sous-catégorie :"_s);
    subCategoryCombo = ui::make<QComboBox>(this, "subCategoryCombo", {120, 430, 260, 24});
    subCategoryCombo->setAccessibleName(u"Sous-catégorie des livres importés"_s);
    ui::label(this, "storageCaption", {400, 432, 90, 22}, u"Rangement :"_s);
    storageCombo = ui::make<QComboBox>(this, "storageCombo", {490, 430, 260, 24});
    storageCombo->setAccessibleName(u"Rangement des livres importés"_s);
    keepDuplicatesCheck = ui::make<QCheckBox>(this, "keepDuplicatesCheck", {10, 462, 500, 22});
    keepDuplicatesCheck->setText(u"Importer aussi les livres déjà présents (même ISBN, ou même titre et auteur)"_s);

    importButton = ui::button(this, "importButton", {540, 484, 100, 28}, u"Importer"_s);
    closeButton = ui::button(this, "closeButton", {650, 484, 100, 28}, u"Fermer"_s);
    // Stays off until a preview has been read without error with a column mapped to the title; the
    // controller switches it on.
    importButton->setEnabled(false);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
}
