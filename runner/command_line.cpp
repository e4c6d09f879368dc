#include "runner/command_line.h"

#include <QCommandLineParser>
#include <QHostAddress>
#include <QUrl>

#include <array>

namespace orlix::runner {

namespace {

// The options QGuiApplication takes out of the command line itself; with a
// value or without one.
struct QtOption {
    const char *name;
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
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        bool taken = false;
        if (i > 0 && argument.startsWith(QLatin1Char('-'))) {
            QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
            const bool inlineValue = name.contains(QLatin1Char('='));
            name = name.section(QLatin1Char('='), 0, 0);
            for (const QtOption &option : kQtOptions) {
                if (name != QLatin1String(option.name))
                    continue;
                taken = true;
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
    if (!url.isValid() || url.toString() != text || (url.scheme() != u"http" && url.scheme() != u"https"))
        return false;
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return false;
    const QString host = url.host();
    return host == u"localhost" || QHostAddress(host).isLoopback();
}

} // namespace

CommandLine CommandLine::read(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("OrlixVPN"));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption smokeTest(QStringLiteral("smoke-test"),
                                       QStringLiteral("Show the window, print its size as JSON and quit."));
    parser.addOption(smokeTest);
    const QCommandLineOption engine(
        QStringLiteral("engine"),
        QStringLiteral("VPN engine host: service (the system's engine service, default), process (runs the "
                       "sing-box binary itself, which then needs root or its capabilities) or simulated "
                       "(a stand-in for demos without a real tunnel)."),
        QStringLiteral("host"), QStringLiteral("service"));
    parser.addOption(engine);
    const QCommandLineOption apiBase(
        QStringLiteral("api-base"),
        QStringLiteral("Talk to the backend at this address for this run only: http or https on this machine "
                       "(127.0.0.1, ::1 or localhost), such as the local development backend."),
        QStringLiteral("address"));
    parser.addOption(apiBase);

    CommandLine line;
    if (!parser.parse(withoutQtOptions(arguments))) {
        line.exitCode = 2;
        line.message = parser.errorText();
        return line;
    }
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        line.message = parser.helpText();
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
    if (parser.isSet(apiBase) && !isLocalApiBase(parser.value(apiBase))) {
        line.exitCode = 2;
        line.message = QStringLiteral("--api-base must be an http or https address on this machine, not '%1'")
                           .arg(parser.value(apiBase));
        return line;
    }
    line.run = true;
    line.apiBase = parser.value(apiBase);
    line.smokeTest = parser.isSet(smokeTest);
    line.engine = *engineKind;
    return line;
}

} // namespace orlix::runner
