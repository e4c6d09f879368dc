#pragma once

#include "data/preference/preference_values.h"

#include <QString>
#include <QtGlobal>

namespace orlix {

// A preferences file larger than this is not one the program wrote: the
// largest entries (the cached remote configuration, the endpoint catalogue)
// take tens of kilobytes. It is read no further and set aside as damaged, so a
// huge file costs neither the memory nor the time of reading it.
inline constexpr qint64 kMaxPreferenceFileBytes = 4 * 1024 * 1024;

// What reading the preferences file came to.
struct PreferenceFileRead {
    enum class Status {
        // No file (nor folder): an empty store.
        missing,
        ok,
        // The file may be fine but cannot be reached (no permission, a folder
        // that cannot be searched, a file where a folder belongs): it is left
        // as it is.
        unreadable,
        // What is there cannot be the program's file (not a regular file, too
        // large, not a JSON object): it is set aside.
        damaged
    };
    Status status = Status::missing;
    PreferenceValues values;
    // What is wrong, for the log: "is too large (…)", "is not UTF-8 text", …
    QString problem;
};

// Reads the file, in bounded time and memory: nothing but a regular file is
// opened (a named pipe would block the open, a device would never end), and
// no more than kMaxPreferenceFileBytes + 1 bytes are read.
PreferenceFileRead readPreferenceFile(const QString &filePath);

} // namespace orlix
