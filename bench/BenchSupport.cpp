/*
 * Runs a benchmark under an offscreen application, unattended: dialogs get prepared answers, and
 * the option list shrinks as values are read. Each option reader takes its match out of the list,
 * so unknown() must come after them all, when just the unread arguments remain. Sizes are compared
 * by starting the same executable once per size.
 */
#include "BenchSupport.h"

#include <QApplication>
#include <QProcess>
#include <cstdio>

namespace Bench {

void SilentDialogs::information(const QString& caption, const QString& text)
{
    ++messages;
    std::fprintf(stderr, "message: %s | %s\n", qPrintable(caption), qPrintable(text));
}

QString SilentDialogs::textInput(const QString&, const QString&, const QString&)
{
    return texts.isEmpty() ? QString() : texts.dequeue();
}

bool Options::flag(const QString& name)
{
    return m_left.removeAll(name) > 0;
}

QString Options::text(const QString& name, const QString& fallback)
{
    const qsizetype at = m_left.indexOf(name);
    // A name that ends the list has no value: it gives the fallback but stays in the list, so
    // unknown() still reports it.
    if (at < 0 || at + 1 >= m_left.size())
        return fallback;
    const QString value = m_left.at(at + 1);
    m_left.remove(at, 2);
    return value;
}

int Options::number(const QString& name, int fallback)
{
    const QString value = text(name, QString());
    return value.isEmpty() ? fallback : value.toInt();
}

QList<int> Options::numbers(const QString& name, const QList<int>& fallback)
{
    const QString value = text(name, QString());
    if (value.isEmpty())
        return fallback;
    QList<int> values;
    for (const QString& part : value.split(u','))
        values << part.toInt();
    return values;
}

bool Options::unknown() const
{
    for (const QString& option : m_left)
        std::fprintf(stderr, "unknown option %s\n", qPrintable(option));
    return !m_left.isEmpty();
}

int eachSizeApart(const QStringList& arguments, const QList<int>& sizes,
                  const std::function<QStringList(qsizetype index)>& more)
{
    QStringList common = arguments;
    if (const qsizetype at = common.indexOf(QStringLiteral("--sizes")); at >= 0)
        common.remove(at, std::min<qsizetype>(2, common.size() - at));
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        QStringList child = common;
        child << QStringLiteral("--sizes") << QString::number(sizes[i]);
        if (more)
            child << more(i);
        // The child writes to the same output, so the parent's buffered lines go out first to keep
        // the order.
        std::fflush(stdout);
        if (const int code = QProcess::execute(QCoreApplication::applicationFilePath(), child); code != 0)
            return code;
    }
    return 0;
}

int main(int argc, char* argv[], const std::function<int(const QStringList& arguments)>& run)
{
    // Set before QApplication is built, because its constructor picks the platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Read from Qt, not argv, so options that QApplication takes for itself are already gone.
    return run(QCoreApplication::arguments().mid(1));
}

} // namespace Bench
