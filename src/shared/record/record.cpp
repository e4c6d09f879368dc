/*
 * Does the record kernel's work that needs no templates: range-checked number reading, the wording
 * of type errors, and the text of reals and secrets. Readers hand a Path down by pointer, one link
 * per nesting level, and a failed check turns it into text for the TypeError.
 */
#include "shared/record/record.h"

#include "shared/json/json.h"

#include "shared/utils/secret_mask.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace orlix::record {

QString Path::text() const
{
    QStringList parts;
    // Goes from the innermost link up to the root, hence prepend: root R, key a, element 2 gives
    // R."a"[2]. Parents are borrowed, so they must still be alive here.
    for (const Path *at = this; at; at = at->parent) {
        if (at->root)
            parts.prepend(QLatin1String(at->root));
        else if (at->index >= 0)
            parts.prepend(QStringLiteral("[%1]").arg(at->index));
        else
            parts.prepend(QStringLiteral(".\"%1\"").arg(QString::fromUtf8(at->key.data(), qsizetype(at->key.size()))));
    }
    QString joined = parts.join(QString());
    if (joined.startsWith(QLatin1Char('.')))
        joined.remove(0, 1);
    return joined.isEmpty() ? QStringLiteral("the value") : joined;
}

void throwWrongType(const Path &path, const Json &actual, const char *expected)
{
    throw TypeError(
        QStringLiteral("%1 is %2, expected %3").arg(path.text(), jsonTypeName(actual), QLatin1String(expected)));
}

qint64 readWholeNumber(const Json &value, const Path &path, qint64 low, qint64 high)
{
    if (!value.is_number())
        throwWrongType(path, value, "a number");
    if (value.is_number_unsigned()) {
        const auto number = value.get<Json::number_unsigned_t>();
        // Compared as unsigned, so a number of 2^63 or more cannot wrap to a negative one. low is
        // not checked here and must not be above zero.
        if (high >= 0 && number <= static_cast<Json::number_unsigned_t>(high))
            return static_cast<qint64>(number);
    } else if (value.is_number_integer()) {
        const auto number = value.get<Json::number_integer_t>();
        if (number >= low && number <= high)
            return number;
    } else {
        // Casting a double outside the target's range is undefined: check
        // first. double(high) + 1 is exact for the powers of two that bound
        // the signed types.
        const double number = std::trunc(value.get<double>());
        // For a high of 127, 127.9 was cut to 127 and passes, while 128.0 fails. For the largest
        // qint64, double(high) is already 2^63 and adding 1 leaves it there.
        if (std::isfinite(number) && number >= double(low) && number < double(high) + 1.0)
            return static_cast<qint64>(number);
    }
    throw TypeError(path.text() + QStringLiteral(" is a number out of the range of its field"));
}

double readRealNumber(const Json &value, const Path &path)
{
    if (!value.is_number())
        throwWrongType(path, value, "a number");
    return value.get<double>();
}

QString realText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Whole values below 1e21 print without an exponent; 1e21 itself takes the shortest form
    // below.
    if (value == std::trunc(value) && std::fabs(value) < 1e21)
        return QString::number(value, 'f', 0) + QStringLiteral(".0");
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString maskedText(const QString &text)
{
    return maskSecret(text);
}

} // namespace orlix::record
