#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// What the built companion (OVIDAL_CLI, set on each of its tests) answered.
struct CliResult {
    int code = -1; // -1 when it crashed or did not end within 30 s
    QString out;
    QString err;
};

#ifdef OVIDAL_CLI
inline CliResult runCli(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(OVIDAL_CLI), arguments);
    CliResult result;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}
#endif
