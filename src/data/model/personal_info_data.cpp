/*
 * Reads numbers that may arrive as JSON numbers or as text, and takes the traffic quota out of its
 * reply. lenientWholeNumber tries exact integer text first, then decimal text cut by truncated();
 * lenientRealNumber takes decimal text, then the special words. Both fall back to zero instead of
 * failing. TrafficQuotaData::fromResponseJson throws only for a reply that is no object itself.
 */
#include "data/model/personal_info_data.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace orlix {

namespace {

// Only finite values that fit; everything else counts as unreadable.
qint64 truncated(double value)
{
    // 2^63 is exact as a double; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    // NaN would pass both range comparisons below and reach the cast, so it has to be caught
    // first.
    if (!std::isfinite(value))
        return 0;
    const double cut = std::trunc(value);
    // The bounds differ because -2^63 fits a qint64 and +2^63 does not.
    if (cut >= limit || cut < -limit)
        return 0;
    return static_cast<qint64>(cut);
}

std::optional<qint64> wholeNumberText(const QString &text)
{
    // The whole text must match, so "12abc" fails. The groups hold the sign, the hexadecimal
    // digits and the decimal digits.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral(R"(([+-]?)(?:0[xX]([0-9A-Fa-f]+)|([0-9]+)))")));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    // Base 10 unless "0x" says otherwise: a leading zero is no octal prefix.
    const qulonglong magnitude =
        match.hasCaptured(2) ? match.captured(2).toULongLong(&ok, 16) : match.captured(3).toULongLong(&ok, 10);
    const bool negative = match.captured(1) == QLatin1String("-");
    // A negative number may be one larger in magnitude, since the smallest qint64 is
    // -9223372036854775808.
    const qulonglong limit =
        negative ? qulonglong(std::numeric_limits<qint64>::max()) + 1 : qulonglong(std::numeric_limits<qint64>::max());
    if (!ok || magnitude > limit)
        return std::nullopt;
    // That smallest value is returned directly, because its magnitude does not fit a qint64 that
    // could then be negated.
    if (negative)
        return magnitude == limit ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    return qint64(magnitude);
}

std::optional<double> decimalText(const QString &text)
{
    // "5.", ".5" and "1e3" match; a lone "." and an empty text do not.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral(R"([+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?)")));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    // An exponent too large overflows to infinity, which is still a number.
    if (!ok && !std::isinf(value))
        return std::nullopt;
    return value;
}

} // namespace

qint64 lenientWholeNumber(const Json &value)
{
    // is_number_integer() also holds for unsigned values, which may exceed a qint64; those go
    // through truncated(), where 2^63 gives 0.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<qint64>();
    if (value.is_number())
        return truncated(value.get<double>());
    if (!value.is_string())
        return 0;
    const QString text = jsonString(value).trimmed();
    // Exact digits come first because a double would round large whole numbers. "-3.7" fails here
    // and becomes -3 in the next step.
    if (const auto whole = wholeNumberText(text))
        return *whole;
    if (const auto real = decimalText(text))
        return truncated(*real);
    return 0;
}

double lenientRealNumber(const Json &value)
{
    if (value.is_number())
        return value.get<double>();
    if (!value.is_string())
        return 0.0;
    const QString text = jsonString(value).trimmed();
    if (const auto real = decimalText(text))
        return *real;
    // The words are case-sensitive. For "-Infinity" the sign is stripped and applied again to the
    // result; for NaN it is dropped.
    QStringView word(text);
    double sign = 1.0;
    if (word.startsWith(u'+') || word.startsWith(u'-')) {
        sign = word.startsWith(u'-') ? -1.0 : 1.0;
        word = word.mid(1);
    }
    if (word == u"NaN")
        return std::numeric_limits<double>::quiet_NaN();
    if (word == u"Infinity")
        return sign * std::numeric_limits<double>::infinity();
    return 0.0;
}

TrafficQuotaData TrafficQuotaData::fromResponseJson(const Json &reply)
{
    if (!reply.is_object())
        record::throwWrongType(record::Path{nullptr, {}, -1, "the quota reply"}, reply, "an object");
    const auto quota = reply.find("quota");
    // Reading an empty object sends the defaults through the same reader as a real quota.
    if (quota == reply.end() || !quota->is_object())
        return fromJson(Json::object());
    return fromJson(*quota);
}

} // namespace orlix
