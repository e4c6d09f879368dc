#pragma once

#include "ui/kit_view.h"

#include "app/main/app_root.h"
#include "app/main/root_view_state.h"
#include "app/navigation/app_navigation_service.h"
#include "app/navigation/view_text_lookup.h"
#include "app/router/router.h"

#include <QQuickItem>

#include <chrono>
#include <functional>
#include <memory>

namespace orlix::test {

// The application's root QML (pages, dialogs, snack bars) in the fixed
// window over a router and navigation service the test owns, so a screen is
// reached and left as in the application. The stores' texts follow the
// view's language.
class AppScreenView {
public:
    AppScreenView(std::shared_ptr<app::Router> router, std::shared_ptr<AppNavigationService> navigation);
    ~AppScreenView();

    KitView &kit() { return *view_; }
    std::shared_ptr<ViewTextLookup> texts() const { return texts_; }
    QQuickItem *find(const QString &objectName) const { return view_->find(objectName); }
    // The item of that name on the page shown now (pages under it are
    // ignored), or null.
    QQuickItem *onPage(const QString &objectName) const;
    void click(const QString &objectName);
    // Focuses the field (an input of the kit) and types the text into it.
    void type(const QString &fieldName, const QString &text);
    QString textOf(const QString &objectName) const;

    // Types the text into the window's focused item, one key at a time.
    static void typeInto(QWindow &window, const QString &text);
    // Presses and lets go of keys as a keyboard sends them: "Tab",
    // "Shift+Tab", "Return", "Space", "Escape", "Down", "Ctrl+Return".
    static void pressKeys(QWindow &window, const QStringList &keys);
    void pressKeys(const QStringList &keys);
    // The objectName of the kit control that holds the focus: the field
    // around a focused text input, else the nearest named item; empty when
    // nothing has it.
    QString focusedControl() const;
    // Whether the focused item shows the kit's focus ring.
    bool ringShown() const;

    // Runs the event loop until `done` holds, at most `limit` of real time.
    static bool waitUntil(const std::function<bool()> &done,
                          std::chrono::milliseconds limit = std::chrono::seconds(30));

private:
    std::shared_ptr<app::Router> router_;
    std::shared_ptr<AppNavigationService> navigation_;
    std::shared_ptr<ViewTextLookup> texts_ = std::make_shared<ViewTextLookup>();
    app::RootViewState state_;
    std::unique_ptr<app::AppRoot> root_;
    std::unique_ptr<KitView> view_;
};

} // namespace orlix::test
