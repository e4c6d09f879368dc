#pragma once

#include <QStringList>

// A part of a test that has to run in a process of its own (a second writer
// of the same file, a run on a bus and keyring of its own): the test binary
// is started again and runs only that part. A part is no test by itself, so a
// normal run neither lists nor runs it; the test that starts it checks it.

namespace orlix::test {

class ChildProcessPart {
public:
    ChildProcessPart(const char *name, void (*body)());
};

// The arguments that start this test binary as the named part.
QStringList childProcessPartArguments(const char *name);

// For main, after the test framework read its own options: when the process
// was started as a part, that part alone becomes the run's one test. Answers
// false when the part asked for does not exist.
bool selectChildProcessPart(int argc, char **argv);

} // namespace orlix::test

// Defines a part: ORLIX_CHILD_PROCESS_PART(WritesItsKeys) { ...assertions... }
#define ORLIX_CHILD_PROCESS_PART(name)                                                                                 \
    static void name##Body();                                                                                          \
    static const ::orlix::test::ChildProcessPart name##Part(#name, &name##Body);                                       \
    static void name##Body()
