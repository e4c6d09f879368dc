/*
 * Hashes the entered password and compares the hex text with the digest given at construction.
 */
#include "domain/use_cases/dev/verify_dev_password_use_case.h"

#include <QCryptographicHash>

namespace orlix {

VerifyDevPasswordUseCase::VerifyDevPasswordUseCase(QString expectedDigest) : expectedDigest_(std::move(expectedDigest))
{
}

bool VerifyDevPasswordUseCase::execute(const QString &password) const
{
    if (expectedDigest_.isEmpty())
        return false;
    const QByteArray digest = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex();
    // The comparison is case-sensitive and toHex writes lower-case digits, so the expected digest
    // must be lower-case too.
    return QString::fromLatin1(digest) == expectedDigest_;
}

} // namespace orlix
