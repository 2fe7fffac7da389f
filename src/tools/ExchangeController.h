#pragma once

#include "exchange/Importer.h"

#include <functional>
#include <optional>

class CatalogueBase;
class Dialogs;
class ImportWindow;
class Preferences;
class QWidget;

// The import window and the export of the Options tab, over the exchange logic.
class ExchangeController
{
public:
    ExchangeController(CatalogueBase& base, Dialogs& dialogs, Preferences& preferences);

    // Called after books were imported: the lists show them.
    std::function<void()> booksImported;

    // Opens the import window (through Dialogs::exec).
    void openImport(QWidget* parent);
    // Asks a file name, then the preset, and exports every book.
    void exportBooks(QWidget* parent);

    // Rows of the preview.
    static constexpr int previewRows = 20;

private:
    void chooseFile(ImportWindow& window);
    void showFile(ImportWindow& window);
    void showPreview(ImportWindow& window);
    void runImport(ImportWindow& window);

    CatalogueBase& m_base;
    Dialogs& m_dialogs;
    Preferences& m_preferences;
    std::optional<ImportFile> m_file;
};
