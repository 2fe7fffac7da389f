#pragma once

#include <QDateTime>

// Today's date and time; tests replace it with a fixed clock.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const { return QDateTime::currentDateTime(); }
    QDate today() const { return now().date(); }
    int currentYear() const { return today().year(); }
};
