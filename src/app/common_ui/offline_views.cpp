#include "app/common_ui/offline_views.h"

#include "shared/log/log.h"

#include <QAtomicInt>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

namespace orlix::kit {

namespace {

// A scheme no handler serves: Qt answers the request itself with
// ProtocolUnknownError on the next turn of the event loop.
constexpr const char *kRefusedScheme = "orlix-refused";

class RefusingNetworkAccessManager final : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData) override
    {
        static QAtomicInt logged = 0;
        // A few lines tell that a view asked; the address is the server's
        // text and stays out of the log.
        if (logged.fetchAndAddRelaxed(1) < 3)
            Log::w(QStringLiteral("a view asked to load a %1 address; refused").arg(request.url().scheme().left(16)),
                   QStringLiteral("kit"));
        QNetworkRequest refused;
        refused.setUrl(QUrl(QString::fromLatin1(kRefusedScheme) + QStringLiteral(":refused")));
        return QNetworkAccessManager::createRequest(op, refused, outgoingData);
    }
};

} // namespace

QNetworkAccessManager *OfflineViewsNetworkFactory::create(QObject *parent)
{
    return new RefusingNetworkAccessManager(parent);
}

OfflineViewsNetworkFactory &OfflineViewsNetworkFactory::instance()
{
    static OfflineViewsNetworkFactory factory;
    return factory;
}

} // namespace orlix::kit
