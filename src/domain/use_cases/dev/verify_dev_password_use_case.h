#pragma once

#include <QString>

namespace orlix {

// Guards the developer screen: the password's SHA-256 (UTF-8 bytes, lower-case
// hex) must equal the digest the build holds. The text is hashed exactly as
// entered. An empty expected digest lets no password through.
class VerifyDevPasswordUseCase {
public:
    explicit VerifyDevPasswordUseCase(QString expectedDigest);

    bool execute(const QString &password) const;

private:
    QString expectedDigest_;
};

} // namespace orlix
