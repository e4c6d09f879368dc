// What the server sends is shown as plain text and fetches nothing. The
// screens' data-bound texts are fed what a hostile backend sends (a picture
// on a loopback server, markup, a right-to-left override and a bell) as the
// stores hand it on; a loopback server stands where the picture points.
#include "ui/kit_view.h"

#include "app/common_ui/offline_views.h"
#include "shared/utils/display_text.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlComponent>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

namespace orlix::test {
namespace {

using namespace Qt::StringLiterals;

// Counts the connections made to it; answers none.
class LoopbackWatch {
public:
    LoopbackWatch()
    {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = server_.nextPendingConnection()) {
                ++connections_;
                socket->deleteLater();
            }
        });
    }
    quint16 port() const { return server_.serverPort(); }
    int connections() const { return connections_; }

private:
    QTcpServer server_;
    int connections_ = 0;
};

// Runs the event loop until `done` holds, at most about `ms` milliseconds.
bool waitFor(const std::function<bool()> &done, int ms)
{
    for (int waited = 0; waited < ms && !done(); waited += 10)
        QTest::qWait(10);
    return done();
}

// The text items under `item` whose text holds `marker`.
QList<QQuickItem *> textsHolding(QQuickItem *item, const QString &marker)
{
    QList<QQuickItem *> found;
    for (QQuickItem *child : item->findChildren<QQuickItem *>()) {
        if ((child->inherits("QQuickText") || child->inherits("QQuickTextEdit")) &&
            child->property("text").toString().contains(marker))
            found << child;
    }
    return found;
}

QString hostileText(quint16 port)
{
    return u"<img src=\"http://127.0.0.1:%1/p.png\" width=5600 height=5600><b>bold</b>\u202Eevil\u0007!"_s.arg(port);
}

TEST(RemoteText, TheViewsNetworkRefusesEveryRequestWithoutAConnection)
{
    LoopbackWatch watch;
    QNetworkAccessManager *manager = kit::OfflineViewsNetworkFactory::instance().create(nullptr);
    for (const QString &address :
         {u"http://127.0.0.1:%1/p.png"_s.arg(watch.port()), u"https://127.0.0.1:%1/p.png"_s.arg(watch.port()),
          u"file:///etc/hostname"_s, u"qrc:/orlix/assets/images/private_vpn.png"_s}) {
        SCOPED_TRACE(address.toStdString());
        QNetworkReply *reply = manager->get(QNetworkRequest(QUrl(address)));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        ASSERT_TRUE(finished.wait(5000));
        EXPECT_NE(reply->error(), QNetworkReply::NoError);
        EXPECT_TRUE(reply->readAll().isEmpty());
        reply->deleteLater();
    }
    EXPECT_EQ(watch.connections(), 0);
    delete manager;
}

TEST(RemoteText, APictureInRichTextReachesTheServerOnlyWithoutTheKit)
{
    const auto scene = [](const LoopbackWatch &watch) {
        return u"import QtQuick\nText { textFormat: Text.RichText; text: '<img src=\"http://127.0.0.1:%1/p.png\">' }"_s
            .arg(watch.port());
    };
    // The watch sees a view's request where nothing refuses it, so the
    // silence of the second one below means something.
    LoopbackWatch control;
    {
        QQmlEngine bare;
        QQmlComponent component(&bare);
        component.setData(scene(control).toUtf8(), QUrl(u"qrc:/remote_text/Bare.qml"_s));
        std::unique_ptr<QObject> text(component.create());
        ASSERT_TRUE(text) << component.errorString().toStdString();
        EXPECT_TRUE(waitFor([&] { return control.connections() > 0; }, 5000));
    }
    LoopbackWatch watch;
    KitView view;
    ASSERT_TRUE(view.load(scene(watch))) << view.errors().toStdString();
    view.settle();
    view.grab();
    QTest::qWait(500);
    EXPECT_EQ(watch.connections(), 0);
}

TEST(RemoteText, EveryDataBoundTextOfTheScreensShowsPlainCharactersAndFetchesNothing)
{
    LoopbackWatch watch;
    const QString hostile = hostileText(watch.port());
    // What the stores hand on: the shared sanitiser's output of the text.
    const QString shown = displayText(hostile, kMaxShownName);
    ASSERT_FALSE(shown.contains(QChar(0x202E)));

    KitView view(420, 1600);
    QQuickItem *root = view.load(uR"(import QtQuick
import Orlix.App
Column {
    id: scene
    property string shown
    width: 420
    spacing: 4
    ChatMessage { width: 420; fromSupport: true; messageText: scene.shown; timeText: scene.shown }
    ChatMessage { width: 420; fromSupport: false; messageText: scene.shown; timeText: scene.shown }
    FAQItem { width: 420; question: scene.shown; answer: scene.shown; expanded: true }
    DeviceSessionCard { width: 420; height: 80; session: ({ title: scene.shown, isCurrent: false, lastLogin: scene.shown }) }
    ConnectionHistoryCard {
        width: 420
        record: ({ statusText: scene.shown, countryName: scene.shown, countryCode: "", ipLabel: scene.shown,
                   ip: scene.shown, ipAfter: "", period: scene.shown, duration: scene.shown,
                   protocol: scene.shown, device: scene.shown })
    }
    TicketRow { width: 420; height: 60; ticketName: scene.shown }
    AppBarWidget { width: 420; title: scene.shown }
    HomeAddressLine {
        home: ({ showsOwnAddress: true, address: scene.shown, addressCountryName: scene.shown, addressCountryCode: "" })
    }
    VpnServerItemWidget { width: 420; height: 56; countryName: scene.shown; flagCode: "" }
    SettingsRow { width: 420; title: scene.shown; subtitle: scene.shown; valueText: scene.shown }
    EmptyStateWidget { width: 420; text: scene.shown }
    SnackBarContentWidget { width: 420; text: scene.shown }
}
)"_s);
    ASSERT_TRUE(root) << view.errors().toStdString();
    root->setProperty("shown", shown);
    view.settle();
    view.grab();

    const QList<QQuickItem *> texts = textsHolding(root, u"evil"_s);
    EXPECT_GE(texts.size(), 22);
    for (QQuickItem *text : texts) {
        SCOPED_TRACE(text->objectName().toStdString() + " in " +
                     (text->parentItem() ? text->parentItem()->metaObject()->className() : ""));
        EXPECT_EQ(text->property("textFormat").toInt(), 0) << "Text.PlainText";
        const QString seen = text->property("text").toString();
        EXPECT_TRUE(seen.contains(u"<b>bold</b>"_s)) << "the markup is shown as written";
        EXPECT_FALSE(seen.contains(QChar(0x202E)));
        EXPECT_FALSE(seen.contains(QChar(0x07)));
    }
    // Even what no store cleaned is plain text to the views.
    root->setProperty("shown", hostile);
    view.settle();
    view.grab();
    const QList<QQuickItem *> raw = textsHolding(root, u"evil"_s);
    EXPECT_EQ(raw.size(), texts.size());
    for (QQuickItem *text : raw)
        EXPECT_EQ(text->property("textFormat").toInt(), 0) << text->objectName().toStdString();

    // A picture would have been asked for by now (see the test above).
    QTest::qWait(500);
    EXPECT_EQ(watch.connections(), 0);
}

} // namespace
} // namespace orlix::test
