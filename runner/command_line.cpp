/*
 * Turns the program's arguments into a CommandLine without needing an application object. read()
 * first drops Qt's options, which the parser would reject as unknown, then checks the rest in a
 * fixed order: parse errors, help, version, stray arguments, engine name, backend address. The
 * first check that applies returns early with `run` still false and a message; exit code 2 marks a
 * mistake, 0 goes with help and version. One option list feeds both the parser and helpText(), so
 * an option added there is accepted and shown together.
 */
#include "runner/command_line.h"

#include <QCommandLineParser>
#include <QHostAddress>
#include <QUrl>

#include <array>
#include <utility>

namespace orlix::runner {

namespace {

// The options QGuiApplication takes out of the command line itself; with a
// value or without one.
struct QtOption {
    const char *name;
    // Must match how Qt reads the option: wrongly true swallows the argument after it, wrongly
    // false leaves the value behind as an "unexpected argument".
    bool hasValue;
};
constexpr std::array kQtOptions = {
    QtOption{"platform", true},      QtOption{"platformpluginpath", true},
    QtOption{"platformtheme", true}, QtOption{"plugin", true},
    QtOption{"qmljsdebugger", true}, QtOption{"qwindowgeometry", true},
    QtOption{"qwindowicon", true},   QtOption{"qwindowtitle", true},
    QtOption{"display", true},       QtOption{"geometry", true},
    QtOption{"title", true},         QtOption{"name", true},
    QtOption{"style", true},         QtOption{"stylesheet", true},
    QtOption{"session", true},       QtOption{"reverse", false},
    QtOption{"nograb", false},       QtOption{"dograb", false},
    QtOption{"sync", false},         QtOption{"widgetcount", false},
};

// The arguments without Qt's own options and their values.
QStringList withoutQtOptions(const QStringList &arguments)
{
    // For example "orlixvpn -platform xcb --smoke-test" keeps "orlixvpn" and "--smoke-test": the
    // match at index 1 moves the index on to 2, and the loop's own step goes past "xcb".
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        bool taken = false;
        // The program name at index 0 is kept whatever it looks like, since the parser skips its
        // first argument as the program name.
        if (i > 0 && argument.startsWith(QLatin1Char('-'))) {
            QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
            // With "-platform=xcb" the value is in the same argument, so the next one must stay.
            // This is read before the name is cut at the "=".
            const bool inlineValue = name.contains(QLatin1Char('='));
            name = name.section(QLatin1Char('='), 0, 0);
            for (const QtOption &option : kQtOptions) {
                if (name != QLatin1String(option.name))
                    continue;
                taken = true;
                // When the option comes last with its value left out, the index just passes the
                // end and the loop stops.
                if (option.hasValue && !inlineValue)
                    ++i;
                break;
            }
        }
        if (!taken)
            kept << argument;
    }
    return kept;
}

// A backend given on the command line must be on this machine: the flag is
// for demos and tests against the local development backend, and must not
// become a way to send a user's password elsewhere.
bool isLocalApiBase(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    // Comparing with the text QUrl writes back refuses a spelling it had to normalise: a scheme
    // typed as "HTTP" comes back in lower case and does not match.
    if (!url.isValid() || url.toString() != text || (url.scheme() != u"http" && url.scheme() != u"https"))
        return false;
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return false;
    const QString host = url.host();
    // No name is looked up: a host that is neither "localhost" nor a literal address makes a null
    // QHostAddress, which is not loopback.
    return host == u"localhost" || QHostAddress(host).isLoopback();
}

// Qt's own options, listed by "--help-all" as Qt programs do; one line each.
constexpr std::array kQtOptionHelp = {
    std::pair{"-platform <name>", "The platform plugin: xcb, wayland or offscreen."},
    std::pair{"-platformtheme <name>", "The platform theme plugin."},
    std::pair{"-display <name>", "The X server to use (xcb only)."},
    std::pair{"-qwindowtitle <title>", "The title of the first window."},
    std::pair{"-qwindowicon <file>", "The icon of the application's windows."},
    std::pair{"-reverse", "Lay the interface out from right to left."},
};

// The first column of a help line, wide enough for the longest option.
QString helpLine(const QString &option, const QString &description)
{
    // The negative width pads on the right to 24 characters. "-platformtheme <name>" has 21, so
    // three spaces follow it; an option over 24 is not cut but pushes its description out of line.
    return QStringLiteral("  %1 %2\n").arg(option, -24).arg(description);
}

QString versionText()
{
    // Both macros must be string literals set at build time, as QStringLiteral takes no variable.
    return QStringLiteral("orlixvpn %1 (build %2)\n")
        .arg(QStringLiteral(ORLIX_APP_VERSION), QStringLiteral(ORLIX_BUILD_NUMBER));
}

// The parser's own help names the program "<executable_name>" until an
// application object exists, and wraps long descriptions; this one is read
// before that object and keeps each option on its own line.
QString helpText(const QList<QCommandLineOption> &options, bool withQtOptions)
{
    QString text = QStringLiteral("Usage: orlixvpn [options]\n"
                                  "OrlixVPN desktop VPN client.\n\n"
                                  "Options:\n");
    for (const QCommandLineOption &option : options) {
        QStringList names;
        for (const QString &name : option.names())
            names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        QString synopsis = names.join(QStringLiteral(", "));
        if (!option.valueName().isEmpty())
            synopsis += QStringLiteral(" <%1>").arg(option.valueName());
        text += helpLine(synopsis, option.description());
    }
    if (withQtOptions) {
        text += QStringLiteral("\nQt options:\n");
        for (const auto &[option, description] : kQtOptionHelp)
            text += helpLine(QString::fromLatin1(option), QString::fromLatin1(description));
    }
    return text;
}

} // namespace

