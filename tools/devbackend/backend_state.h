#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace orlix::devbackend {

struct BackendUser {
    int id = 0;
    QString email;
    QString password;
};

// The backend's data, all in memory: the accounts it starts with and the
// access tokens it has handed out. reset() brings back the starting state.
class BackendState {
public:
    explicit BackendState(QList<BackendUser> initialUsers);

    enum class TokenCheck { valid, expired, unknown };

    // A new token for the account with this e-mail (compared without regard
    // to case) and password; none when they do not match.
    std::optional<QString> login(const QString &email, const QString &password);
    // A new account; none when the e-mail (compared without regard to case)
    // is taken. It lasts until reset().
    std::optional<BackendUser> registerUser(const QString &email, const QString &password);
    // Exchanges a token the backend handed out, expired or not, for a new one;
    // the old one stops working. None for any other text.
    std::optional<QString> refresh(const QString &token);
    TokenCheck check(const QString &token) const;
    std::optional<BackendUser> userForToken(const QString &token) const;

    // Every token handed out so far is refused by authenticated routes from
    // now on, as when they time out; they can still be exchanged.
    void expireTokens();
    // Whether the account's password was `oldPassword`; only then it becomes
    // `newPassword`, until reset().
    bool changePassword(int userId, const QString &oldPassword, const QString &newPassword);
    // Runs on every reset(), for the data other areas keep per account.
    void onReset(std::function<void()> hook) { resetHooks_.append(std::move(hook)); }
    void reset();

private:
    struct Grant {
        int userId = 0;
        bool expired = false;
    };
    QString issue(int userId);
    const BackendUser *findUser(int id) const;

    QList<BackendUser> initialUsers_;
    QList<BackendUser> users_;
    QHash<QString, Grant> tokens_;
    QList<std::function<void()>> resetHooks_;
};

} // namespace orlix::devbackend
