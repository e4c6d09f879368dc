/*
 * Checks the date, number, text and secret-masking helpers, mostly with tables of inputs and
 * expected results that a loop walks through, naming the current row in failure messages. Date
 * tests run under a fixed time zone, so the machine's own setting has no influence. The number
 * tables pin rounding with ties away from zero, signs near zero and non-finite values; the text
 * and mask tables pin how characters outside ASCII are treated.
 */
#include "shared/utils/date_utils.h"
#include "shared/utils/number_format.h"
#include "shared/utils/secret_mask.h"
#include "shared/utils/text_utils.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <ctime>
#include <limits>
#include <optional>
#include <ostream>

// Lets GoogleTest show a QString as quoted text in failure messages. It stands outside the orlix
// namespace because argument-dependent lookup searches the global namespace, where QString lives.
static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace orlix {
namespace {

// Local time a few hours east of UTC, so that "taken as UTC" and "taken as
// local time" give different moments. The machine's zone comes back after.
class ScopedLocalZone {
public:
    // Both members are initialised before the body overwrites TZ, so the old state is saved first.
    // The flag is needed because qgetenv returns an empty array for an unset variable as well as
    // for an empty one.
    explicit ScopedLocalZone(const char *posixZone) : hadZone_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ"))
    {
        qputenv("TZ", posixZone);
        // Makes the C library read TZ again. The zone belongs to the whole process, so two such
        // scopes must not overlap on different threads.
        tzset();
    }
    ~ScopedLocalZone()
    {
        // A variable that was unset has to be removed again, since an empty TZ is not the same as
        // none.
        if (hadZone_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool hadZone_;
    QByteArray old_;
};

// A marker far from the moments used in the tables; zero would not do, because it is the valid
// moment 1970-01-01 00:00 UTC.
constexpr qint64 kUnset = std::numeric_limits<qint64>::min();

struct DateCase {
    const char *text;
    qint64 utcMsecs; // kUnset: no date
};

// Built with an explicit UTC spec, so the expected values do not shift with the zone the test has
// set.
qint64 utc(int year, int month, int day, int hour, int minute, int second, int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::UTC).toMSecsSinceEpoch();
}

TEST(UtilsDateTest, ReadsBackendDateTimesIntoLocalTime)
{
    const ScopedLocalZone zone("UTC-03"); // POSIX sign: three hours east
    // Guards the setup: had the zone not taken effect, a text read as UTC and one read as local
    // time could give the same moment and the rows below would prove nothing.
    ASSERT_EQ(QDateTime::fromMSecsSinceEpoch(0, Qt::LocalTime).offsetFromUtc(), 3 * 3600);

    // An offset is subtracted to reach UTC: 12:30 at +05:30 is 07:00, and 12:30 at -02:00 is
    // 14:30. Blanks around the text are ignored, but anything left over after a valid date and
    // time makes the whole text invalid.
    const DateCase cases[] = {
        {"2024-03-10T12:30:00Z", utc(2024, 3, 10, 12, 30, 0)},
        {"2024-03-10T12:30:00z", utc(2024, 3, 10, 12, 30, 0)}, // no second designator appended
        {"2024-03-10T12:30:00", utc(2024, 3, 10, 12, 30, 0)},  // no zone: UTC, not local time
        {"2024-03-10T12:30:00.250", utc(2024, 3, 10, 12, 30, 0, 250)},
        {"2024-03-10T12:30:00.250Z", utc(2024, 3, 10, 12, 30, 0, 250)},
        {"2024-03-10T12:30:00+05:30", utc(2024, 3, 10, 7, 0, 0)},
        {"2024-03-10T12:30:00+0530", utc(2024, 3, 10, 7, 0, 0)},
        {"2024-03-10T12:30:00-02:00", utc(2024, 3, 10, 14, 30, 0)},
        {"  2024-03-10T12:30:00Z \n", utc(2024, 3, 10, 12, 30, 0)},
        {"2024-03-10T12:30:00Z\n", utc(2024, 3, 10, 12, 30, 0)},
        {"", kUnset},
        {"   \t\n", kUnset},
        {"yesterday", kUnset},
        {"2024-13-40T99:00:00Z", kUnset},
        {"2024-03-10", kUnset}, // a date without a time
        {"2024-03-10Z", kUnset},
        {"2024-03-10T12:30:00ZZ", kUnset},
        {"2024-03-10T12:30:00+05:30junk", kUnset},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<QDateTime> parsed = tryParseISODateToLocal(QString::fromUtf8(c.text));
        if (c.utcMsecs == kUnset) {
            // The streamed part is evaluated only when the check fails, which is when there is a
            // date to print.
            EXPECT_FALSE(parsed.has_value()) << parsed->toString(Qt::ISODateWithMs).toStdString();
            continue;
        }
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->timeSpec(), Qt::LocalTime);
        // The moment and the offset are checked apart: a result could name the right moment and
        // still not be expressed in local time.
        EXPECT_EQ(parsed->toMSecsSinceEpoch(), c.utcMsecs);
        EXPECT_EQ(parsed->offsetFromUtc(), 3 * 3600);
    }
}

TEST(UtilsDateTest, NoZoneMeansUtcShownAsLocalWallClock)
{
    const ScopedLocalZone zone("UTC-03");
    const auto parsed = tryParseISODateToLocal(QStringLiteral("2024-03-10T22:15:00"));
    ASSERT_TRUE(parsed.has_value());
    // 22:15 UTC plus three hours is 01:15 on the next day, so the date has to move along with the
    // time.
    EXPECT_EQ(parsed->date(), QDate(2024, 3, 11));
    EXPECT_EQ(parsed->time(), QTime(1, 15));
}

struct TextCase {
    const char *input;
    const char *expected;
};

TEST(UtilsNumberTest, TrafficInMegabytes)
{
    // A megabyte is 1,048,576 bytes here, so 1,572,864 bytes give 1.5. An exact whole number has
    // no decimal, while a value rounded to one does: 1024 bytes are not nothing and read "0.0".
    // The largest qint64 shows no decimal because as a double it becomes 2^63, and 2^63 / 2^20 is
    // exactly 2^43.
    const struct {
        qint64 bytes;
        const char *expected;
    } cases[] = {
        {0, "0"},         {1048576, "1"},     {1572864, "1.5"},
        {3103784, "3.0"},                   // 2.96 MB rounds up to a whole number but keeps its point
        {10485760, "10"}, {2359296, "2.3"}, // exactly 2.25 MB: the tie goes away from zero
        {104857, "0.1"},                    // 0.09999...
        {1024, "0.0"},    {-1572864, "-1.5"}, {std::numeric_limits<qint64>::max(), "8796093022208"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(formatTrafficMegabytes(c.bytes), QString::fromUtf8(c.expected));
    }
}

TEST(UtilsNumberTest, RoundingToOneDecimal)
{
    // The same rule for plain doubles: 2.0 gives "2", but 9.96 is rounded up to "10.0". A minus
    // sign disappears when nothing but zeros remain, as for -0.04, and stays for -0.25, which
    // becomes "-0.3".
    const struct {
        double value;
        const char *expected;
    } cases[] = {
        {2.0, "2"},
        {0.0, "0"},
        {-0.0, "0"},
        {0.04, "0.0"},
        {0.05, "0.1"},
        {0.25, "0.3"},
        {0.15, "0.2"}, // stored as 0.1499999..., rounded as the decimal 0.15
        {2.45, "2.5"},
        {-0.25, "-0.3"},
        {-0.04, "0.0"},
        {9.96, "10.0"},
        {99.95, "100.0"},
        {-7.0, "-7"},
        {1e20, "100000000000000000000"},
        {1e-300, "0.0"},
        {std::numeric_limits<double>::denorm_min(), "0.0"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(roundingFloatNumber(c.value), QString::fromUtf8(c.expected));
    }
}

TEST(UtilsNumberTest, HugeWholeValueIsWrittenInFull)
{
    const QString text = roundingFloatNumber(std::numeric_limits<double>::max());
    // The largest double is about 1.8e308, which takes 309 digits. Just the leading 17 are
    // compared next, so the test does not depend on how the conversion fills in the rest.
    EXPECT_EQ(text.size(), 309);
    EXPECT_TRUE(text.startsWith(QStringLiteral("17976931348623157")));
    EXPECT_FALSE(text.contains(QLatin1Char('.')));
}

TEST(UtilsNumberTest, PricesAsRussianPricesAreWritten)
{
    const struct {
        double value;
        const char *expected;
    } cases[] = {
        {1234.5, "1\u00A0234,50"},
        {0.0, "0,00"},
        {-0.0, "0,00"},
        {5.0, "5,00"},
        {999.0, "999,00"},
        {1000.0, "1\u00A0000,00"},
        {0.005, "0,01"},
        {0.004, "0,00"},
        {999.999, "1\u00A0000,00"},
        {1234567.891, "1\u00A0234\u00A0567,89"},
        {-1234.5, "-1\u00A0234,50"},
        {-0.001, "0,00"},
        {1e15, "1\u00A0000\u00A0000\u00A0000\u00A0000\u00A0000,00"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "\u221E"},
        {-std::numeric_limits<double>::infinity(), "-\u221E"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(NumberUtils::formatPrice(c.value), QString::fromUtf8(c.expected));
    }
}

TEST(UtilsNumberTest, HugePriceIsGroupedThroughout)
{
    const QString text = NumberUtils::formatPrice(std::numeric_limits<double>::max());
    ASSERT_TRUE(text.endsWith(QStringLiteral(",00")));
    // Cuts off ",00" and splits the rest at the no-break spaces. 309 digits make 103 full groups
    // of three, so even the first group has three digits.
    const QStringList groups = text.chopped(3).split(QChar(0x00A0));
    EXPECT_EQ(groups.size(), 103); // 309 digits
    EXPECT_EQ(groups.first(), QStringLiteral("179"));
    for (const auto &group : groups)
        EXPECT_EQ(group.size(), 3);
}

TEST(UtilsTextTest, CapitalizeFirstLetter)
{
    // Just the first character may change: "hELLO" keeps its capitals, and a leading blank is not
    // skipped. The last row needs both UTF-16 units of its first letter, because upper-casing the
    // first unit alone would change nothing.
    const TextCase cases[] = {
        {"", ""},
        {"a", "A"},
        {"hello world", "Hello world"},
        {"Hello", "Hello"},
        {"hELLO", "HELLO"},
        {"январь 2024", "Январь 2024"},
        {"éclair", "Éclair"},
        {"1st place", "1st place"},
        {" leading blank", " leading blank"},
        {"\U00010428x", "\U00010400x"}, // a letter outside the BMP
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(capitalizeFirstLetter(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected));
    }
}

TEST(UtilsTextTest, ValidateEmail)
{
    // 1 + 63 + 1 = 65 characters, the longest part before the "@" that the table accepts.
    const QString longestLocal = QLatin1Char('a') + QString(63, QLatin1Char('x')) + QLatin1Char('a');
    // The whole text has to match. The row ending in a newline matters because a plain "$" in a
    // regular expression also matches just before a final newline.
    const struct {
        QString text;
        bool valid;
    } cases[] = {
        {QStringLiteral("user@example.com"), true},
        {QStringLiteral("a@b.co"), true},
        {QStringLiteral("First.Last+tag@sub.Example.org"), true},
        {QStringLiteral("a_b%c-d@my-host.com"), true},
        {QStringLiteral("1@2host.io"), true},
        {longestLocal + QStringLiteral("@example.com"), true},
        {longestLocal + QStringLiteral("b@example.com"), false}, // 66 characters before "@"
        {QString(), false},
        {QStringLiteral("plain"), false},
        {QStringLiteral("a..b@example.com"), false},
        {QStringLiteral("a@example..com"), false},
        {QStringLiteral(".a@example.com"), false},
        {QStringLiteral("a.@example.com"), false},
        {QStringLiteral("a@-example.com"), false},
        {QStringLiteral("a@example-.com"), false},
        {QStringLiteral("a@example.c"), false},
        {QStringLiteral("a@example"), false},
        {QStringLiteral("a@@example.com"), false},
        {QStringLiteral("user@mail.my-company.com"), false}, // only letters after the first label
        {QStringLiteral("a@example.com1"), false},
        {QString::fromUtf8("пользователь@example.com"), false},
        {QString::fromUtf8("user@пример.рф"), false},
        {QString::fromUtf8("josé@example.com"), false},
        {QStringLiteral("a@b.co\n"), false},
        {QStringLiteral("\na@b.co"), false},
        {QStringLiteral(" a@b.co"), false},
        {QStringLiteral("a@b.co "), false},
        {QStringLiteral("a b@example.com"), false},
        {QStringLiteral("a@b.co") + QChar(0xD800), false}, // a lone surrogate
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(StringValidator::validateEmail(c.text), c.valid);
    }
}

TEST(UtilsTextTest, ValidateEmailCopesWithAHugeText)
{
    // Very long texts must simply be refused. They would strain a matcher that recurses or
    // backtracks once per character.
    EXPECT_FALSE(StringValidator::validateEmail(QString(1'000'000, QLatin1Char('a'))));
    EXPECT_FALSE(StringValidator::validateEmail(QString(500'000, QLatin1Char('.')) + QStringLiteral("@a.co")));
}

TEST(UtilsSecretMaskTest, MaskSecret)
{
    // 159 + 4 = 163 characters, and below 60 + 4 = 64: long secrets with a recognisable end.
    const QString token163 = QString(159, QLatin1Char('k')) + QStringLiteral("Wxyz");
    const QString apnsHex = QString(60, QLatin1Char('0')) + QStringLiteral("9fa3");
    // One asterisk stands for each hidden character and the last four stay readable, provided the
    // text is longer than four. Characters are counted, not UTF-16 units: five emoji take ten
    // units but give one asterisk and four emoji.
    const struct {
        QString secret;
        QString expected;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("a"), QStringLiteral("*")},
        {QStringLiteral("abcd"), QStringLiteral("****")}, // never shown whole
        {QStringLiteral("abcde"), QStringLiteral("*bcde")},
        {token163, QString(159, QLatin1Char('*')) + QStringLiteral("Wxyz")},
        {apnsHex, QString(60, QLatin1Char('*')) + QStringLiteral("9fa3")},
        {QString::fromUtf8("секрет-ключ"), QString::fromUtf8("*******ключ")},
        {QString::fromUtf8("\U0001F600\U0001F601\U0001F602\U0001F603\U0001F604"),
         QString::fromUtf8("*\U0001F601\U0001F602\U0001F603\U0001F604")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.secret.toStdString());
        EXPECT_EQ(maskSecret(c.secret), c.expected);
    }
}

TEST(UtilsSecretMaskTest, MaskAuthorizationHeader)
{
    // A short first word followed by a blank is kept as the scheme and the rest is masked like any
    // secret; two blanks stay two blanks. Without a blank, or with a first word too long for a
    // scheme, the whole text counts as secret, so a token is not shown by mistake.
    const TextCase cases[] = {
        {"Bearer eyJhbGciOiJIUzI1NiJ9.e30.sig", "Bearer ************************.sig"},
        {"Basic dXNlcjpwYXNz", "Basic ********YXNz"},
        {"Bearer abc", "Bearer ***"},
        {"Bearer  abcdef", "Bearer  **cdef"},
        {"rawtokenwithoutscheme", "*****************heme"},
        {"averyveryverylongfirstword secret", "*****************************cret"},
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(maskAuthorizationHeader(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected));
    }
}

} // namespace
} // namespace orlix