CommandLine CommandLine::read(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption helpAll(QStringLiteral("help-all"),
                                     QStringLiteral("Show this help with Qt's own options and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and the build and exit."));
    // The default value makes parser.value(engine) answer "service" when the flag is absent, so
    // the engine check below needs no case for it.
    const QCommandLineOption engine(QStringLiteral("engine"),
                                    QStringLiteral("VPN engine: service (default), process or simulated."),
                                    QStringLiteral("host"), QStringLiteral("service"));
    const QCommandLineOption apiBase(QStringLiteral("api-base"),
                                     QStringLiteral("Use this backend on this machine for this run."),
                                     QStringLiteral("address"));
    const QCommandLineOption smokeTest(QStringLiteral("smoke-test"),
                                       QStringLiteral("Check the installation, print JSON and exit."));
    const QList<QCommandLineOption> options{help, helpAll, version, engine, apiBase, smokeTest};
    parser.addOptions(options);

    CommandLine line;
    // parse() only reports errors, whereas process() would print and exit by itself and needs the
    // application object.
    if (!parser.parse(withoutQtOptions(arguments))) {
        line.exitCode = 2;
        line.message = parser.errorText();
        return line;
    }
    // Help comes before the value checks, so "--help --engine nonsense" still prints the help; an
    // unknown flag beside it has already failed in parse().
    if (parser.isSet(help) || parser.isSet(helpAll)) {
        line.message = helpText(options, parser.isSet(helpAll));
        return line;
    }
    if (parser.isSet(version)) {
        line.message = versionText();
        return line;
    }
    if (!parser.positionalArguments().isEmpty()) {
        line.exitCode = 2;
        line.message = QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().constFirst());
        return line;
    }
    const auto engineKind = engineHostKindFromName(parser.value(engine));
    if (!engineKind) {
        line.exitCode = 2;
        line.message =
            QStringLiteral("unknown engine host '%1' (use service, process or simulated)").arg(parser.value(engine));
        return line;
    }
    // Tested with isSet() rather than by the value, so that an empty "--api-base=" is refused
    // instead of passing for no flag at all.
    if (parser.isSet(apiBase) && !isLocalApiBase(parser.value(apiBase))) {
        line.exitCode = 2;
        line.message = QStringLiteral("--api-base must be an http or https address on this machine, not '%1'")
                           .arg(parser.value(apiBase));
        return line;
    }
    // Reached only when every check has passed. An empty apiBase from here on means that the flag
    // was not given.
    line.run = true;
    line.apiBase = parser.value(apiBase);
    line.smokeTest = parser.isSet(smokeTest);
    line.engine = *engineKind;
    return line;
}

} // namespace orlix::runner
