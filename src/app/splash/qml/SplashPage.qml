import QtQuick
import Orlix.App

// Every launch starts here: the turning logo while the start-up flow runs,
// and without internet its message with the retry button.
MainScaffold {
    id: page

    property SplashStore store: AppRoot.splash

    objectName: "splashPage"

    ErrorScreen {
        objectName: "splashErrorScreen"
        anchors.fill: parent
        showError: page.store ? page.store.hasNoInternet : false
        isLoading: page.store ? page.store.isRetrying : false
        retryAction: function() {
            if (page.store)
                page.store.retry();
        }
    }
}
