#include "shared/utils/number_format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace orlix {

namespace {

constexpr double kBytesPerMegabyte = 1024.0 * 1024.0;

struct DecimalText {
    bool negative = false;
    std::string integer;  // at least one digit
    std::string fraction; // exactly the requested number of digits
};

// Rounds a finite value to `places` decimals, half away from zero. The
// rounding works on the shortest decimal text that reads back as the value,
// so 0.15 (stored as 0.1499999...) rounds the way a reader of "0.15" expects.
DecimalText roundHalfAwayFromZero(double value, std::size_t places)
{
    // Fixed notation of any finite double needs at most about 330 characters.
    std::array<char, 512> buffer{};
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    std::string_view text = error == std::errc{} ? std::string_view(buffer.data(), end) : std::string_view("0");

    DecimalText out;
    if (text.starts_with('-')) {
        out.negative = true;
        text.remove_prefix(1);
    }
    const std::size_t point = text.find('.');
    std::string fraction = point == std::string_view::npos ? std::string() : std::string(text.substr(point + 1));
    const bool roundUp = fraction.size() > places && fraction[places] >= '5';
    fraction.resize(places, '0');

    std::string digits = std::string(text.substr(0, point)) + fraction;
    if (roundUp) {
        auto i = digits.size();
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
    }
    out.integer = digits.substr(0, digits.size() - places);
    out.fraction = digits.substr(digits.size() - places);
    if (out.integer.empty())
        out.integer.push_back('0'); // not = "0": g++ 12 warns falsely (-Wrestrict) on that
    // A value that rounds to zero reads "0.0", not "-0.0".
    if (digits.find_first_not_of('0') == std::string::npos)
        out.negative = false;
    return out;
}

} // namespace

QString formatTrafficMegabytes(qint64 bytes)
{
    return roundingFloatNumber(static_cast<double>(bytes) / kBytesPerMegabyte);
}

QString roundingFloatNumber(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    const bool whole = std::fmod(value, 1.0) == 0.0;
    const DecimalText text = roundHalfAwayFromZero(value, whole ? 0 : 1);
    QString out = QString::fromLatin1(text.negative ? "-" : "") + QString::fromStdString(text.integer);
    if (!whole)
        out += QLatin1Char('.') + QString::fromStdString(text.fraction);
    return out;
}

QString NumberUtils::formatPrice(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("\u221E") : QStringLiteral("-\u221E");
    const DecimalText text = roundHalfAwayFromZero(value, 2);
    const QChar groupSeparator(0x00A0);
    QString out;
    if (text.negative)
        out += QLatin1Char('-');
    const auto length = text.integer.size();
    for (std::size_t i = 0; i < length; ++i) {
        if (i > 0 && (length - i) % 3 == 0)
            out += groupSeparator;
        out += QLatin1Char(text.integer[i]);
    }
    out += QLatin1Char(',') + QString::fromStdString(text.fraction);
    return out;
}

} // namespace orlix
