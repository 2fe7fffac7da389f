#pragma once

#include "dialogs/Dialogs.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QVariant>
#include <functional>
#include <type_traits>

// An answer to a dialog of the program's own: works the dialog's controls, returns what exec returns.
struct ExecScript {
    std::function<int(QDialog&)> run;
};
Q_DECLARE_METATYPE(ExecScript)

// An answer to a question, given after meanwhile has run (what another program does while the question is shown).
struct QuestionScript {
    bool yes = false;
    std::function<void()> meanwhile;
};
Q_DECLARE_METATYPE(QuestionScript)

// Records every modal in order and answers from a queue. A modal without a queued answer of its kind
// records an "unexpected" failure and answers No or Cancel; answers left unused fail at check time.
class ScriptedDialogs : public Dialogs
{
public:
    enum class Kind { Information, Question, TextInput, OpenFile, SaveFile, ChooseFolder, Exec };

    struct Call
    {
        Kind kind;
        QString caption;
        QString text;
        QString extra; // default text, proposed name or filter (for Exec: the dialog's objectName)
        QString filter; // for Exec: the dialog's window title
        bool operator==(const Call& other) const = default;
    };

    // Queued answers, used in order by the modals that take an answer.
    void answerYes() { m_answers.enqueue(true); }
    void answerNo() { m_answers.enqueue(false); }
    void answerText(const QString& text) { m_answers.enqueue(text); }
    void answer(bool yes, std::function<void()> meanwhile)
    {
        m_answers.enqueue(QVariant::fromValue(QuestionScript{yes, std::move(meanwhile)}));
    }
    void answerExec(int result) { m_answers.enqueue(result); }
    // The dialog is handed to script (shown, so that its controls can be worked), which gives exec's result.
    // A template, so that tests without widgets never need QDialog's definition.
    template <class Script>
        requires std::is_invocable_r_v<int, Script, QDialog&>
    void answerExec(Script script)
    {
        m_answers.enqueue(QVariant::fromValue(ExecScript{[this, script](auto& dialog) {
            m_calls.last().extra = dialog.objectName();
            m_calls.last().filter = dialog.windowTitle();
            dialog.show();
            const int result = script(dialog);
            dialog.hide();
            return result;
        }}));
    }

    void information(const QString& caption, const QString& text) override;
    bool question(const QString& caption, const QString& text) override;
    QString textInput(const QString& title, const QString& prompt, const QString& defaultText) override;
    QString openFile(const QString& title, const QString& proposed, const QString& filter) override;
    QString saveFile(const QString& title, const QString& proposed, const QString& filter) override;
    QString chooseFolder(const QString& title, const QString& startFolder) override;
    int exec(QDialog& dialog) override;

    const QList<Call>& calls() const { return m_calls; }
    // "caption|text" of every call, in order: compact for comparisons with an expected table.
    QStringList messages() const;
    QStringList problems() const { return m_problems; }
    int unusedAnswers() const { return static_cast<int>(m_answers.size()); }
    void clear()
    {
        m_calls.clear();
        m_answers.clear();
        m_problems.clear();
    }

private:
    QVariant takeAnswer(const char* kind, int expected);

    QList<Call> m_calls;
    QQueue<QVariant> m_answers;
    QStringList m_problems;
};

// Fails the current test when the script was not followed (an unexpected modal or an unused answer).
#define VERIFY_SCRIPT(dialogs)                                                                                         \
    do {                                                                                                               \
        QVERIFY2((dialogs).problems().isEmpty(), qPrintable((dialogs).problems().join(QLatin1Char('\n'))));            \
        QCOMPARE((dialogs).unusedAnswers(), 0);                                                                        \
    } while (false)
