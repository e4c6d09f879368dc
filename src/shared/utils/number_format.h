#pragma once

#include <QString>
#include <QtGlobal>

namespace orlix {

// Traffic in megabytes of 1,048,576 bytes, as roundingFloatNumber writes it:
// 1048576 -> "1", 1572864 -> "1.5", 3103784 -> "3.0".
QString formatTrafficMegabytes(qint64 bytes);

// A whole value without a point ("2"); anything else with exactly one digit
// after the point, rounded half away from zero on the value's shortest decimal
// text (0.25 -> "0.3", 0.15 -> "0.2", 0.04 -> "0.0"). "NaN", "Infinity" and
// "-Infinity" for values that are not numbers.
QString roundingFloatNumber(double value);

class NumberUtils {
public:
    // "#,##0.00" as Russian prices are written: 1234.5 -> "1\u00A0234,50"
    // (no-break space between groups, comma before the kopecks). The format is
    // fixed here rather than taken from locale data, which differs between
    // systems and library versions.
    static QString formatPrice(double value);
};

} // namespace orlix
