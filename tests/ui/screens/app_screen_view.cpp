/*
 * Drives the application's root view the way a person would: it loads the root QML into a window,
 * finds items by objectName, sends clicks and keys, and waits on the event loop. Lookups for
 * typing and reading start at the stack's current page, so a name used on two pages means the one
 * shown; a click falls back to the whole view, which reaches dialogs. The static helpers do not
 * settle the view, so their callers settle or wait themselves. The view is built before the root
 * object that is exposed to its engine, and torn down before it.
 */
#include "app_screen_view.h"

#include "app/common_ui/focus_keeper.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QTest>

#include <gtest/gtest.h>

namespace orlix::test {

namespace {

// Depth first, the item before its children. A hidden item ends the search in its subtree, so
// callers get null for hidden and missing items alike.
QQuickItem *findIn(QQuickItem *item, const QString &name)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findIn(child, name))
            return found;
    return nullptr;
}

} // namespace

AppScreenView::AppScreenView(std::shared_ptr<app::Router> router, std::shared_ptr<AppNavigationService> navigation)
    : router_(std::move(router)), navigation_(std::move(navigation))
{
    view_ = std::make_unique<KitView>(890, 625);
    texts_->setTexts(&view_->texts());
    root_ = std::make_unique<app::AppRoot>(router_.get(), &state_, &navigation_->dialogs(), &navigation_->snackBars());
    // Exposed before the load, because the QML's bindings are evaluated while it loads.
    root_->exposeTo(view_->engine());
    QQuickItem *item = view_->load(QStringLiteral("import QtQuick\nimport Orlix.App\nMain {}"));
    EXPECT_NE(item, nullptr) << view_->errors().toStdString();
    navigation_->setViewAttached(true);
}

AppScreenView::~AppScreenView()
{
    // Dropped by hand so that the deferred deletes below run while the root, its state and the
    // navigation service still exist.
    view_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QQuickItem *AppScreenView::onPage(const QString &objectName) const
{
    QQuickItem *stack = view_->find(QStringLiteral("pageStack"));
    QQuickItem *page = stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
    return findIn(page, objectName);
}

void AppScreenView::click(const QString &objectName)
{
    QQuickItem *item = onPage(objectName);
    if (!item)
        item = view_->find(objectName);
    ASSERT_NE(item, nullptr) << objectName.toStdString();
    view_->click(item);
}

void AppScreenView::type(const QString &fieldName, const QString &text)
{
    QQuickItem *field = onPage(fieldName);
    ASSERT_NE(field, nullptr) << fieldName.toStdString();
    // The named field is a wrapper; keys must go to the text input inside it. Text already there
    // is not cleared.
    auto *input = field->findChild<QQuickItem *>(QStringLiteral("inputText"));
    ASSERT_NE(input, nullptr) << fieldName.toStdString();
    input->forceActiveFocus();
    typeInto(view_->window(), text);
    view_->settle();
}

QString AppScreenView::textOf(const QString &objectName) const
{
    QQuickItem *item = onPage(objectName);
    return item ? item->property("text").toString() : QString();
}

void AppScreenView::typeInto(QWindow &window, const QString &text)
{
    // The text input takes the event's text, so the key code does not matter.
    for (const QChar character : text)
        QTest::sendKeyEvent(QTest::Click, &window, Qt::Key_unknown, QString(character), Qt::NoModifier);
}

void AppScreenView::pressKeys(QWindow &window, const QStringList &keys)
{
    for (const QString &chord : keys) {
        const QKeySequence sequence = QKeySequence::fromString(chord);
        ASSERT_EQ(sequence.count(), 1) << chord.toStdString();
        const QKeyCombination combination = sequence[0];
        const Qt::Key key = combination.key();
        // Keys sent this way carry only the text given here; Escape or Down go without any.
        const QString text = key == Qt::Key_Space                            ? QStringLiteral(" ")
                             : key == Qt::Key_Return || key == Qt::Key_Enter ? QStringLiteral("\r")
                             : key == Qt::Key_Tab                            ? QStringLiteral("\t")
                                                                             : QString();
        QTest::sendKeyEvent(QTest::Click, &window, key, text, combination.keyboardModifiers());
        QCoreApplication::processEvents();
    }
}

void AppScreenView::pressKeys(const QStringList &keys)
{
    pressKeys(view_->window(), keys);
    view_->settle();
}

QString AppScreenView::focusedControl() const
{
    QQuickItem *item = view_->window().activeFocusItem();
    // A card's tap target speaks for the card (a list row).
    if (item && item->objectName() == u"cardInkWell" && item->parentItem())
        return item->parentItem()->objectName();
    // A text input answers with the nearest named Rectangle around it, passing over other named
    // items; without one, the loop below gives "inputText".
    if (item && item->objectName() == u"inputText") {
        for (QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
            if (up->inherits("QQuickRectangle") && !up->objectName().isEmpty())
                return up->objectName();
        }
    }
    for (; item; item = item->parentItem()) {
        if (!item->objectName().isEmpty())
            return item->objectName();
    }
    return {};
}

bool AppScreenView::ringShown() const
{
    return FocusKeeper::ringShown(view_->window().activeFocusItem());
}

bool AppScreenView::waitUntil(const std::function<bool()> &done, std::chrono::milliseconds limit)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds succeeds under any
    // limit. It runs many times and should change nothing.
    while (!done()) {
        if (timer.elapsed() > limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qWait(5);
    }
    QCoreApplication::processEvents();
    return true;
}

} // namespace orlix::test
