#pragma once

namespace orlix {

// Warnings and errors written through Log also go to standard error in every
// build, credentials masked, whether local logging is on or not: for a
// desktop session that is the journal, the one place a user's cause of a
// failure is kept. Debug builds echo the other levels too while local
// logging is on.
//
// While one LogEchoMuted lives on a thread, lines are not echoed there: for
// messages whose source prints them itself (Qt's own handler).
class LogEchoMuted {
public:
    LogEchoMuted();
    ~LogEchoMuted();
    LogEchoMuted(const LogEchoMuted &) = delete;
    LogEchoMuted &operator=(const LogEchoMuted &) = delete;

private:
    bool before_;
};

} // namespace orlix
