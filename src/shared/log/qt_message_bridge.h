#pragma once

namespace orlix {

// Routes Qt's own messages (qDebug and friends, every logging category, QML
// warnings) into Log, so what the platform layer and Qt report shows in the
// developer log screens like any line of ours. The level is kept (critical
// and fatal become errors), the category is the line's name, and credentials
// in the text are masked. Each message then goes on, masked too, to the
// handler that was installed before, so the console and test harnesses still
// see it.
//
// Messages from other threads reach Log on the application's thread. Only
// messages of enabled categories arrive at all (QT_LOGGING_RULES decides).
void installQtMessageBridge();

// Puts the handler found at installation back. Only tests need this.
void removeQtMessageBridge();

} // namespace orlix
