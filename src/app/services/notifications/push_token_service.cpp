/*
 * Takes push tokens from the runner's channel, checks them, then keeps, stores and announces them.
 * init() routes channel calls into handleMethodCall(), which passes an accepted token to
 * saveToken() or returns an error text that the handler logs. The handler captures the service
 * itself, so the service must outlive the channel's use of it.
 */
#include "app/services/notifications/push_token_service.h"

#include "platform/api/method_channel.h"
#include "shared/log/log.h"

namespace orlix {

namespace {

const QString kLogName = QStringLiteral("notifications");

bool hasControlCharacters(const QString &text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

} // namespace

PushTokenService::PushTokenService(Storage storage, QObject *parent) : QObject(parent), storage_(std::move(storage)) {}

void PushTokenService::init(platform::MethodChannel &channel)
{
    channel.setMethodCallHandler([this](const QString &method, const QVariant &argument) {
        if (const auto error = handleMethodCall(method, argument))
            Log::w(QStringLiteral("Push token call refused: ") + *error, kLogName);
    });
}

std::optional<QString> PushTokenService::handleMethodCall(const QString &method, const QVariant &argument)
{
    if (method != QLatin1String(platform::MethodChannel::kOnPushToken))
        return std::nullopt;
    // Checked before toString(), which would also turn a number into text.
    if (argument.typeId() != QMetaType::QString)
        return QStringLiteral("onPushToken expects a text argument");
    const QString token = argument.toString();
    // The token goes into the preference file and to the backend as it is.
    if (token.size() > kMaxTokenLength)
        return QStringLiteral("onPushToken: the token is longer than %1 characters").arg(kMaxTokenLength);
    if (hasControlCharacters(token))
        return QStringLiteral("onPushToken: the token holds control characters");
    // Reached by texts of up to 4096 UTF-16 units; 4097 are refused above.
    saveToken(token);
    return std::nullopt;
}

void PushTokenService::saveToken(const QString &token, bool notifyListeners)
{
    // Memory and storage are updated before the signal, so a directly connected slot already finds
    // the new token in both.
    currentToken_ = token;
    if (storage_.write)
        storage_.write(token);
    if (notifyListeners)
        Q_EMIT tokenChanges(token);
}

// Reads the storage, not currentToken_, which stays empty until the first saveToken().
std::optional<QString> PushTokenService::getSavedToken() const
{
    return storage_.read ? storage_.read() : std::nullopt;
}

} // namespace orlix
