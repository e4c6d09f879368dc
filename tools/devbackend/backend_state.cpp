/*
 * Keeps the accounts in a list and the tokens in a hash that maps each one to an account id and an
 * expired flag. login() and refresh() both end in issue(), which stores the grant that check() and
 * userForToken() later read. Expiry is that flag and not a clock, so a token works until
 * expireTokens(), refresh() or reset() ends it. There is no locking, so calls must not overlap
 * across threads.
 */
#include "backend_state.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <algorithm>
#include <array>

namespace orlix::devbackend {

// users_ is copied from initialUsers_, which therefore has to stay declared before it in the
// class.
BackendState::BackendState(QList<BackendUser> initialUsers)
    : initialUsers_(std::move(initialUsers)), users_(initialUsers_)
{
}

std::optional<QString> BackendState::login(const QString &email, const QString &password)
{
    for (const BackendUser &user : std::as_const(users_)) {
        if (user.email.compare(email, Qt::CaseInsensitive) == 0 && user.password == password)
            return issue(user.id);
    }
    return std::nullopt;
}

std::optional<BackendUser> BackendState::registerUser(const QString &email, const QString &password)
{
    // The new id is one above the highest in use: ids 1 and 4 give 5, and an empty list gives 1.
    int nextId = 1;
    for (const BackendUser &user : std::as_const(users_)) {
        if (user.email.compare(email, Qt::CaseInsensitive) == 0)
            return std::nullopt;
        nextId = std::max(nextId, user.id + 1);
    }
    users_.append(BackendUser{nextId, email, password});
    return users_.constLast();
}

std::optional<QString> BackendState::refresh(const QString &token)
{
    const auto found = tokens_.constFind(token);
    if (found == tokens_.constEnd())
        return std::nullopt;
    // Copied out first, because erasing the entry invalidates the iterator.
    const int userId = found->userId;
    tokens_.erase(found);
    return issue(userId);
}

BackendState::TokenCheck BackendState::check(const QString &token) const
{
    const auto found = tokens_.constFind(token);
    if (found == tokens_.constEnd())
        return TokenCheck::unknown;
    return found->expired ? TokenCheck::expired : TokenCheck::valid;
}

std::optional<BackendUser> BackendState::userForToken(const QString &token) const
{
    const auto found = tokens_.constFind(token);
    if (found == tokens_.constEnd() || found->expired)
        return std::nullopt;
    if (const BackendUser *user = findUser(found->userId))
        return *user;
    return std::nullopt;
}

void BackendState::expireTokens()
{
    // The entries are flagged and not removed, since refresh() must still find them.
    for (Grant &grant : tokens_)
        grant.expired = true;
}

bool BackendState::changePassword(int userId, const QString &oldPassword, const QString &newPassword)
{
    for (BackendUser &user : users_) {
        if (user.id == userId && user.password == oldPassword) {
            user.password = newPassword;
            return true;
        }
    }
    return false;
}

void BackendState::reset()
{
    // Accounts and tokens are restored before the hooks run, so a hook that reads them sees the
    // starting state.
    users_ = initialUsers_;
    tokens_.clear();
    for (const auto &hook : std::as_const(resetHooks_))
        hook();
}

QString BackendState::issue(int userId)
{
    // Eight 32-bit words make 32 random bytes, written as 64 hex digits.
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QString token =
        QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words.data()), sizeof words).toHex());
    tokens_.insert(token, Grant{userId, false});
    return token;
}

// The pointer leads into users_ and holds only until that list changes.
const BackendUser *BackendState::findUser(int id) const
{
    for (const BackendUser &user : users_) {
        if (user.id == id)
            return &user;
    }
    return nullptr;
}

} // namespace orlix::devbackend
