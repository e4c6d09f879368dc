// The device-sessions page over the real store and the devbackend: the
// cards, one other device signed out and then all others, each after its
// confirmation, and a refused sign-out that brings the close icon back.
#include "account_screens_backend.h"
#include "ui/layout_check.h"

#include "app/navigation/confirmation_alert_dialog_model.h"

#include <QQuickItem>

namespace orlix::test {
namespace {

QString textOf(QQuickItem *item)
{
    return item ? item->property("text").toString() : QString();
}

QString english(TextKey key)
{
    return AppLocalizations::forLanguage(u"en")->text(key);
}

class DeviceSessionsViewTest : public AccountScreensBackend {
protected:
    // The store is made first because the page receives it by name as it loads. The tests rely on
    // the four sessions 11, 12, 13 and 14 that the backend starts with.
    void showSessions()
    {
        store = makeSessionsStore();
        show(QStringLiteral("DeviceSessionsView { anchors.fill: parent; sessionsStore: testSessionsStore }"),
             {{QStringLiteral("testSessionsStore"), store.get()}});
        // A failed ASSERT returns from this helper only, not from the calling test, and it needs a
        // function that returns void.
        ASSERT_TRUE(waitFor([this] { return !store->isLoading() && store->sessionRows().size() == 4; }));
    }
    // The part names repeat in every card, so the search starts inside the card with this id. A
    // card that is not there gives null.
    QQuickItem *cardPart(qint64 id, const QString &part)
    {
        QQuickItem *card = item(QStringLiteral("sessionCard:%1").arg(id));
        return card ? card->findChild<QQuickItem *>(part) : nullptr;
    }
    // A card below the list's visible part is scrolled to first, as a person
    // would before clicking it.
    QQuickItem *cardPartInSight(qint64 id, const QString &part)
    {
        QQuickItem *list = item(QStringLiteral("sessionsList"));
        QQuickItem *card = item(QStringLiteral("sessionCard:%1").arg(id));
        if (!list || !card)
            return nullptr;
        // The list moves just far enough. With a list 400 high at contentY 0, a card at 380 that
        // is 80 high ends at 460, so contentY becomes 60 and the card's lower edge meets the
        // list's. A card above the visible part is brought to the top edge.
        const double contentY = list->property("contentY").toDouble();
        if (card->y() + card->height() > contentY + list->height())
            list->setProperty("contentY", card->y() + card->height() - list->height());
        else if (card->y() < contentY)
            list->setProperty("contentY", card->y());
        // The click position is taken from where the part stands, so the scroll has to take effect
        // before the part is handed out.
        view->settle();
        return card->findChild<QQuickItem *>(part);
    }
    // With no dialog open, or one of another kind, the cast gives null and the title is empty, so
    // a comparison with the expected title fails without a crash.
    QString dialogTitle() const
    {
        auto *model = qobject_cast<ConfirmationAlertDialogModel *>(topDialogModel());
        return model ? model->title() : QString();
    }
    std::unique_ptr<DeviceSessionsStore> store;
};

TEST_F(DeviceSessionsViewTest, TheCardsNameEachDeviceAndOnlyOthersCanBeSignedOut)
{
    showSessions();
    EXPECT_EQ(textOf(cardPart(11, QStringLiteral("sessionTitle"))), QStringLiteral("Desktop Linux"));
    EXPECT_EQ(textOf(cardPart(11, QStringLiteral("sessionSubtitle"))), english(TextKey::currentDevice));
    // The current device's card does contain the close part; it is hidden, not absent.
    EXPECT_FALSE(cardPart(11, QStringLiteral("sessionClose"))->isVisible());
    // The date is taken after the conversion to local time. Nine hours behind UTC, 08:00 on 9
    // April is 23:00 on 8 April, so a date written out here would depend on the machine's time
    // zone.
    EXPECT_EQ(textOf(cardPart(12, QStringLiteral("sessionSubtitle"))),
              english(TextKey::lastLogin) + QStringLiteral(": ") +
                  QDateTime::fromString(QStringLiteral("2024-04-09T08:00:00Z"), Qt::ISODate)
                      .toLocalTime()
                      .date()
                      .toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_TRUE(cardPart(12, QStringLiteral("sessionClose"))->isVisible());
    // Session 14 covers the fallbacks: both its title and its last login are shown as unknown.
    EXPECT_EQ(textOf(cardPart(14, QStringLiteral("sessionTitle"))), english(TextKey::unknownDevice));
    EXPECT_EQ(textOf(cardPart(14, QStringLiteral("sessionSubtitle"))), english(TextKey::lastLoginUnknown));
    EXPECT_TRUE(item(QStringLiteral("signOutAllButton"))->property("enabledState").toBool());
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("device_sessions"));
}

// The desktop page has no title: above the list there is only "Sign out all",
// at the right edge.
TEST_F(DeviceSessionsViewTest, OnlySignOutAllStandsAboveTheListAtTheRight)
{
    showSessions();
    QQuickItem *page = view->root();
    QQuickItem *button = item(QStringLiteral("signOutAllButton"));
    QQuickItem *list = item(QStringLiteral("sessionsList"));
    ASSERT_TRUE(page && button && list);
    EXPECT_EQ(textOf(item(QStringLiteral("signOutAllText"))), english(TextKey::deleteOtherSessionsButton));
    // The button and the list are both mapped into the page's coordinates, as positions relative
    // to different parents could not be compared.
    const QRectF box = button->mapRectToItem(page, QRectF(0, 0, button->width(), button->height()));
    EXPECT_GT(box.left(), page->width() / 2) << "aligned right";
    EXPECT_LE(page->width() - box.right(), 30);
    const double listTop = list->mapToItem(page, QPointF(0, 0)).y();
    EXPECT_GE(listTop, box.bottom());
    // Nothing else is written above the list.
    const QString title = english(TextKey::myDevices);
    // QQuickText is a private class of Qt Quick, so texts are recognised by class name. Hidden and
    // empty ones draw nothing and are skipped.
    for (QQuickItem *text : page->findChildren<QQuickItem *>()) {
        if (!text->inherits("QQuickText") || !text->isVisible() || textOf(text).isEmpty())
            continue;
        EXPECT_NE(textOf(text), title);
        // A text counts as above the list when its lower edge is at or over the list's top, which
        // leaves out the texts in the cards.
        if (text->mapToItem(page, QPointF(0, text->height())).y() <= listTop) {
            EXPECT_TRUE(text->objectName() == u"signOutAllText") << text->objectName().toStdString();
        }
    }
}

TEST_F(DeviceSessionsViewTest, OneDeviceAndThenAllOthersAreSignedOutAfterTheirConfirmations)
{
    showSessions();
    view->click(cardPartInSight(12, QStringLiteral("sessionCloseIcon")));
    view->settle();
    EXPECT_EQ(dialogTitle(), english(TextKey::deleteDeviceSessionTitle));
    auto *model = qobject_cast<ConfirmationAlertDialogModel *>(topDialogModel());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->okText(), english(TextKey::yesButton));
    EXPECT_EQ(model->cancelText(), english(TextKey::noButton));
    EXPECT_EQ(model->dialogWidth(), 256);
    // The refusal is tried first, while the four rows are still there; the same card is then used
    // again for the confirmed sign-out.
    answerTopDialog(false);
    EXPECT_EQ(store->sessionRows().size(), 4) << "cancelled: nothing ends";

