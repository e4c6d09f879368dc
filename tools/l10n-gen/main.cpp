// orlix-l10n-gen: turns the interface-text data file into C++.
//
//   orlix-l10n-gen <texts.json> <output folder>
//
// Writes app_localizations.h (the key enumeration, the table interface and one
// class per language), app_localizations.cpp (the texts) and
// app_text_properties.h (every key as a QML property). A data file with any
// fault stops the build with the key and the language named: a table that
// compiles is a complete table.
//
// Texts may hold placeholders in braces: an argument of the key ("{serverName}")
// or a build setting named in "buildSettings" ("{productSite}"). "{{" and "}}"
// stand for literal braces.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// Marks a fault in the data file, as opposed to a failed read or write. main reports it under the
// input file's path, and catches it ahead of std::exception, which would otherwise take it too.
struct DataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One piece of a parsed text. parseTemplate makes these and expression turns each into one operand
// of a C++ sum.
struct Segment {
    enum class Kind { literal, argument, setting };
    Kind kind;
    // Literal text has its doubled braces already reduced to single ones. For a setting this is
    // the C++ identifier the placeholder maps to, not the placeholder itself.
    std::string value; // UTF-8 text, argument name or setting identifier
};

// One entry of "keys" after checking. The C++ name differs from the data name just for reserved
// words: "and" gets the member "and_".
struct Key {
    std::string name;   // as in the data file and in QML
    std::string member; // C++ name
    // Holds no name for a plain text and one for a message; readModel refuses more.
    std::vector<std::string> args;
    // Once readModel is done there is an entry for each language of the model, which is why the
    // generators can use at() without a check.
    std::map<std::string, std::vector<Segment>> texts; // per language, fallback applied
};

// The checked content of the data file. The vectors keep the file's order, and the order of keys
// matters: it numbers the TextKey enumerators and thereby the entries of the generated arrays.
struct Model {
    std::vector<std::string> languages;
    std::string fallback;
    // Used for lookup while texts are parsed; a setting that no text mentions leaves no trace in
    // the output.
    std::map<std::string, std::string> settings; // placeholder -> identifier in orlix::build
    std::vector<Key> keys;
};

// C++ keywords, alternative tokens and the words Qt may define as macros: a key
// spelled like one gets a trailing underscore in C++ (QML keeps the key).
const std::set<std::string> cppReserved = {
    "alignas",  "alignof",  "and",           "and_eq",       "asm",       "auto",
    "bitand",   "bitor",    "bool",          "break",        "case",      "catch",
    "char",     "char8_t",  "char16_t",      "char32_t",     "class",     "compl",
    "concept",  "const",    "consteval",     "constexpr",    "constinit", "const_cast",
    "continue", "co_await", "co_return",     "co_yield",     "decltype",  "default",
    "delete",   "do",       "double",        "dynamic_cast", "else",      "emit",
    "enum",     "explicit", "export",        "extern",       "false",     "float",
    "for",      "foreach",  "forever",       "friend",       "goto",      "if",
    "inline",   "int",      "long",          "mutable",      "namespace", "new",
    "noexcept", "not",      "not_eq",        "nullptr",      "operator",  "or",
    "or_eq",    "private",  "protected",     "public",       "register",  "reinterpret_cast",
    "requires", "return",   "short",         "signals",      "signed",    "sizeof",
    "slots",    "static",   "static_assert", "static_cast",  "struct",    "switch",
    "template", "this",     "thread_local",  "throw",        "true",      "try",
    "typedef",  "typeid",   "typename",      "union",        "unsigned",  "using",
    "virtual",  "void",     "volatile",      "wchar_t",      "while",     "xor",
    "xor_eq"};

