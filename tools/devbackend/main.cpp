/*
 * Starts the backend: reads and checks the options, creates the state with one demo account,
 * registers the routes and then listens on the loopback address until the event loop ends. Bad
 * arguments end the program before the port is opened, with a message on stderr and an exit code
 * of their own. The state is declared before the server, so the server and the handlers that refer
 * to the state are destroyed first.
 */
#include "backend_state.h"
#include "dev_backend_server.h"
#include "routes.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>

#include <cstdio>

using namespace orlix::devbackend;

namespace {

// Two exit codes let a calling script tell wrong arguments from a port that cannot be opened.
constexpr int kBadUsage = 2;
constexpr int kCannotListen = 1;

void complain(const QString &text)
{
    // Errors go to stderr, apart from the line with the address that goes to stdout.
    std::fprintf(stderr, "orlix-devbackend: %s\n", qPrintable(text));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orlix-devbackend"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Serves the backend REST API on 127.0.0.1 from in-memory data, for tests and the local demo."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port on 127.0.0.1; 0 lets the system choose."),
                                        QStringLiteral("N"), QStringLiteral("18080"));
    const QCommandLineOption userOption(QStringLiteral("user"), QStringLiteral("E-mail of the demo account."),
                                        QStringLiteral("NAME"), QStringLiteral("demo@orlixvpn.invalid"));
    const QCommandLineOption passwordOption(QStringLiteral("password"), QStringLiteral("Password of the demo account."),
                                            QStringLiteral("PW"), QStringLiteral("demo-password"));
    const QCommandLineOption historyOption(QStringLiteral("history-days"),
                                           QStringLiteral("Days of demo connection history (1 to 366)."),
                                           QStringLiteral("N"), QStringLiteral("20"));
    const QCommandLineOption couponsOption(QStringLiteral("coupons"),
                                           QStringLiteral("Partner coupons the demo account starts with (0 to 10)."),
                                           QStringLiteral("N"), QStringLiteral("1"));
    // The limit in the help text and the check further down use the same constant, so they stay in
    // step.
    const QCommandLineOption frenchOption(
        QStringLiteral("french-servers"),
        QStringLiteral("Free servers in France, the crowd that pages the catalogue (0 to %1).").arg(kMostFrenchServers),
        QStringLiteral("N"), QString::number(kDefaultFrenchServers));
    const QCommandLineOption userIpOption(QStringLiteral("user-ip"),
                                          QStringLiteral("The address the demo account is seen from (IPv4 or IPv6)."),
                                          QStringLiteral("ADDRESS"), QStringLiteral("203.0.113.7"));
    parser.addOptions(
        {portOption, userOption, passwordOption, historyOption, couponsOption, frenchOption, userIpOption});
    // These options must be known before parse(), which reports an unknown option as an error.
    // addManifestRoutes() later gets the same parser.
    addManifestOptions(parser);
    // parse() is used and not process(), which would print the error and exit by itself; this way
    // the message and the exit code are the program's own. It also means that help has to be
    // handled by hand.
    if (!parser.parse(QCoreApplication::arguments())) {
        complain(parser.errorText());
        return kBadUsage;
    }
    // showHelp() ends the process. It comes before the value checks, so help is shown even next to
    // a value that is out of range.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (!parser.positionalArguments().isEmpty()) {
        complain(QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first()));
        return kBadUsage;
    }

    bool portOk = false;
    // The unsigned conversion fails for "-1" and for words, while 70000 converts and is caught by
    // the range check.
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        complain(QStringLiteral("--port needs a number from 0 to 65535"));
        return kBadUsage;
    }
    bool daysOk = false;
    const int historyDays = parser.value(historyOption).toInt(&daysOk);
    if (!daysOk || historyDays < 1 || historyDays > 366) {
        complain(QStringLiteral("--history-days needs a number from 1 to 366"));
        return kBadUsage;
    }
    bool couponsOk = false;
    // A failed conversion gives 0, which is also a valid count, so only the flag tells "x" from
    // "0".
    const int coupons = parser.value(couponsOption).toInt(&couponsOk);
    if (!couponsOk || coupons < 0 || coupons > 10) {
        complain(QStringLiteral("--coupons needs a number from 0 to 10"));
        return kBadUsage;
    }
    bool frenchOk = false;
    // As with the coupons, 0 is valid and the flag is what exposes text that is not a number.
    const int frenchServers = parser.value(frenchOption).toInt(&frenchOk);
    if (!frenchOk || frenchServers < 0 || frenchServers > kMostFrenchServers) {
        complain(QStringLiteral("--french-servers needs a number from 0 to %1").arg(kMostFrenchServers));
        return kBadUsage;
    }
    const QString userIp = parser.value(userIpOption);
    // The address is null when the text is not a literal IP address; host names are not looked up.
    if (QHostAddress(userIp).isNull()) {
        complain(QStringLiteral("--user-ip needs an IPv4 or IPv6 address"));
        return kBadUsage;
    }
    const QString user = parser.value(userOption);
    const QString password = parser.value(passwordOption);
    // The defaults are not empty, so this catches a value given as empty, as in "--user=".
    if (user.isEmpty() || password.isEmpty()) {
        complain(QStringLiteral("--user and --password must not be empty"));
        return kBadUsage;
    }

    // The demo account has id 1, so the first one registered later gets 2.
    BackendState state({BackendUser{1, user, password}});
    DevBackendServer server;
    // route() keys handlers by method and path, so if two of these calls register the same pair,
    // the later one wins.
    addServiceRoutes(server);
    addControlRoutes(server, state);
    addAuthRoutes(server, state);
    addAccountRoutes(server, state, AccountDemoSizes{historyDays, coupons, userIp.toStdString()});
    addRegistrationRoutes(server, state);
    addMainRoutes(server);
    addCatalogRoutes(server);
    addVpnRoutes(server, state, frenchServers);
    addDiagnosticsRoutes(server, state);
    // The manifest options are checked while the routes are added, so a failure here counts as bad
    // usage too.
    if (QString problem; !addManifestRoutes(server, parser, &problem)) {
        complain(problem);
        return kBadUsage;
    }

    // Loopback only: this backend hands out tokens to anybody who asks.
    auto *listener = new QTcpServer(&server);
    // The cast loses nothing, because the port was checked to be at most 65535.
    if (!listener->listen(QHostAddress::LocalHost, static_cast<quint16>(port))) {
        complain(QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(port).arg(listener->errorString()));
        return kCannotListen;
    }
    // The socket has to be listening already when it is handed to the HTTP server.
    server.bind(listener);

    // The port is read back from the listener, since with "--port 0" the system has only now
    // chosen the real number.
    std::printf("listening on http://127.0.0.1:%u\n", static_cast<unsigned>(listener->serverPort()));
    // Output to a pipe is buffered, so without the flush a program waiting for this line might not
    // see it while the server runs.
    std::fflush(stdout);
    return QCoreApplication::exec();
}
