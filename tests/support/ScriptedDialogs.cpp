/*
 * Every modal is first appended to the call list, then answered from the front of one queue shared
 * by all kinds. Tests must therefore queue answers in the order the program opens the modals;
 * information takes none. The type of the queued QVariant decides whether it fits the modal being
 * shown.
 */
#include "support/ScriptedDialogs.h"

QVariant ScriptedDialogs::takeAnswer(const char* kind, int expected)
{
    // An answer of the wrong type stays at the front, so it can still serve a later modal or be
    // counted by unusedAnswers.
    if (m_answers.isEmpty() || m_answers.head().typeId() != expected) {
        m_problems << QStringLiteral("unexpected %1: %2").arg(QLatin1String(kind),
                                                                m_calls.isEmpty() ? QString() : m_calls.last().text);
        // The invalid QVariant becomes false, a null string or 0 in the callers: No or Cancel.
        return {};
    }
    return m_answers.dequeue();
}

void ScriptedDialogs::information(const QString& caption, const QString& text)
{
    m_calls.append({Kind::Information, caption, text, {}, {}});
}

bool ScriptedDialogs::question(const QString& caption, const QString& text)
{
    m_calls.append({Kind::Question, caption, text, {}, {}});
    // The script leaves the queue before meanwhile runs, so a modal opened by meanwhile gets the
    // answer behind it.
    if (!m_answers.isEmpty() && m_answers.head().typeId() == qMetaTypeId<QuestionScript>()) {
        const QuestionScript script = m_answers.dequeue().value<QuestionScript>();
        script.meanwhile();
        return script.yes;
    }
    return takeAnswer("question", QMetaType::Bool).toBool();
}

QString ScriptedDialogs::textInput(const QString& title, const QString& prompt, const QString& defaultText)
{
    m_calls.append({Kind::TextInput, title, prompt, defaultText, {}});
    return takeAnswer("text input", QMetaType::QString).toString();
}

QString ScriptedDialogs::openFile(const QString& title, const QString& proposed, const QString& filter)
{
    m_calls.append({Kind::OpenFile, title, QString(), proposed, filter});
    return takeAnswer("open file", QMetaType::QString).toString();
}

QString ScriptedDialogs::saveFile(const QString& title, const QString& proposed, const QString& filter)
{
    m_calls.append({Kind::SaveFile, title, QString(), proposed, filter});
    return takeAnswer("save file", QMetaType::QString).toString();
}

QString ScriptedDialogs::chooseFolder(const QString& title, const QString& startFolder)
{
    m_calls.append({Kind::ChooseFolder, title, QString(), startFolder, {}});
    return takeAnswer("folder", QMetaType::QString).toString();
}

int ScriptedDialogs::exec(QDialog& dialog)
{
    m_calls.append({Kind::Exec, {}, {}, {}, {}});
    // The Exec call must already be recorded here: the wrapper made by answerExec writes the
    // dialog's name and title into the last call.
    if (!m_answers.isEmpty() && m_answers.head().typeId() == qMetaTypeId<ExecScript>())
        return m_answers.dequeue().value<ExecScript>().run(dialog);
    return takeAnswer("dialog", QMetaType::Int).toInt();
}

QStringList ScriptedDialogs::messages() const
{
    QStringList list;
    for (const Call& call : m_calls)
        list << call.caption + QLatin1Char('|') + call.text;
    return list;
}
