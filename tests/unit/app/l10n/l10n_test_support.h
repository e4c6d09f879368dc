#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <fstream>
#include <stdexcept>
#include <string>

namespace orlix::test {

inline nlohmann::ordered_json readSourceJson(const std::string &relativePath)
{
    const std::string path = std::string(ORLIX_SOURCE_DIR) + "/" + relativePath;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    return nlohmann::ordered_json::parse(file);
}

// Control characters and invisible spaces as \uXXXX, so a failure shows a
// no-break space or a missing line break instead of hiding it.
inline std::string visible(const QString &text)
{
    QString out;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool hidden = u < 0x20 || (u >= 0x7F && u <= 0xA0) || (u >= 0x2000 && u <= 0x200F) || u == 0x2028 ||
                            u == 0x2029 || u == 0x202F || u == 0xFEFF;
        if (hidden)
            out += QStringLiteral("\\u%1").arg(static_cast<unsigned>(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out.toStdString();
}

} // namespace orlix::test
