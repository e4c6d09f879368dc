#pragma once

#include <QString>

namespace orlix::test {

// The fake engine running as an earlier run of the program in `runtimePath`
// would have left it (its state file in the program's engine folder), for the
// next start to adopt: that start is then connected at once. `engineBinary`
// is the fake engine under the name "sing-box". Answers its process id, 0
// when it did not start (with the test's failure added).
qint64 leaveEngineRunning(const QString &engineBinary, const QString &runtimePath);

} // namespace orlix::test
