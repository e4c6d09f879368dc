/*
 * Declares the authentication repository as a thin layer over one shared remote data source, which
 * is its only state. Callers work through the AuthRepository interface.
 */
#pragma once

#include "domain/repositories/auth_repository.h"

#include <memory>

namespace orlix {

// A forward declaration is enough for the shared pointer below, and spares includers the data
// source's header.
class AuthRemoteDataSource;

class AuthRepositoryImpl final : public AuthRepository {
public:
    explicit AuthRepositoryImpl(std::shared_ptr<AuthRemoteDataSource> remote);

    QCoro::Task<RemoteResult<bool>> requestLogin(QString username, QString password) override;
    QCoro::Task<RemoteResult<bool>> requestRegistration(QString username, QString password,
                                                        QString inviteCode) override;
    QCoro::Task<RemoteResult<bool>> forgotPassword(QString username) override;
    QCoro::Task<RemoteResult<bool>> requestLogout() override;
    QCoro::Task<bool> fetchIsAuth() override;
    std::optional<QString> fetchUsername() override;
    QCoro::Task<bool> saveSpParam(QString key, QString value) override;
    QCoro::Task<QString> fetchSpParam(QString key) override;

private:
    std::shared_ptr<AuthRemoteDataSource> remote_;
};

} // namespace orlix
