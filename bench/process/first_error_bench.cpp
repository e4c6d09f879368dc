/*
 * Measures how much resident memory the application gains when it logs its first error. Each run
 * signs in, lets the application settle, reads its size, has the backend fail one ticket request,
 * makes the application reload its tickets and reads the size again. A child that fails or a
 * backend that refuses ends the whole bench at once.
 */
#include "benches.h"

#include "proc_stats.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>

#include <cstdio>

namespace orlix::bench {

namespace {

// As long as the memory bench waits for what loads after home shows.
constexpr int kSettleMs = 3000;

double mb(qint64 kib)
{
    return double(kib) / 1024;
}

// Tells the development backend to answer the next ticket list with a 500,
// which the client logs as an error with its stack.
bool failNextTicketList(const QString &apiBase)
{
    QString control = apiBase;
    // The base must end in "/api", as main() builds it: chop removes four characters without
    // looking at them, which leaves the server's root.
    control.chop(int(qstrlen("/api")));
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(control + QStringLiteral("/__control/fail")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QJsonObject body{{QStringLiteral("method"), QStringLiteral("GET")},
                           {QStringLiteral("path"), QStringLiteral("/api/support")},
                           {QStringLiteral("status"), 500},
                           {QStringLiteral("count"), 1}};
    QNetworkReply *reply = network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    // The local loop turns the asynchronous request into a blocking call, so the failure is in
    // place before the caller asks for the reload.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Without an HTTP answer the attribute is unset and reads as 0, which counts as a refusal.
    const bool done = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
    reply->deleteLater();
    return done;
}

} // namespace

int firstErrorBench(const BenchSetup &setup, int runs)
{
    printConditions("first-error: resident size signed in on /home, before and after the first logged error");
    QList<double> before;
    QList<double> after;
    QList<double> growth;
    for (int run = 0; run < runs; ++run) {
        // A new child for each run, because a process can log its first error only once.
        auto child = setup.startSession();
        if (child->waitFor("home", 90000).isEmpty())
            return fail(child->failure());
        QThread::msleep(kSettleMs);
        const Resident first = residentOf(child->pid());
        if (!failNextTicketList(setup.apiBase))
            return fail(QStringLiteral("the development backend took no failure"));
        child->send("reload-tickets");
        if (child->waitFor("reloaded", 60000).isEmpty())
            return fail(child->failure());
        QThread::msleep(kSettleMs);
        const Resident second = residentOf(child->pid());
        before << mb(first.total);
        after << mb(second.total);
        // Growth is kept run by run, so its median can differ from the difference of the other two
        // medians: 100, 110, 120 before and 130, 112, 125 after have medians 15 apart, but a
        // median growth of 5.
        growth << mb(second.total - first.total);
        std::printf("  run %d: before %.1f MB (anonymous %.1f), after %.1f MB (anonymous %.1f): %+.1f MB\n", run + 1,
                    mb(first.total), mb(first.anonymous), mb(second.total), mb(second.anonymous),
                    mb(second.total - first.total));
        std::fflush(stdout);
    }
    const Spread grown = spreadOf(growth);
    std::printf("  %d runs, each %d s after home loaded and %d s after the error was logged (GET /api/support "
                "answered 500)\n",
                runs, kSettleMs / 1000, kSettleMs / 1000);
    std::printf("  before: median %.1f MB; after: median %.1f MB; growth: median %+.1f MB (min %+.1f, max %+.1f)\n",
                spreadOf(before).median, spreadOf(after).median, grown.median, grown.min, grown.max);
    return 0;
}

} // namespace orlix::bench
