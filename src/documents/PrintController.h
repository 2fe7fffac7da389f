#pragma once

#include "documents/DataSet.h"
#include "documents/DocumentKind.h"
#include "documents/SelectionQuery.h"
#include "store/Preferences.h"

#include <QObject>
#include <QString>
#include <array>
#include <functional>

class CatalogueBase;
class Dialogs;
class PrintWindow;
class QWidget;
class SelectionModel;
class QTimer;

// The print window's operations: data sets and their search, ticks, the document kind, choosing a template,
// generating "impprov.html" into the web view, the default prints, the print preview, opening and cancelling.
class PrintController : public QObject
{
    Q_OBJECT
public:
    // main is the window the print window takes the place of. Documents are written into folder.
    PrintController(QWidget& main, PrintWindow& print, CatalogueBase& base, Dialogs& dialogs, QString folder);

    static QString generatedFileName() { return QStringLiteral("impprov.html"); }
    QString folder() const { return m_folder; }
    QString generatedPath() const;

    DataSet dataSet() const { return m_dataSet; }
    DocumentKind kind() const { return m_kind; }
    // Full path of the chosen template; empty when none is chosen.
    QString chosenTemplate() const { return m_chosen; }
    SelectionModel& selection() { return *m_selection; }
    // Today and the loan period, for the overdue loans; without it, the system's day and 30 days.
    std::function<DataSetContext()> overdueContext;

    // Shown in place of the main window, on the books.
    void open();
    // Back to the main window: view emptied, generated document removed, books again.
    void cancel();

    void switchDataSet(DataSet set);
    void refillSelection(const QString& searchText);
    // How the search field matches the search column; a search on view runs again when it changes.
    void setSearchMode(Preferences::SearchMode mode);
    void setKind(DocumentKind kind);
    void tickAll(bool ticked);
    void chooseTemplate();
    // "imprimer un doc": the preview of the chosen template's document.
    void printChosen();
    // "imprimer liste" and "imprimer fiche".
    void printDefault(DocumentKind kind);

    // Builds "impprov.html" from the template and the ticked entries and loads it into the web view; false (after
    // a message) when the template cannot be read or the document cannot be written, false without one when the
    // user stopped it. Beyond half a second a progress dialog shows.
    bool generate(const QString& templatePath);
    // True while a tick waits to regenerate the chosen template's document.
    bool generationPending() const;
    // Milliseconds a tick waits for the next before the document follows them.
    static constexpr int tickDelayMs = 300;
    // The print preview of the loaded document, through Dialogs::exec.
    void printPreview();
    void removeGeneratedDocument();

private:
    void connectWindow();
    void regenerateIfChosen();
    // After a tick: regenerates once the user stopped ticking.
    void regenerateLater();
    // A waiting regeneration done now.
    void flushPending();
    void showCurrentDocument(const QString& text);
    void clearChosen();

    QWidget& m_main;
    PrintWindow& m_print;
    CatalogueBase& m_base;
    Dialogs& m_dialogs;
    QString m_folder;
    SelectionModel* m_selection;
    DataSet m_dataSet = DataSet::Books;
    // Size of each data set's last whole result, reserved before it is filled again.
    std::array<SelectionQuery::SizeHint, 5> m_sizeHints{};
    DocumentKind m_kind = DocumentKind::Card;
    // The search compared accent-blind, and how; nullopt for LIKE.
    std::optional<Folding::Matcher::Where> m_folded = Folding::Matcher::Where::Start;
    QString m_chosen;
    // False when the last generation failed: the view then holds no valid document.
    bool m_documentReady = false;
    // Ticks counted, to tell a click that ticked an entry from one that did not.
    quint64 m_ticks = 0;
    quint64 m_ticksAtPress = 0;
    QTimer* m_tickTimer;
};
