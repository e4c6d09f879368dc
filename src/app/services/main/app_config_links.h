#pragma once

#include "app/services/main/outside_links.h"

#include <memory>

namespace orlix {

class AppConfigStore;

// The outside links as the remote configuration gives them (its own rule:
// with a configuration its link, even none; without one the fallback).
class AppConfigLinks final : public ExternalLinkSource {
public:
    explicit AppConfigLinks(std::shared_ptr<const AppConfigStore> store) : store_(std::move(store)) {}

    std::optional<QUrl> externalLink(OutsideLink link, const QString &fallback) const override;

private:
    std::shared_ptr<const AppConfigStore> store_;
};

} // namespace orlix
