#pragma once

#include "store/Progress.h"

#include <QString>

class CatalogueBase;

enum class ExportPreset {
    Exchange,    // UTF-8 without byte-order mark, comma, LF, quotes only where needed
    Spreadsheet, // UTF-8 with byte-order mark, semicolon, CR LF, every field quoted, ISBN kept as text
};

struct ExportOutcome {
    enum class Status { Exported, Cancelled, Failed };
    Status status = Status::Failed;
    QString error; // when Failed
    qint64 books = 0;
};

// Writes every book of the base, in id order, with the header BookRows::ownHeader(). The file appears whole
// or not at all: a failure or a cancel leaves whatever was at path untouched.
ExportOutcome exportBooks(CatalogueBase& base, const QString& path, ExportPreset preset, const Progress& progress = {});
