#pragma once

#include "dialogs/Dialogs.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <functional>

// What every benchmark program shares: its stand-in for the modals, its options and its main().
namespace Bench {

// Answers every modal without showing it: each question with the answer given, each prompt with the next queued
// text. Messages are printed and counted, so that a failure shows in the output and in the exit status.
class SilentDialogs : public Dialogs
{
public:
    explicit SilentDialogs(bool answer) : m_answer(answer) {}

    int messages = 0;
    QQueue<QString> texts;

    void information(const QString& caption, const QString& text) override;
    bool question(const QString&, const QString&) override { return m_answer; }
    QString textInput(const QString&, const QString&, const QString&) override;
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    int exec(QDialog&) override { return 0; }

private:
    bool m_answer;
};

// The program's options: "--name value" pairs and lone flags, each taken once; what no one took is refused.
class Options
{
public:
    explicit Options(QStringList arguments) : m_left(std::move(arguments)) {}

    bool flag(const QString& name);
    QString text(const QString& name, const QString& fallback);
    int number(const QString& name, int fallback);
    // A list of numbers separated by commas.
    QList<int> numbers(const QString& name, const QList<int>& fallback);
    // Prints every option that no one took; true when there was one.
    bool unknown() const;

private:
    QStringList m_left;
};

// Runs the program again for each size, with its arguments and "--sizes <size>" followed by more(index), and
// waits for it: each size in a fresh process. The exit status of the first run that fails, or 0.
int eachSizeApart(const QStringList& arguments, const QList<int>& sizes,
                  const std::function<QStringList(qsizetype index)>& more = {});

// A benchmark's main(): the windows on the offscreen platform unless another one is asked for, then run with the
// arguments after the program's name.
int main(int argc, char* argv[], const std::function<int(const QStringList& arguments)>& run);

} // namespace Bench