// Names the generated and hand-written classes already use, and QObject's own:
// a key with one of these names would hide or break them.
const std::set<std::string> memberNamesTaken = {"localeName",
                                                "text",
                                                "keyName",
                                                "keyFromName",
                                                "isMessage",
                                                "of",
                                                "forLanguage",
                                                "supportedLanguages",
                                                "table",
                                                "setLanguage",
                                                "languageChanged",
                                                "exposeTo",
                                                "create",
                                                "blockSignals",
                                                "bindingStorage",
                                                "children",
                                                "childEvent",
                                                "connect",
                                                "connectNotify",
                                                "customEvent",
                                                "deleteLater",
                                                "destroyed",
                                                "disconnect",
                                                "disconnectNotify",
                                                "dumpObjectInfo",
                                                "dumpObjectTree",
                                                "dynamicPropertyNames",
                                                "event",
                                                "eventFilter",
                                                "findChild",
                                                "findChildren",
                                                "inherits",
                                                "installEventFilter",
                                                "isQuickItemType",
                                                "isSignalConnected",
                                                "isWidgetType",
                                                "isWindowType",
                                                "killTimer",
                                                "metaObject",
                                                "moveToThread",
                                                "objectName",
                                                "objectNameChanged",
                                                "parent",
                                                "property",
                                                "qt_metacall",
                                                "qt_metacast",
                                                "receivers",
                                                "removeEventFilter",
                                                "sender",
                                                "senderSignalIndex",
                                                "setObjectName",
                                                "setParent",
                                                "setProperty",
                                                "signalsBlocked",
                                                "startTimer",
                                                "staticMetaObject",
                                                "thread",
                                                "timerEvent",
                                                "tr"};

