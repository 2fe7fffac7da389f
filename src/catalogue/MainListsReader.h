#pragma once

#include "catalogue/CatalogueQueries.h"
#include "catalogue/RecordListModel.h"

#include <QString>
#include <atomic>
#include <functional>
#include <optional>
#include <thread>

// The book, author and publisher lists of a base, read on a worker thread through a read-only connection of its
// own, so that the window's thread keeps running while another program's write is read again. The rows are one
// snapshot (one read transaction). Whether they are still the base as it stands is for the caller to judge (no
// commit seen by its own connection since it asked). Never writes, never waits for a lock.
class MainListsReader
{
public:
    struct Lists {
        std::optional<RecordRows> books, authors, publishers;
        bool complete() const { return books && authors && publishers; }
    };
    // done runs on the worker thread once the lists are read (a failed or stopped read leaves them empty).
    MainListsReader(QString path, std::function<void(Lists)> done);
    // Stops the reading and waits for the worker; done is not called after a stop.
    ~MainListsReader();
    MainListsReader(const MainListsReader&) = delete;
    MainListsReader& operator=(const MainListsReader&) = delete;

private:
    void run();

    const QString m_path;
    std::function<void(Lists)> m_done;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};
