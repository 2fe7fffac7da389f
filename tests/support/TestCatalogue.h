#pragma once

#include "store/Clock.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <initializer_list>
#include <string>

// A catalogue base made in a temporary folder for one test.
class TestCatalogue
{
public:
    TestCatalogue();
    // Path of a new catalogue base (full schema at version 2) named name + ".ovd", with the statements run on it.
    QString create(const QString& name = QStringLiteral("test"), std::initializer_list<std::string> statements = {});
    // Runs statements on the file at path with a connection of its own.
    static void run(const QString& path, std::initializer_list<std::string> statements);
    static long long count(const QString& path, const std::string& query);
    // The file's bytes; empty when it cannot be read.
    static QByteArray bytes(const QString& path);
    // Writes config.txt in the temporary folder: basePath and this folder as the bases folder. Its path.
    QString writeSettings(const QString& basePath) const;
    QString dir() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// A clock standing at a fixed moment.
class FixedClock : public Clock
{
public:
    explicit FixedClock(QDateTime at = QDateTime(QDate(2014, 3, 5), QTime(10, 0))) : m_at(std::move(at)) {}
    QDateTime now() const override { return m_at; }
    void set(const QDateTime& at) { m_at = at; }

private:
    QDateTime m_at;
};
