#include "app/navigation/store_messages.h"

#include "app/navigation/notice_dialog_models.h"
#include "app/navigation/text_lookup.h"
#include "shared/async/spawn.h"

#include <QPointer>

namespace orlix {

namespace {

// Holds the navigation service only while the dialog opens: held while the
// dialog is up, it would keep alive the host that ends this wait, and a
// dialog still open when everything else lets the service go would keep both
// for ever. The service's own wait reads nothing of it once the dialog is up,
// and its host ends that wait when it goes.
QCoro::Task<> openDialog(std::shared_ptr<NavigationService> navigation, QPointer<QObject> context,
                         NavigationService::DialogBuilder builder, bool barrierDismissible,
                         std::function<void()> onClosed)
{
    auto showing = navigation->showAlertDialog(std::move(builder), barrierDismissible);
    navigation.reset();
    co_await std::move(showing);
    if (context && onClosed)
        onClosed();
}

} // namespace

StoreMessages::StoreMessages(std::shared_ptr<NavigationService> navigation, std::shared_ptr<TextLookup> texts)
    : navigation_(std::move(navigation)), texts_(std::move(texts))
{
}

const AppLocalizations &StoreMessages::texts() const
{
    const AppLocalizations *table = texts_ ? texts_->table() : nullptr;
    return table ? *table : *AppLocalizations::forLanguage(u"en");
}

QString StoreMessages::text(TextKey key, const QString &argument) const
{
    return texts().text(key, argument);
}

void StoreMessages::showRemoteError(const RemoteException &failure, const QString &fallback,
                                    const ParserBackendErrors::Overrides &errorCodeOverrides) const
{
    if (const std::optional<QString> message =
            ParserBackendErrors::parserRemoteError(failure, texts(), fallback, errorCodeOverrides))
        navigation_->showSnackBar(*message, SnackBarType::Error);
}

void StoreMessages::showSnackBar(const QString &text, SnackBarType type) const
{
    navigation_->showSnackBar(text, type);
}

void StoreMessages::showDialog(QObject *context, NavigationService::DialogBuilder builder, bool barrierDismissible,
                               std::function<void()> onClosed) const
{
    spawn(openDialog(navigation_, QPointer<QObject>(context), std::move(builder), barrierDismissible,
                     std::move(onClosed)),
          QStringLiteral("a dialog"));
}

void StoreMessages::showNotice(QObject *context, const QString &title, const QString &message,
                               std::function<void()> onClosed) const
{
    showDialog(
        context, [title, message](QObject *parent) { return new NoticeDialogModel(title, message, parent); }, true,
        std::move(onClosed));
}

void StoreMessages::showNoticeWithAction(QObject *context, const QString &title, const QString &message,
                                         std::function<void()> onPressed) const
{
    auto pressed = std::make_shared<bool>(false);
    showDialog(
        context,
        [title, message, pressed](QObject *parent) {
            return new NoticeDialogModel(title, message, parent, [pressed] { *pressed = true; });
        },
        true,
        [pressed, onPressed = std::move(onPressed)] {
            if (*pressed && onPressed)
                onPressed();
        });
}

} // namespace orlix
