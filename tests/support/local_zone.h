#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace orlix::test {

// The process's local zone for one test ("Europe/Berlin"); the former zone
// comes back when it ends.
class LocalZone {
public:
    explicit LocalZone(const char *zone) : old_(qgetenv("TZ")), had_(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone()
    {
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }
    LocalZone(const LocalZone &) = delete;
    LocalZone &operator=(const LocalZone &) = delete;

private:
    QByteArray old_;
    bool had_;
};

} // namespace orlix::test
