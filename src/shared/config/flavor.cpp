/*
 * Maps the build's flavour text to the Flavor enum and back, and picks the backend base that goes
 * with a flavour. The text is parsed once per process; the bases are converted from build
 * constants on every call.
 */
#include "shared/config/flavor.h"

#include "shared/config/build_config.h"

namespace orlix {

QString flavorName(Flavor flavor)
{
    return flavor == Flavor::develop ? QStringLiteral("develop") : QStringLiteral("production");
}

std::optional<Flavor> flavorFromName(QStringView name)
{
    // The match is exact and case-sensitive: "Develop" gives nullopt.
    if (name == u"develop")
        return Flavor::develop;
    if (name == u"production")
        return Flavor::production;
    return std::nullopt;
}

QString toString(Flavor flavor)
{
    return QStringLiteral("Flavor.") + flavorName(flavor);
}

// The function-local static is initialised on the first call, and that initialisation is
// thread-safe.
Flavor currentFlavor()
{
    // CMake refuses any other name, so this cannot fall through in practice.
    static const Flavor flavor = flavorFromName(QString::fromLatin1(build::flavorName)).value_or(Flavor::production);
    return flavor;
}

QString ApiBases::production()
{
    return QString::fromUtf8(build::productionApiBase);
}

QString ApiBases::development()
{
    return QString::fromUtf8(build::developmentApiBase);
}

QString ApiBases::cloud()
{
    return QString::fromUtf8(build::cloudApiBase);
}

QString ApiBases::forFlavor(Flavor flavor)
{
    return flavor == Flavor::production ? production() : development();
}

} // namespace orlix
