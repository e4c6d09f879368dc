#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace orlix {

// JSON from outside nests no deeper than this. Parsing, copying and printing a
// value recurse once per level: a 200 KB reply of 100,000 nested lists
// overflows the stack. Nothing the backend, the engine or our own files write
// comes near it.
inline constexpr int kMaxJsonDepth = 128;

// A REST reply larger than this is refused while it arrives: the largest list
// the backend pages out is a few hundred kilobytes.
inline constexpr qint64 kMaxRestReplyBytes = 4 * 1024 * 1024;

// Whether a JSON text opens more than `maxDepth` lists or objects at once.
// One pass without recursion, counting brackets outside strings; it checks
// nothing else (the parser does). Exact for every text a parser accepts, so
// it can run before the parser. Header-only: the platform layer uses it too.
inline bool jsonNestsDeeperThan(QByteArrayView text, int maxDepth = kMaxJsonDepth)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > maxDepth)
                return true;
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
    return false;
}

} // namespace orlix
