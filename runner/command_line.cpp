#include "runner/command_line.h"

#include <QCommandLineParser>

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
        QStringLiteral("VPN engine host: process (the sing-box binary, default) or simulated "
                       "(a stand-in for demos without a real tunnel)."),
        QStringLiteral("host"), QStringLiteral("process"));
    parser.addOption(engine);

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
        line.message = QStringLiteral("unknown engine host '%1' (use process or simulated)").arg(parser.value(engine));
        return line;
    }
    line.run = true;
    line.smokeTest = parser.isSet(smokeTest);
    line.engine = *engineKind;
    return line;
}

} // namespace orlix::runner
