#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace orlix {

enum class Flavor { develop, production };

// "develop" or "production": how the build names the flavour.
QString flavorName(Flavor flavor);
std::optional<Flavor> flavorFromName(QStringView name);
// "Flavor.develop"
QString toString(Flavor flavor);

// The flavour this build was made with.
Flavor currentFlavor();

// The backend bases of the build: https origins of backend hosts plus "/api".
struct ApiBases {
    static QString production();
    static QString development();
    static QString cloud();
    static QString forFlavor(Flavor flavor);
};

} // namespace orlix
