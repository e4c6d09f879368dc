#pragma once

#include "app/services/version_check/update_config_source.h"

#include <memory>

namespace orlix {

class AppConfigStore;

// The version check's view of the remote configuration store.
class AppConfigUpdateSource final : public UpdateConfigSource {
public:
    explicit AppConfigUpdateSource(std::shared_ptr<AppConfigStore> store) : store_(std::move(store)) {}

    QCoro::Task<> initialize() override;
    std::optional<UpdateSection> updateSection() const override;

private:
    std::shared_ptr<AppConfigStore> store_;
};

} // namespace orlix
