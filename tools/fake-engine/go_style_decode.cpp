/*
 * Decodes configuration text into a QJsonObject while keeping what an ordinary JSON reader loses:
 * repeated keys, which are merged as they arrive. The text is first stripped of comments, then run
 * through nlohmann's event parser, whose events Builder assembles on a stack with one frame per
 * open object or array. A closed value moves into the frame below it, and the last one closed
 * becomes the result. A callback that returns false ends the parse, and the caller then gets an
 * error text instead of a document.
 */
#include "go_style_decode.h"

#include <QJsonArray>

#include <nlohmann/json.hpp>

#include <string>
#include <variant>
#include <vector>

namespace orlix::fake_engine {
namespace {

// Far deeper than any configuration; a bound so that a hostile file cannot
// exhaust the stack of the merge below.
constexpr std::size_t kMaxDepth = 128;

// The key the value is stored under: an earlier spelling that folds to the
// same text, else the new one.
QString fieldFor(const QJsonObject &object, const QString &key)
{
    // The first spelling seen stays the stored one: "log" followed by "LOG" leaves a single key,
    // "log", holding both contents.
    if (object.contains(key))
        return key;
    const QString folded = key.toCaseFolded();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key().toCaseFolded() == folded)
            return it.key();
    }
    return key;
}

// With {"level":"info"} stored under "log", a later "LOG" of {"Level":"warn","output":"x"} leaves
// {"level":"warn","output":"x"}. Arrays, plain values and null replace what was there. The
// recursion goes no deeper than the nesting that Builder lets through.
void decodeInto(QJsonObject &object, const QString &key, const QJsonValue &value)
{
    const QString field = fieldFor(object, key);
    const QJsonValue earlier = object.value(field);
    if (earlier.isObject() && value.isObject()) {
        QJsonObject merged = earlier.toObject();
        const QJsonObject later = value.toObject();
        for (auto it = later.begin(); it != later.end(); ++it)
            decodeInto(merged, it.key(), it.value());
        // The merge worked on a copy, so it has to be written back.
        object.insert(field, merged);
        return;
    }
    object.insert(field, value);
}

class Builder : public nlohmann::json_sax<nlohmann::json> {
public:
    bool null() override { return add(QJsonValue()); }
    bool boolean(bool value) override { return add(value); }
    // Numbers are held as doubles, so integers beyond 2^53 are rounded: 9007199254740993 becomes
    // 9007199254740992.
    bool number_integer(number_integer_t value) override { return add(static_cast<double>(value)); }
    bool number_unsigned(number_unsigned_t value) override { return add(static_cast<double>(value)); }
    bool number_float(number_float_t value, const string_t &) override { return add(value); }
    bool string(string_t &value) override { return add(QString::fromStdString(value)); }
    // JSON text has no binary values; the base class merely demands the method.
    bool binary(binary_t &) override { return false; }
    bool start_object(std::size_t) override { return open(Frame{ObjectFrame{}}); }
    bool key(string_t &value) override
    {
        // The key waits in its own frame while the value is built, so a nested object or array
        // cannot overwrite it.
        std::get<ObjectFrame>(frames_.back().value).pendingKey = QString::fromStdString(value);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Frame{QJsonArray()}); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &failure) override
    {
        error_ = QString::fromUtf8(failure.what());
        return false;
    }

    std::optional<QJsonObject> result() const { return result_; }
    QString error() const { return error_.isEmpty() ? QStringLiteral("not a JSON object") : error_; }

private:
    struct ObjectFrame {
        QJsonObject object;
        QString pendingKey;
    };
    struct Frame {
        std::variant<ObjectFrame, QJsonArray> value;
    };

    bool open(Frame frame)
    {
        // 128 levels may be open at once and the 129th is refused. The parser does not call
        // parse_error when a callback returns false, so the message has to be set here.
        if (frames_.size() >= kMaxDepth) {
            error_ = QStringLiteral("nested deeper than %1 levels").arg(kMaxDepth);
            return false;
        }
        frames_.push_back(std::move(frame));
        return true;
    }

    bool close()
    {
        // The frame leaves the stack before its value is added; otherwise the value would be added
        // to itself instead of to its parent.
        Frame done = std::move(frames_.back());
        frames_.pop_back();
        const QJsonValue value = std::holds_alternative<ObjectFrame>(done.value)
                                     ? QJsonValue(std::get<ObjectFrame>(done.value).object)
                                     : QJsonValue(std::get<QJsonArray>(done.value));
        // The outermost value has closed. An array here ends the parse with the "not a JSON
        // object" message.
        if (frames_.empty()) {
            if (value.isObject())
                result_ = value.toObject();
            return value.isObject();
        }
        return add(value);
    }

    bool add(const QJsonValue &value)
    {
        if (frames_.empty())
            return false; // a top level that is no object
        auto &top = frames_.back().value;
        if (auto *object = std::get_if<ObjectFrame>(&top))
            decodeInto(object->object, object->pendingKey, value);
        else
            std::get<QJsonArray>(top).append(value);
        return true;
    }

    std::vector<Frame> frames_;
    std::optional<QJsonObject> result_;
    QString error_;
};

// The engine's comment filter, written again here from its description
// rather than shared with the host, so that a fault in one shows against the
// other. Quotes (double and single) keep their content; a backslash outside
// them keeps the byte after it; a comment keeps its line breaks.
QByteArray withoutComments(const QByteArray &text)
{
    // Keeping line breaks keeps the line numbers in the parser's messages true to the file. The
    // checks below run in a fixed order: comments first, then a pending escape, then quotes, so
    // "a//b # c" in quotes survives whole.
    QByteArray out;
    char quote = 0;
    bool escaped = false;
    bool lineComment = false;
    bool blockComment = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (lineComment) {
            if (c == '\n') {
                lineComment = false;
                out += c;
            }
            continue;
        }
        if (blockComment) {
            if (c == '*' && i + 1 < text.size() && text.at(i + 1) == '/') {
                blockComment = false;
                // Skips the closing slash, which would otherwise be read as the start of something
                // new.
                ++i;
            } else if (c == '\n') {
                out += c;
            }
            continue;
        }
        if (escaped) {
            // The backslash was held back until now, and both bytes go out together. This also
            // stops an escaped quote from ending the quoted text.
            out += '\\';
            out += c;
            escaped = false;
            continue;
        }
        if (quote) {
            if (c == '\\')
                escaped = true;
            else
                out += c;
            // Only the kind of quote that opened the text closes it, so an apostrophe inside
            // double quotes is plain content.
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            out += c;
        } else if (c == '\\') {
            escaped = true;
        } else if (c == '#') {
            lineComment = true;
        } else if (c == '/' && i + 1 < text.size() && text.at(i + 1) == '/') {
            lineComment = true;
            ++i;
        } else if (c == '/' && i + 1 < text.size() && text.at(i + 1) == '*') {
            blockComment = true;
            ++i;
        } else if (c == '/' && i + 1 < text.size()) {
            // A lone slash passes the byte after it on unread.
            out += c;
            out += text.at(++i);
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

std::optional<QJsonObject> decodeLikeTheEngine(const QByteArray &raw, QString *error)
{
    const QByteArray text = withoutComments(raw);
    Builder builder;
    const bool parsed = nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
    // A result alone is not enough: with "{} x" the object has already closed and been stored when
    // the parser rejects the trailing text.
    if (!parsed || !builder.result()) {
        *error = builder.error();
        return std::nullopt;
    }
    return builder.result();
}

} // namespace orlix::fake_engine
