#pragma once

#include <QString>
#include <memory>

class QSettings;

// The program's own preferences (QSettings under the names set in main), never lines of "config.txt".
// Tests give a file of their own so that they never read or write the user's preferences.
class Preferences
{
public:
    // The user's preferences, under the organisation and application names of the running program.
    Preferences();
    // Preferences kept in an INI file at filePath (created when first written).
    explicit Preferences(const QString& filePath);
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // Days from a loan to its due date.
    static constexpr int defaultLoanPeriodDays = 30;
    static constexpr int minLoanPeriodDays = 1;
    static constexpr int maxLoanPeriodDays = 3650;
    int loanPeriodDays() const;
    void setLoanPeriodDays(int days);

    // How the searches of the lists match what is typed.
    enum class SearchMode {
        Start,    // the folded text starts with the folded search ("début", the default)
        Contains, // a word of the folded text starts with the folded search ("contient")
        Exact,    // the searches as they always were: LIKE, ASCII case only ("exacte")
    };
    SearchMode searchMode() const;
    void setSearchMode(SearchMode mode);

    // Free keys of the other features (last folders and the like); an empty text when never written.
    QString text(const QString& key) const;
    void setText(const QString& key, const QString& value);

    // Writes what was changed to its file; false when it cannot be written.
    bool sync();

private:
    std::unique_ptr<QSettings> m_settings;
};