// Tests the spelling alone, so a keyword such as "class" passes and callers that care must also
// consult cppReserved. No locale is set in this program, so isalpha and isalnum accept ASCII
// letters and digits.
bool isIdentifier(const std::string &s)
{
    // The empty test must come first because s[0] is read next. The casts matter as well: passing
    // a negative char to the <cctype> functions is undefined behaviour.
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_'))
        return false;
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Accepts "de" but not "DE", "deu" or "de-AT". className relies on this shape.
bool isLanguageCode(const std::string &s)
{
    return s.size() == 2 && std::all_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Gives "AppLocalizationsDe" for "de". The code must have passed isLanguageCode: the first
// character is read without a length check, and the arithmetic holds for a to z alone.
std::string className(const std::string &language)
{
    std::string suffix = language;
    suffix[0] = static_cast<char>(suffix[0] - 'a' + 'A');
    return "AppLocalizations" + suffix;
}

// Decodes UTF-8 (already validated by the JSON reader) into code points.
std::vector<char32_t> codePoints(const std::string &utf8)
{
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // The lead byte tells how many continuation bytes follow, and the mask below strips its
        // length bits. For C3 A9, 0xC3 gives extra = 1 and cp = 0x03; the loop then makes (0x03 <<
        // 6) | 0x29 = 0xE9.
        int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        // The last continuation byte sits at i + extra, so that index has to lie inside the string
        // before the loop reads it.
        if (i + extra >= utf8.size() && extra > 0)
            throw DataError("a text ends inside a UTF-8 sequence");
        for (int k = 1; k <= extra; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out.push_back(cp);
        // Steps over the lead byte and its continuation bytes together.
        i += extra + 1;
    }
    return out;
}

// A char16_t literal body: printable ASCII as it is, everything else escaped so
// the generated files are plain ASCII and no byte of a text is lost or altered.
std::string literalBody(const std::string &utf8)
{
    std::string out;
    // The longest escape is a backslash, U and eight digits, 10 characters plus the terminator.
    char buf[16];
    for (char32_t cp : codePoints(utf8)) {
        // Without these escapes a quote would end the generated literal, and a backslash in a text
        // would start an escape sequence. A text with a backslash followed by n therefore keeps
        // both characters instead of becoming a line break.
        if (cp == '"' || cp == '\\') {
            out += '\\';
            out += static_cast<char>(cp);
        } else if (cp == '\n') {
            out += "\\n";
        } else if (cp >= 0x20 && cp < 0x7F) {
            out += static_cast<char>(cp);
        } else if (cp <= 0xFFFF) {
            std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(cp));
            out += buf;
        } else {
            // Above 0xFFFF the eight-digit form is required; in a char16_t literal the compiler
            // turns it into a surrogate pair.
            std::snprintf(buf, sizeof buf, "\\U%08X", static_cast<unsigned>(cp));
            out += buf;
        }
    }
    return out;
}

// Splits a text into segments in a single pass over its bytes. That works on UTF-8 because the
// bytes of a multi-byte character are all 0x80 or higher and cannot be mistaken for a brace. With
// the argument name, "{{{name}}}" gives the literal "{", the argument, and the literal "}". The
// key's args and the model's settings must be filled in beforehand, since placeholders are
// resolved here.
std::vector<Segment> parseTemplate(const std::string &text, const Key &key, const Model &model,
                                   const std::string &where)
{
    // Checked up front on code points, so a tab, carriage return or DEL is refused wherever it
    // stands, even inside a placeholder.
    for (char32_t cp : codePoints(text)) {
        if ((cp < 0x20 && cp != '\n') || cp == 0x7F)
            throw DataError(where + ": a control character other than a line break");
    }
    std::vector<Segment> segments;
    std::string literal;
    // Ends the literal collected so far. Empty ones are dropped, so "{name}" yields exactly one
    // segment, a case expression handles on its own.
    auto flush = [&] {
        if (!literal.empty())
            segments.push_back({Segment::Kind::literal, literal});
        literal.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Doubled braces have to be tested before single ones, or "{{" would be taken for the
        // start of a placeholder. The extra ++i skips the second brace.
        if (c == '{' && i + 1 < text.size() && text[i + 1] == '{') {
            literal += '{';
            ++i;
        } else if (c == '}' && i + 1 < text.size() && text[i + 1] == '}') {
            literal += '}';
            ++i;
        } else if (c == '}') {
            throw DataError(where + ": a lone '}' (write '}}' for a brace)");
        } else if (c == '{') {
            // The first closing brace ends the name. "{}" gives an empty name, which matches
            // neither an argument nor a setting because both must be identifiers, so it is
            // reported as unknown.
            const auto close = text.find('}', i);
            if (close == std::string::npos)
                throw DataError(where + ": an unclosed '{' (write '{{' for a brace)");
            const std::string name = text.substr(i + 1, close - i - 1);
            // The literal before the placeholder must be stored first to keep the segments in
            // reading order.
            flush();
            // readModel refuses an argument named like a setting, so at most one of the two
            // lookups can succeed.
            if (std::find(key.args.begin(), key.args.end(), name) != key.args.end())
                segments.push_back({Segment::Kind::argument, name});
            else if (auto it = model.settings.find(name); it != model.settings.end())
                segments.push_back({Segment::Kind::setting, it->second});
            else
                throw DataError(where + ": unknown placeholder {" + name + "}");
            // Leaves i on the closing brace; the loop's own ++i moves past it.
            i = close;
        } else {
            literal += c;
        }
    }
    // Stores the text after the last placeholder.
    flush();
    // A translation that drops the argument is an error, since the reader would lose information
    // without notice. Using it more than once, or at another place in the sentence than in other
    // languages, is fine.
    for (const auto &arg : key.args) {
        const bool used = std::any_of(segments.begin(), segments.end(), [&](const Segment &p) {
            return p.kind == Segment::Kind::argument && p.value == arg;
        });
        if (!used)
            throw DataError(where + ": the argument {" + arg + "} is missing");
    }
    return segments;
}

// Reads an array of distinct strings in file order. An empty array is accepted here; callers for
// which that is wrong test it themselves. `where` names the field in the error message.
std::vector<std::string> stringArray(const Json &value, const std::string &where)
{
    if (!value.is_array())
        throw DataError(where + " must be an array of texts");
    std::vector<std::string> out;
    for (const auto &item : value) {
        if (!item.is_string())
            throw DataError(where + " must be an array of texts");
        const auto s = item.get<std::string>();
        if (std::find(out.begin(), out.end(), s) != out.end())
            throw DataError(where + " names \"" + s + "\" twice");
        out.push_back(s);
    }
    return out;
}

// Checks the document and builds the model, throwing DataError at the first fault. The order of
// the steps counts: languages and build settings are read before the keys because the fields,
// arguments and placeholders of a key are checked against them.
Model readModel(const Json &doc)
{
    Model model;
    if (!doc.is_object())
        throw DataError("the file must hold one JSON object");
    // Unknown fields are errors, so a misspelled optional "buildSettings" is reported instead of
    // being silently ignored.
    for (const auto &[name, value] : doc.items()) {
        (void)value;
        if (name != "languages" && name != "fallbackLanguage" && name != "buildSettings" && name != "keys")
            throw DataError("unknown top-level field \"" + name + "\"");
    }
    if (!doc.contains("languages") || !doc.contains("fallbackLanguage") || !doc.contains("keys"))
        throw DataError("\"languages\", \"fallbackLanguage\" and \"keys\" are required");

    // This order carries through to the language classes in the header and the tables in the
    // source.
    model.languages = stringArray(doc["languages"], "\"languages\"");
    if (model.languages.empty())
        throw DataError("\"languages\" is empty");
    for (const auto &language : model.languages) {
        if (!isLanguageCode(language))
            throw DataError("\"" + language + "\" is not a two-letter lower-case language code");
    }
    if (!doc["fallbackLanguage"].is_string())
        throw DataError("\"fallbackLanguage\" must be a text");
    model.fallback = doc["fallbackLanguage"].get<std::string>();
    // Key entries must list the fallback language, and fields are looked up by model.languages, so
    // a fallback outside that list could not be served.
    if (std::find(model.languages.begin(), model.languages.end(), model.fallback) == model.languages.end())
        throw DataError("the fallback language \"" + model.fallback + "\" is not in \"languages\"");

    if (doc.contains("buildSettings")) {
        const auto &settings = doc["buildSettings"];
        if (!settings.is_object())
            throw DataError("\"buildSettings\" must be an object");
        for (const auto &[placeholder, identifier] : settings.items()) {
            // The left name is what texts write in braces, the right one what the generated code
            // refers to. An entry "site": "siteUrl" turns {site} into build::siteUrl. Whether such
            // a constant exists shows when the generated source is compiled.
            if (!isIdentifier(placeholder) || !identifier.is_string() || !isIdentifier(identifier.get<std::string>()))
                throw DataError("build setting \"" + placeholder + "\" must map a name to a C++ identifier");
            model.settings[placeholder] = identifier.get<std::string>();
        }
    }

    const auto &keys = doc["keys"];
    if (!keys.is_array() || keys.empty())
        throw DataError("\"keys\" must be a non-empty array");
    // Two sets because two different names must be unique: `seen` holds the data names, `members`
    // the C++ names.
    std::set<std::string> seen;
    std::set<std::string> members;
    for (const auto &entry : keys) {
        if (!entry.is_object() || !entry.contains("key") || !entry["key"].is_string())
            throw DataError("every entry of \"keys\" needs a \"key\" text");
        Key key;
        key.name = entry["key"].get<std::string>();
        const std::string where = "key \"" + key.name + "\"";
        // The lower-case start is needed because the key becomes a QML property name, and QML does
        // not accept those with a capital first letter. It also rules out a leading underscore.
        if (!isIdentifier(key.name) || !std::islower(static_cast<unsigned char>(key.name[0])))
            throw DataError(where + ": a key is an identifier starting with a lower-case letter");
        if (!seen.insert(key.name).second)
            throw DataError(where + " appears twice");
        if (memberNamesTaken.contains(key.name))
            throw DataError(where + ": the name is taken by the generated classes or QObject");
        key.member = cppReserved.contains(key.name) ? key.name + "_" : key.name;
        // Distinct keys can still meet in C++: "and" becomes "and_", which collides with a key
        // spelled "and_" in the data file.
        if (!members.insert(key.member).second)
            throw DataError(where + ": its C++ name " + key.member + " clashes with another key");

        // The languages this key must have a text for: the whole list unless the entry narrows it
        // with its own "languages".
        std::vector<std::string> present = model.languages;
        // This pass gathers "args" and "languages" and checks field names, but parses no text. The
        // texts wait for the loop over the languages below, so the order of fields within an entry
        // makes no difference.
        for (const auto &[field, value] : entry.items()) {
            if (field == "key" || field == "context")
                continue;
            if (field == "args") {
                key.args = stringArray(value, where + " \"args\"");
                // The generated text() has a single `argument` to hand on, so a second one could
                // not be supplied through it.
                if (key.args.size() > 1)
                    throw DataError(where + ": a message takes one argument");
                for (const auto &arg : key.args) {
                    // The name becomes a C++ parameter, which rules out reserved words. A name
                    // shared with a build setting would make the placeholder ambiguous.
                    if (!isIdentifier(arg) || cppReserved.contains(arg) || model.settings.contains(arg))
                        throw DataError(where + ": \"" + arg + "\" cannot name an argument");
                }
            } else if (field == "languages") {
                present = stringArray(value, where + " \"languages\"");
                for (const auto &language : present) {
                    if (std::find(model.languages.begin(), model.languages.end(), language) == model.languages.end())
                        throw DataError(where + ": unknown language \"" + language + "\"");
                }
                // The fallback text fills in for languages left out, so it cannot be left out
                // itself. An empty "languages" array ends here too.
                if (std::find(present.begin(), present.end(), model.fallback) == present.end())
                    throw DataError(where + ": every key needs a " + model.fallback + " text");
            } else if (std::find(model.languages.begin(), model.languages.end(), field) == model.languages.end()) {
                throw DataError(where + ": unknown field \"" + field + "\"");
            }
        }
        // The context is checked for its type and then dropped; it does not reach the generated
        // files.
        if (entry.contains("context") && !entry["context"].is_string())
            throw DataError(where + ": \"context\" must be a text");

        for (const auto &language : model.languages) {
            const bool wanted = std::find(present.begin(), present.end(), language) != present.end();
            if (!wanted) {
                // A text for a language the entry does not list would otherwise be replaced by the
                // fallback without a word.
                if (entry.contains(language))
                    throw DataError(where + " has a " + language + " text but does not list " + language +
                                    " in its \"languages\"");
                continue;
            }
            if (!entry.contains(language))
                throw DataError(where + " has no " + language + " text");
            const auto &cell = entry[language];
            if (!cell.is_string() || cell.get<std::string>().empty())
                throw DataError(where + ": the " + language + " text must be a non-empty text");
            // Parsing happens per language with the key's args complete, so placeholders and
            // missing arguments are checked in each text. The language goes into the error prefix.
            key.texts[language] = parseTemplate(cell.get<std::string>(), key, model, where + " (" + language + ")");
        }
        // A language without a text of its own shows the fallback's.
        for (const auto &language : model.languages) {
            // Copies the parsed segments. With the languages de and ru, the fallback de and an
            // entry listing just de, ru gets the segments of de. at() cannot fail here, because
            // the checks above made sure the fallback has a text.
            if (!key.texts.contains(language))
                key.texts[language] = key.texts.at(model.fallback);
        }
        model.keys.push_back(std::move(key));
    }
    return model;
}

// Parameters for the declaration, the overrides and the definitions of a key. They share this one
// function because an override whose signature differed would not compile. A key without arguments
// gives an empty string, a message something like "const QString &serverName".
std::string parameterList(const Key &key)
{
    std::string out;
    for (const auto &arg : key.args) {
        if (!out.empty())
            out += ", ";
        out += "const QString &" + arg;
    }
    return out;
}

// The bare names from parameterList, for the calls that pass the arguments on to the table.
std::string argumentList(const Key &key)
{
    std::string out;
    for (const auto &arg : key.args) {
        if (!out.empty())
            out += ", ";
        out += arg;
    }
    return out;
}

// Builds the C++ expression a table method returns, with one operand per segment joined by +. The
// literal "Hi " followed by the argument name becomes QStringLiteral(u"Hi ") + name, with a line
// break before the plus sign.
std::string expression(const std::vector<Segment> &segments)
{
    std::vector<std::string> parts;
    for (const auto &segment : segments) {
        switch (segment.kind) {
        case Segment::Kind::literal:
            // The u prefix makes the literal char16_t, the form literalBody escapes for.
            parts.push_back("QStringLiteral(u\"" + literalBody(segment.value) + "\")");
            break;
        case Segment::Kind::argument:
            parts.push_back(segment.value);
            break;
        case Segment::Kind::setting:
            parts.push_back("QString::fromUtf8(build::" + segment.value + ")");
            break;
        }
    }
    // Guards the element access below. parseTemplate returns at least one segment for a non-empty
    // text, and readModel refuses empty ones.
    if (parts.empty())
        return "QString()";
    // parts has one entry per segment, so the single part here is the front segment. A text such
    // as "{name}" returns a copy of its argument.
    if (parts.size() == 1 && segments.front().kind == Segment::Kind::argument)
        return "QString(" + parts.front() + ")";
    std::string out;
    // The separator goes before each part but the first, so the sum neither starts nor ends with a
    // plus sign.
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i ? "\n        + " : "") + parts[i];
    return out;
}

