#pragma once

#include <QStringList>

#include <vector>

namespace orlix::bench {

// The process's resident set (VmRSS) in kB, or -1.
long residentKilobytes();

// The CPU time the calling thread has used, in milliseconds.
double threadCpuMs();

// The value below which `fraction` of the values lie (nearest rank); 0.5 is
// the median. `values` must not be empty.
double percentile(std::vector<double> values, double fraction);

// The command line's words after the test framework took its own, for a
// benchmark driven through a test fixture.
QStringList &arguments();
// Its `index`th word as a whole number of at least 1, or `otherwise`.
int argumentOr(int index, int otherwise);

} // namespace orlix::bench
