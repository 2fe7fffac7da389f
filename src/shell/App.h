#pragma once

#include "catalogue/MainListsReader.h"

#include <array>
#include <atomic>

#include "catalogue/BookDeletion.h"
#include "kit/Deferred.h"
#include "catalogue/CatalogueQueries.h"
#include "catalogue/Classification.h"
#include "shell/BaseOperations.h"
#include "store/CatalogueBase.h"
#include "store/DataVersionWatcher.h"
#include "store/Preferences.h"
#include "store/Settings.h"

#include <QObject>
#include <QTimer>
#include <memory>

class Clock;
struct sqlite3;
class Dialogs;
class EntryWindow;
class LoanWindow;
class MainWindow;
class PrintWindow;

// The program's state and windows, and the connections from every control to its operation.
class Browser;
class EntryController;
class LoanController;
class PrintController;
class InfoController;
class LayoutController;
class PreferencesController;
class ExchangeController;
class CopiesController;
class StatisticsController;
class AutomaticCopies;
class BookListPrefetch;
class QListWidget;

class App : public QObject
{
    Q_OBJECT
public:
    // preferencesPath: an INI file for the program's preferences; empty for the user's own (QSettings).
    App(Dialogs& dialogs, Clock& clock, const QString& settingsPath = QStringLiteral("config.txt"),
        const QString& preferencesPath = QString());
    ~App() override;

    // Builds the main window, hidden, and connects its controls; the entry, print and loan windows (and the print
    // window's controller) are built when first opened or asked for.
    void buildWindows();

    CatalogueBase& base() { return m_base; }
    Settings& settings() { return m_settings; }
    Preferences& preferences() { return *m_preferences; }
    Dialogs& dialogs() { return m_dialogs; }
    Clock& clock() { return m_clock; }
    BaseOperations& baseOperations() { return m_baseOperations; }
    MainWindow& mainWindow() { return *m_main; }
    // The entry, print and loan windows, built on the first call.
    EntryWindow& entryWindow();
    PrintWindow& printWindow();
    bool entryWindowBuilt() const { return m_entry.built(); }
    bool printWindowBuilt() const { return m_print.built(); }
    LoanWindow& loanWindow();
    Browser& browser() { return *m_browser; }
    EntryController& entryController() { return *m_entryController; }
    LoanController& loanController() { return *m_loanController; }
    PrintController& printController();
    LayoutController& layoutController() { return *m_layoutController; }
    InfoController& infoController() { return *m_infoController; }
    PreferencesController& preferencesController() { return *m_preferencesController; }
    ExchangeController& exchangeController() { return *m_exchangeController; }
    CopiesController& copiesController() { return *m_copiesController; }
    AutomaticCopies& automaticCopies() { return *m_automaticCopies; }
    StatisticsController& statisticsController() { return *m_statisticsController; }
    CatalogueQueries& queries() { return m_queries; }

    // Base path label, bases folder label, base name line and version line.
    void showBaseLabels();
    void showBasesList(const QList<BaseEntry>& entries);
    // Every list and count of the main window and the entry window's choice lists.
    void refreshAllLists();
    // After books or loans changed: the loan list is read again now on the "Pret" tab, else when it is shown.
    void refreshLoans();
    // After a change of categories, sub-categories or storage places.
    void refreshClassification();

    // Starts reading the current base path's book list on a helper thread, for its opening to take.
    void readBookListAhead();

    // Opens the current base path with its lists and labels. False when it cannot be used: the message was
    // shown and the previous base, if any, stays open.
    bool openCurrentBase();
    // Deletes the book selected in the book list, then takes it, and the author, co-author and publisher deleted
    // with it, out of the lists.
    void deleteSelectedBook();