    view->click(cardPartInSight(12, QStringLiteral("sessionCloseIcon")));
    view->settle();
    answerTopDialog(true);
    ASSERT_TRUE(waitFor([this] { return store->sessionRows().size() == 3; }));
    EXPECT_EQ(view->find(QStringLiteral("sessionCard:12")), nullptr);

    view->click(item(QStringLiteral("signOutAllButton")));
    view->settle();
    EXPECT_EQ(dialogTitle(), english(TextKey::deleteOtherSessionsTitle));
    answerTopDialog(true);
    // The row count alone is not enough: the barrier and the button are checked right after, so
    // the store must also have finished the deletion.
    ASSERT_TRUE(waitFor([this] { return store->sessionRows().size() == 1 && !store->isDeletingOthers(); }));
    EXPECT_FALSE(item(QStringLiteral("sessionsBarrier"))->isVisible());
    EXPECT_FALSE(item(QStringLiteral("signOutAllButton"))->property("enabledState").toBool());
    // The disabled button is clicked all the same, to show that it opens no dialog.
    view->click(item(QStringLiteral("signOutAllButton")));
    view->settle();
    EXPECT_EQ(topDialogModel(), nullptr) << "with only this device there is nothing to sign out";
    expectCleanInAllLanguages(*view, QStringLiteral("screens"), QStringLiteral("device_sessions_only_this"));
}

TEST_F(DeviceSessionsViewTest, ARefusedSignOutKeepsTheCardAndItsCloseIcon)
{
    showSessions();
    // The refusal has to be in place before the dialog is confirmed, since the confirmation sends
    // the request.
    failNext(QStringLiteral("DELETE"), QStringLiteral("/user/sessions/13"), 500, {});
    view->click(cardPartInSight(13, QStringLiteral("sessionCloseIcon")));
    view->settle();
    answerTopDialog(true);
    // The row count stays at 4 throughout and cannot tell when the refusal has arrived, so the
    // wait is on this session's own deleting flag.
    ASSERT_TRUE(waitFor([this] { return !store->isDeleting(13); }));
    EXPECT_EQ(store->sessionRows().size(), 4);
    EXPECT_TRUE(cardPart(13, QStringLiteral("sessionCloseIcon"))->isVisible());
}

} // namespace
} // namespace orlix::test
