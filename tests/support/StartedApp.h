#pragma once

#include "backup/AutomaticCopies.h"
#include "shell/App.h"
#include "shell/Startup.h"
#include "support/ScriptedDialogs.h"
#include "support/TestCatalogue.h"

#include <QSize>
#include <QtGlobal>

// The whole program over a catalogue base made for one test, started as a user starts it. Header only: the store
// and catalogue tests, which link the support library, stay free of the shell.
struct StartedApp
{
    TestCatalogue catalogue;
    ScriptedDialogs dialogs;
    FixedClock clock;
    App app{dialogs, clock, catalogue.file(QStringLiteral("config.txt")), catalogue.file(QStringLiteral("preferences.ini"))};
    QString path; // the base started on

    // Names the base in config.txt and runs start-up on a screen of that size.
    void start(const QString& basePath, const QSize& screen = QSize(1280, 1024))
    {
        path = basePath;
        catalogue.writeSettings(path);
        if (Startup::run(app, screen).has_value())
            qFatal("start-up ended");
        // The day's automatic copy reads the base in the background; the tests' own connections (which do not
        // wait for locks) find it free once that copy has ended.
        app.automaticCopies().waitForPreparation();
    }
};