    // Looks whether another program (a second copy, another tool) committed to the base since the last look; if
    // so, everything shown is read again (deferred while the entry window is open, so that its edits stay) and
    // catalogueChangedElsewhere is emitted. True when a change was found. Called when the main window is
    // activated, a tab is shown, before every write and loan filter change, and every idleCheckMs while idle.
    bool checkElsewhere();
    static constexpr int idleCheckMs = 2000;
    // From this many books on, another program's changes are read on a worker thread (the window stays usable
    // and shows the old rows meanwhile); below, at once.
    void setBackgroundRereadFrom(qsizetype books) { m_backgroundRereadFrom = books; }
    static constexpr qsizetype backgroundRereadFrom = 20000;
    // A worker is reading the lists again, or its rows wait to be shown.
    bool rereadInProgress() const { return m_listsReader != nullptr; }
    // The worker has read the lists; they are shown once the window's thread handles their arrival.
    bool listsReadArrived() const { return m_listsArrived; }

    // Ends the program: leaves the event loop when it runs; start-up checks ended().
    void endProgram();
    bool ended() const { return m_ended; }

Q_SIGNALS:
    // Another program changed the base and the windows have read it again.
    void catalogueChangedElsewhere();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rereadElsewhereChanges();
    // Everything shown read again; lists: the main lists already read by the worker, as the base stands.
    void applyReread(std::optional<std::array<RecordRows, 3>> lists);
    void startListsReader();
    void listsRead(quint64 generation, MainListsReader::Lists lists);
    // After a save or a deletion updated the lists: the loan list follows (only the loans of bookId when the
    // write touched that one book), a read error is told.
    void afterWrite(bool listsRead, qint64 bookId = 0);
    void reportReadError();
    void connectMainWindow();
    // The search mode of the preferences, given to every window that searches.
    void applySearchMode();

    // Hooks run when the entry window and the print window are built.
    void connectEntryWindow(EntryWindow& entry);
    void connectPrintWindow(PrintWindow& print);
    bool entryVisible() const;
    std::optional<BaseEntry> selectedBase() const;
    static std::optional<Classification::Selected> selectedEntry(const QListWidget* list);

    Dialogs& m_dialogs;
    Clock& m_clock;
    CatalogueBase m_base;
    Settings m_settings;
    std::unique_ptr<Preferences> m_preferences;
    BaseOperations m_baseOperations;
    CatalogueQueries m_queries{m_base};
    Classification m_classification{m_base, m_dialogs, [this] { refreshClassification(); }};
    BookDeletion m_bookDeletion{m_base, m_dialogs};
    Deferred<EntryWindow> m_entry;
    std::unique_ptr<MainWindow> m_main;
    Deferred<PrintWindow> m_print;
    Deferred<LoanWindow> m_loan;
    std::unique_ptr<Browser> m_browser;
    std::unique_ptr<EntryController> m_entryController;
    std::unique_ptr<LoanController> m_loanController;
    std::unique_ptr<PrintController> m_printController;
    std::unique_ptr<LayoutController> m_layoutController;
    std::unique_ptr<InfoController> m_infoController;
    std::unique_ptr<PreferencesController> m_preferencesController;
    QString m_documentFolder;
    DataVersionWatcher m_watcher{m_base};
    QTimer m_idleCheck;
    // Another program's changes wait for the entry window to close.
    bool m_rereadPending = false;
    std::unique_ptr<ExchangeController> m_exchangeController;
    std::unique_ptr<CopiesController> m_copiesController;
    std::unique_ptr<StatisticsController> m_statisticsController;
    std::unique_ptr<AutomaticCopies> m_automaticCopies;
    bool m_ended = false;
    std::unique_ptr<BookListPrefetch> m_booksAhead;
    // The worker reading the main lists after another program's write; last, so that it stops first.
    qsizetype m_backgroundRereadFrom = backgroundRereadFrom;
    quint64 m_readerGeneration = 0;
    // The connection and its own changes when the worker started: another value when its rows arrive means that
    // the program wrote meanwhile (or opened another base), and the rows may be stale.
    sqlite3* m_readerConnection = nullptr;
    long long m_readerOwnChanges = 0;
    // Reads started again because of a commit during the read; past a few, the lists are read here.
    int m_readerRestarts = 0;
    std::atomic<bool> m_listsArrived = false;
    std::unique_ptr<MainListsReader> m_listsReader;
};
