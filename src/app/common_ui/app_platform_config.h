#pragma once

#include "app/common_ui/colors_mode.h"
#include "app/common_ui/layout_constants.h"

#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace orlix {

// linuxOS: the compilers' GNU modes define `linux` as a macro.
enum class AppOS { android, iOS, macOS, windows, linuxOS };
enum class AppFormFactor { phone, desktop };

// "AppOS.linux", "AppFormFactor.desktop".
QString toString(AppOS os);
QString toString(AppFormFactor formFactor);

// The operating system this build runs on.
AppOS currentAppOS();
// The operating system alone decides: phones are phones, the rest is desktop.
AppFormFactor detectFormFactor(AppOS os);

// A value that is set exactly once. Reading it unset or setting it twice is a
// programming error that names the field.
template <typename T>
class AssignOnce {
public:
    explicit AssignOnce(const char *name) : name_(name) {}

    const T &get() const
    {
        if (!value_)
            throw std::logic_error(std::string("AppPlatformConfig: ") + name_ + " was read before init");
        return *value_;
    }

    void set(T value)
    {
        if (value_)
            throw std::logic_error(std::string("AppPlatformConfig: ") + name_ + " was set twice");
        value_.emplace(std::move(value));
    }

    bool isSet() const { return value_.has_value(); }

private:
    const char *name_;
    std::optional<T> value_;
};

// The fields behind AppPlatformConfig. The process keeps one; tests make their
// own to see the not-initialised state.
class PlatformConfigFields {
public:
    // Fills every field for the given system, in the documented order. A
    // second call returns at once and changes nothing.
    void init(AppOS os);
    bool isInitialised() const { return initialised_; }

    AppOS os() const { return os_.get(); }
    AppFormFactor formFactor() const { return formFactor_.get(); }
    bool isPhone() const { return formFactor() == AppFormFactor::phone; }
    bool isDesktop() const { return formFactor() == AppFormFactor::desktop; }

    const ButtonConstantsInterface &buttonConstants() const { return *buttonConstants_.get(); }
    const InputConstantsInterface &inputConstants() const { return *inputConstants_.get(); }
    const GeneralConstantsInterface &generalConstants() const { return *generalConstants_.get(); }
    const ColorsModeInterface &lightModeColors() const { return *lightModeColors_.get(); }
    const ColorsModeInterface &darkModeColors() const { return *darkModeColors_.get(); }
    const SettingsMenuItemConstants &settingsMenuConstants() const { return *settingsMenuConstants_.get(); }
    const ServersListConstants &serversListConstants() const { return *serversListConstants_.get(); }
    const HomeViewConstats &homeViewConstants() const { return *homeViewConstants_.get(); }

private:
    std::unique_ptr<ColorsModeInterface> fetchColorsMode(bool dark) const;

    bool initialised_ = false;
    AssignOnce<AppOS> os_{"os"};
    AssignOnce<AppFormFactor> formFactor_{"formFactor"};
    AssignOnce<std::shared_ptr<const ButtonConstantsInterface>> buttonConstants_{"buttonConstants"};
    AssignOnce<std::shared_ptr<const InputConstantsInterface>> inputConstants_{"inputConstants"};
    AssignOnce<std::shared_ptr<const GeneralConstantsInterface>> generalConstants_{"generalConstants"};
    AssignOnce<std::shared_ptr<const ColorsModeInterface>> lightModeColors_{"lightModeColors"};
    AssignOnce<std::shared_ptr<const ColorsModeInterface>> darkModeColors_{"darkModeColors"};
    AssignOnce<std::shared_ptr<const SettingsMenuItemConstants>> settingsMenuConstants_{"settingsMenuConstants"};
    AssignOnce<std::shared_ptr<const ServersListConstants>> serversListConstants_{"serversListConstants"};
    AssignOnce<std::shared_ptr<const HomeViewConstats>> homeViewConstants_{"homeViewConstants"};
};

// Which system and form factor the process runs on, and the constant sets
// every view reads. Filled once at start-up, before the first view.
class AppPlatformConfig {
public:
    AppPlatformConfig() = delete;

    // For the system this build runs on; a second call changes nothing.
    static void init();
    static const PlatformConfigFields &fields();

    static AppOS os() { return fields().os(); }
    static AppFormFactor formFactor() { return fields().formFactor(); }
    static bool isPhone() { return fields().isPhone(); }
    static bool isDesktop() { return fields().isDesktop(); }
    static const ButtonConstantsInterface &buttonConstants() { return fields().buttonConstants(); }
    static const InputConstantsInterface &inputConstants() { return fields().inputConstants(); }
    static const GeneralConstantsInterface &generalConstants() { return fields().generalConstants(); }
    static const ColorsModeInterface &lightModeColors() { return fields().lightModeColors(); }
    static const ColorsModeInterface &darkModeColors() { return fields().darkModeColors(); }
    static const SettingsMenuItemConstants &settingsMenuConstants() { return fields().settingsMenuConstants(); }
    static const ServersListConstants &serversListConstants() { return fields().serversListConstants(); }
    static const HomeViewConstats &homeViewConstants() { return fields().homeViewConstants(); }
};

} // namespace orlix
