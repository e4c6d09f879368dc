#pragma once

#include "ui/kit_view.h"
#include "unit/app/network_errors/recording_navigation.h"
#include "unit/data/source/remote_harness.h"

#include "app/di/app_use_cases.h"
#include "app/navigation/app_navigation_service.h"
#include "app/network_errors/network_request_handler.h"
#include "app/router/router.h"

#include <QProcess>

#include <functional>
#include <memory>

namespace orlix::test {

// The account screens over the devbackend program on 127.0.0.1, signed in as
// its demo account: the real use cases, repository and client, the router
// with the navigation service the stores use, and virtual time for their
// waits. Snack bars are written down; warnings of Qt fail the test.
class AccountScreensFixture : public RemoteHarness {
protected:
    void SetUp() override;
    void TearDown() override;

    // Lets real events in until `done` holds (a reply from the backend), at
    // most 10 s; answers whether it did.
    QByteArray control(const QString &method, const QString &path, const QByteArray &body = {});
    static bool waitFor(const std::function<bool()> &done);
    // Tells the devbackend to answer the next request of `method` to the API
    // path ("/support") with `status`.
    void failNext(const QString &method, const QString &apiPath, int status);
    // The API requests the devbackend saw since it started.
    QStringList seenRequests();
    // A view of the body panel's size over `qml` (a whole file's text).
    std::unique_ptr<KitView> makeView(const QString &qml);

    WarningRecorder recorder;
    QProcess backend;
    QString root;
    std::shared_ptr<app::AppUseCases> useCases = std::make_shared<app::AppUseCases>();
    std::shared_ptr<app::Router> router;
    std::shared_ptr<AppNavigationService> navigation;
    std::shared_ptr<EnglishTexts> texts = std::make_shared<EnglishTexts>();
    std::shared_ptr<NetworkRequestHandler> requests;
    QStringList snackBars;
};

} // namespace orlix::test
