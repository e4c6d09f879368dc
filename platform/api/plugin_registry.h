#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

namespace orlix::platform {

// What the runner hands to the application library: the Linux implementations
// of the platform facilities, registered in a fixed order before the library
// loads. Keyed by each interface's kPluginId, so lookups work across the
// library boundary without relying on type identity.
class PluginRegistry {
public:
    template <typename Interface>
    void add(std::shared_ptr<Interface> plugin)
    {
        plugins_.insert(QString::fromLatin1(Interface::kPluginId), std::static_pointer_cast<void>(plugin));
        order_.append(QString::fromLatin1(Interface::kPluginId));
    }

    template <typename Interface>
    std::shared_ptr<Interface> get() const
    {
        return std::static_pointer_cast<Interface>(plugins_.value(QString::fromLatin1(Interface::kPluginId)));
    }

    QStringList registrationOrder() const { return order_; }

private:
    QHash<QString, std::shared_ptr<void>> plugins_;
    QStringList order_;
};

} // namespace orlix::platform
