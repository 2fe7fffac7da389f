#pragma once

#include <QString>
#include <functional>
#include <optional>

class CatalogueBase;
namespace SQLite {
class Database;
}
class Dialogs;

// Categories, sub-categories and storage places of the "Options" tab: the button handlers and the operations
// behind them. Every outcome is told through Dialogs; after each successful change refreshAllLists runs,
// before the success message.
class Classification
{
public:
    // An entry selected in a list: its item data (idc, idsc or storage id) and its list text.
    struct Selected {
        qint64 id = 0;
        QString text;
    };

    Classification(CatalogueBase& base, Dialogs& dialogs, std::function<void()> refreshAllLists);

    // Handlers. No selection is std::nullopt (a bare {} would pick the operation overload taking an id).
    void addCategory();
    void renameCategory(std::optional<Selected> category);
    void deleteCategory(std::optional<Selected> category);
    // True when the sub-category was created: the caller then selects the category entry at the same
    // position of the refilled list again.
    bool addSubCategory(std::optional<Selected> category);
    void renameSubCategory(std::optional<Selected> subCategory);
    void deleteSubCategory(std::optional<Selected> subCategory);
    void addStorage();
    void renameStorage(std::optional<Selected> storage);
    void deleteStorage(std::optional<Selected> storage);

    // Operations; names arrive already in their stored case. Each returns true when the base changed. Each is
    // one write transaction of the base (CatalogueBase::write: one wait for another program's lock), the lookups
    // it depends on included; a failed lookup fails the operation. A record another program deleted is said so.
    bool createCategory(const QString& name, const QString& subCategoryName);
    bool renameCategory(const QString& name, qint64 idc);
    bool deleteCategory(qint64 idc);
    bool createSubCategory(qint64 idc, const QString& name);
    bool renameSubCategory(const QString& name, qint64 idsc);
    bool deleteSubCategory(qint64 idsc);
    bool createStorage(const QString& name);
    bool renameStorage(const QString& name, qint64 id);
    bool deleteStorage(qint64 id);

    // Windows-1252 letter case of typed names: capitals for categories, small letters for sub-categories.
    static QString categoryCase(const QString& typed);
    static QString subCategoryCase(const QString& typed);

private:
    void succeeded(const QString& message);
    // Runs body through the base's write door. On a failure tells, when another program holds the base, notDone
    // with the cause, else failedText(); false then, nothing written.
    bool write(const std::function<void(SQLite::Database&)>& body, const QString& notDone,
               const std::function<QString()>& failedText);
    void vanished(const QString& what);

    CatalogueBase& m_base;
    Dialogs& m_dialogs;
    std::function<void()> m_refreshAllLists;
};
