#pragma once

#include <QString>

namespace orlix::runner {

// Whether an ELF file holds everything its headers promise: the program
// header table, every loadable segment and the section header table lie
// inside the file. The loader maps segments past the end of a cut-off file
// and the process dies with SIGBUS on the first touch, so a truncated library
// must be caught before it is loaded. A file that is not ELF at all passes:
// the loader says what is wrong with it.
bool elfFileIsComplete(const QString &path);

} // namespace orlix::runner
