#pragma once

#include <QRegularExpression>
#include <QString>

namespace orlix {

// The first character in upper case, the rest as it was; "" stays "".
QString capitalizeFirstLetter(const QString &text);

class StringValidator {
public:
    // True when the whole text is a plain e-mail address: ASCII letters only,
    // no ".." anywhere, a local part of 1 to 65 characters that starts and
    // ends with a letter or digit, a first domain label without a hyphen at
    // either end, then one or more ".xx" labels of two or more letters.
    static bool validateEmail(const QString &text);

private:
    // Compiled once, on first use.
    static const QRegularExpression &strictEmailRegex();
};

} // namespace orlix