// Looks at the parsed texts instead of model.settings, so settings that are declared but appear in
// no text do not bring in the build configuration header.
bool usesSettings(const Model &model)
{
    for (const auto &key : model.keys) {
        for (const auto &[language, segments] : key.texts) {
            (void)language;
            for (const auto &segment : segments) {
                if (segment.kind == Segment::Kind::setting)
                    return true;
            }
        }
    }
    return false;
}

// `source` is the bare file name from main, which keeps the output the same whichever folder the
// data file is read from.
std::string header(const std::string &source)
{
    return "// Generated by orlix-l10n-gen from " + source + "; edit that file, not this one.\n";
}

// Assembles the header from raw strings for the fixed parts and loops for what depends on the
// model. Take care when editing the fixed parts: a closing parenthesis directly followed by a
// double quote ends the raw string.
std::string interfaceHeader(const Model &model, const std::string &source)
{
    std::ostringstream out;
    out << header(source) << R"(#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <string_view>

class QObject;

namespace orlix {

// Every interface text, in the order of the data file. In C++ a key spelled
// like a keyword takes a trailing underscore (`and_`); QML keeps the key.
enum class TextKey {
)";
    // The enumerators get the values 0, 1, 2 and so on in model order. tablesSource writes its
    // arrays in the same order and indexes them with these values, so the two loops must not
    // diverge.
    for (const auto &key : model.keys)
        out << "    " << key.member << ",\n";
    out << "};\n\ninline constexpr int textKeyCount = " << model.keys.size() << ";\n";
    out << R"(
// One table of interface texts. Each language has one implementation; a table
// holds nothing but its language code and never changes, so one can be made
// wherever it is needed.
class AppLocalizations {
public:
    virtual ~AppLocalizations() = default;
    AppLocalizations(const AppLocalizations &) = delete;
    AppLocalizations &operator=(const AppLocalizations &) = delete;

    // The table's canonical language code: )";
    // Completes the comment begun in the raw string above with the codes, as in "de", "ru".
    for (std::size_t i = 0; i < model.languages.size(); ++i)
        out << (i ? ", " : "") << '"' << model.languages[i] << '"';
    out << R"(.
    const QString &localeName() const { return localeName_; }

)";
    // Pure virtual, so a language class that lacks one of the texts cannot be instantiated.
    for (const auto &key : model.keys)
        out << "    virtual QString " << key.member << "(" << parameterList(key) << ") const = 0;\n";
    out << R"(
    // Any text by key. A message takes `argument` as its argument; a plain text
    // ignores it.
    QString text(TextKey key, const QString &argument = {}) const;

    static std::string_view keyName(TextKey key);
    static std::optional<TextKey> keyFromName(std::string_view name);
    static bool isMessage(TextKey key);

    // The lookups (app/l10n/app_localizations_lookup.cpp).
    // The table in force where `context` lives: that of the nearest
    // LocalizedTexts among the object and its parents, else of the one its QML
    // context exposes as "texts"; none without either.
    static const AppLocalizations *of(const QObject *context);
    // The table of a language code or locale name ("de", "RU", "de_AT", "de-AT");
    // none for a language without a table.
    static const AppLocalizations *forLanguage(QStringView code);
    // The languages with a table, in the order the application offers them.
    static const QStringList &supportedLanguages();

protected:
    explicit AppLocalizations(QString localeName) : localeName_(std::move(localeName)) {}

private:
    QString localeName_;
};
)";
    // A class per language, each passing its code to the protected base constructor and overriding
    // the full set of texts.
    for (const auto &language : model.languages) {
        const auto name = className(language);
        out << "\nclass " << name << " final : public AppLocalizations {\npublic:\n    " << name
            << "() : AppLocalizations(QStringLiteral(\"" << language << "\")) {}\n\n";
        for (const auto &key : model.keys)
            out << "    QString " << key.member << "(" << parameterList(key) << ") const override;\n";
        out << "};\n";
    }
    out << "\n} // namespace orlix\n";
    return out.str();
}

// Writes the definitions that go with interfaceHeader: the name and message arrays, the functions
// that read them, the switch behind text(), and the texts of each language. The lookups declared
// in the header are not defined here.
std::string tablesSource(const Model &model, const std::string &source)
{
    std::ostringstream out;
    out << header(source) << "#include \"app/l10n/app_localizations.h\"\n";
    if (usesSettings(model))
        out << "#include \"shared/config/build_config.h\"\n";
    out << R"(
#include <array>

namespace orlix {

namespace {

constexpr std::array<std::string_view, textKeyCount> keyNames = {
)";
    // Data names, not C++ names: keyName(TextKey::and_) yields "and", and keyFromName finds it
    // under that spelling. Names have passed isIdentifier, so they need no escaping.
    for (const auto &key : model.keys)
        out << "    \"" << key.name << "\",\n";
    out << "};\n\nconstexpr std::array<bool, textKeyCount> messageKeys = {\n";
    // Parallel to keyNames: entry i tells whether the key with value i takes an argument.
    for (const auto &key : model.keys)
        out << "    " << (key.args.empty() ? "false" : "true") << ",\n";
    out << R"(};

} // namespace

std::string_view AppLocalizations::keyName(TextKey key)
{
    const auto index = static_cast<std::size_t>(key);
    return index < keyNames.size() ? keyNames[index] : std::string_view();
}

std::optional<TextKey> AppLocalizations::keyFromName(std::string_view name)
{
    for (std::size_t i = 0; i < keyNames.size(); ++i) {
        if (keyNames[i] == name)
            return static_cast<TextKey>(i);
    }
    return std::nullopt;
}

bool AppLocalizations::isMessage(TextKey key)
{
    const auto index = static_cast<std::size_t>(key);
    return index < messageKeys.size() && messageKeys[index];
}

QString AppLocalizations::text(TextKey key, const QString &argument) const
{
)";
    // If the data file holds no message, no case of the switch reads `argument`, and the cast to
    // void keeps the compiler from warning about an unused parameter.
    bool anyMessage = std::any_of(model.keys.begin(), model.keys.end(), [](const Key &k) { return !k.args.empty(); });
    if (!anyMessage)
        out << "    (void)argument;\n";
    out << "    switch (key) {\n";
    // One case per enumerator and no default. The return after the switch covers a TextKey value
    // cast from a number outside the enumeration, and yields an empty string.
    for (const auto &key : model.keys) {
        out << "    case TextKey::" << key.member << ":\n        return " << key.member << "("
            << (key.args.empty() ? "" : "argument") << ");\n";
    }
    out << "    }\n    return {};\n}\n";
    for (const auto &language : model.languages) {
        const auto name = className(language);
        out << "\n// " << name << "\n";
        // The texts are complete for each language, with fallback copies in place, so a language
        // showing the fallback text gets a definition of its own with the same expression.
        for (const auto &key : model.keys) {
            out << "\nQString " << name << "::" << key.member << "(" << parameterList(key) << ") const\n{\n"
                << "    return " << expression(key.texts.at(language)) << ";\n}\n";
        }
    }
    out << "\n} // namespace orlix\n";
    return out.str();
}

// Builds the QObject through which QML reads the texts. Plain texts become properties; messages
// need an argument, which a property read cannot pass, so they become invokable methods.
std::string propertiesHeader(const Model &model, const std::string &source)
{
    std::ostringstream out;
    out << header(source) << R"(#pragma once

#include "app/l10n/app_localizations.h"

#include <QObject>

namespace orlix {

// Every text of the table in force as a QML property. They all share one
// change signal: a language change refreshes every binding at once.
class AppTextProperties : public QObject {
    Q_OBJECT
)";
    for (const auto &key : model.keys) {
        // The property carries the data name and READ names the C++ member, which differ for
        // reserved words.
        if (key.args.empty())
            out << "    Q_PROPERTY(QString " << key.name << " READ " << key.member
                << " NOTIFY languageChanged FINAL)\n";
    }
    out << R"(
public:
    // The table in force.
    virtual const AppLocalizations &table() const = 0;

)";
    for (const auto &key : model.keys) {
        if (key.args.empty()) {
            // The accessor asks table() on each call and keeps no text. After a language change, a
            // binding refreshed by languageChanged therefore reads from the new table, provided
            // the subclass has switched it before emitting the signal.
            out << "    QString " << key.member << "() const { return table()." << key.member << "(); }\n";
        } else {
            out << "    Q_INVOKABLE QString " << key.member << "(" << parameterList(key) << ") const\n"
                << "    {\n        return table()." << key.member << "(" << argumentList(key) << ");\n    }\n";
        }
    }
    out << R"(
Q_SIGNALS:
    void languageChanged();

protected:
    using QObject::QObject;
};

} // namespace orlix
)";
    return out.str();
}

// Writes to a temporary file beside the target and then renames it over the target, so a write
// that fails half way leaves the previous file untouched. A leftover .tmp file is truncated by the
// next run.
void writeFile(const std::filesystem::path &path, const std::string &content)
{
    const auto temporary = path.string() + ".tmp";
    {
        // Binary mode keeps line breaks as a single \n on Windows too, so the output is the same
        // on each platform.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file)
            throw std::runtime_error("cannot write " + temporary);
        file << content;
        // Flushing here brings errors such as a full disk to light before the rename; the
        // destructor would swallow them. The enclosing block then closes the file, which Windows
        // requires before it can be renamed.
        if (!file.flush())
            throw std::runtime_error("cannot write " + temporary);
    }
    std::filesystem::rename(temporary, path);
}

} // namespace

// Returns 0 on success, 1 if reading, checking or writing fails, and 2 for a wrong number of
// arguments. A build can rely on a non-zero code to stop.
int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <texts.json> <output folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path input = argv[1];
    const std::filesystem::path output = argv[2];
    try {
        std::ifstream file(input, std::ios::binary);
        if (!file)
            throw std::runtime_error("cannot read " + input.string());
        Json doc;
        try {
            // Syntax errors are rethrown as DataError so that they are reported with the data
            // file's path like other faults in it.
            doc = Json::parse(file);
        } catch (const Json::exception &e) {
            throw DataError(std::string("not valid JSON: ") + e.what());
        }
        const Model model = readModel(doc);
        const std::string source = input.filename().string();
        // The three contents are complete in memory before the output folder is touched, so a
        // fault in the data file leaves earlier output as it was.
        const auto interface = interfaceHeader(model, source);
        const auto tables = tablesSource(model, source);
        const auto properties = propertiesHeader(model, source);
        // Creates missing parent folders as well and does nothing if the folder is already there.
        std::filesystem::create_directories(output);
        writeFile(output / "app_localizations.h", interface);
        writeFile(output / "app_localizations.cpp", tables);
        writeFile(output / "app_text_properties.h", properties);
    } catch (const DataError &e) {
        // Starts with the input path, so the build log points at the file to correct; the message
        // itself names the key and language where they apply.
        std::fprintf(stderr, "%s: %s\n", input.string().c_str(), e.what());
        return 1;
    } catch (const std::exception &e) {
        // Failures outside the data's content, such as an unreadable input, a failed write or a
        // filesystem error, carry the tool's name instead.
        std::fprintf(stderr, "orlix-l10n-gen: %s\n", e.what());
        return 1;
    }
    return 0;
}
