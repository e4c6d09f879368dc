#pragma once

#include "app/common_ui/app_enums.h"
#include "app/common_ui/app_themes.h"

#include <QString>

#include <optional>

// The decisions of the kit's controls, apart from their drawing, so that they
// can be checked without a window. The QML controls ask KitRules, which calls
// these.
namespace orlix::kit {

// AppButton: taps count only with a handler and a type that takes taps.
bool appButtonEnabled(ButtonType type, bool hasOnPressed);

struct ButtonBackground {
    std::optional<AppLinearGradient> gradient;
    QRgb color = 0; // used when there is no gradient
};

// A given gradient wins over the type's, for every type.
ButtonBackground appButtonBackground(ButtonType type, const std::optional<AppLinearGradient> &given,
                                     const UIThemes &theme);

// CustomInkWell: enabled defaults to "has a tap handler"; the click cursor
// defaults to enabled.
bool inkWellEnabled(bool hasOnTap, std::optional<bool> isEnabled);
bool inkWellShowsClickCursor(bool enabled, std::optional<bool> showClickCursor);

// The password eye of CustomInputField: the icon path, or empty for none.
QString passwordEyeIcon(bool hasPasswordToggle, QStringView text, bool obscured);

// SegmentedControlWidget: the offset after a wheel turn, clamped to the
// scroll range; nothing moves before the row is laid out.
double segmentedWheelOffset(double current, double wheelDeltaY, double maxScrollExtent, bool laidOut);
// Only a tap on another item reports a change.
bool segmentedTapReports(int selectedIndex, int tappedIndex);
// A wheel event's vertical delta in pixels, positive towards the end of the
// content: the pixel delta when the device gives one, else 100 px per notch
// (120 eighths of a degree), as desktop scroll views move.
double wheelDeltaPixels(double pixelDeltaY, double angleDeltaY);

// The action row of the house alert.
struct AlertActions {
    bool hasCancel = false;
    QString okText;
    QString cancelText;
    Qt::Alignment okAlignment;
    Qt::Alignment cancelAlignment;
    double okRightPadding = 0;
    double cancelLeftPadding = 0;
};

struct AlertActionOptions {
    bool hasCancel = false;
    bool singleAction = false;
    std::optional<QString> okText;
    std::optional<QString> cancelText;
    std::optional<Qt::Alignment> okAlignment;
    std::optional<Qt::Alignment> cancelAlignment;
    std::optional<double> okRightPadding;
    std::optional<double> cancelLeftPadding;
};

// `noButtonText` is the cancel text when none is given.
AlertActions alertActions(const AlertActionOptions &options, const QString &noButtonText);
inline constexpr const char *houseAlertDefaultOkText = "Ok";
inline constexpr const char *errorAlertOkText = "OK";

// ErrorScreen shows its message and retry button only with an error that is
// not being retried.
bool errorScreenShowsError(bool showError, bool isLoading);

// PullToRefreshView: armed after a pull of a sixth of the extent.
bool pullToRefreshArmed(double pullDistance, double extent);
// The indicator's progress 0..1 (1 while refreshing).
double pullToRefreshProgress(double pullDistance, double extent, bool refreshing);

// CustomScrollbarWidget draws its bar on the desktop, and on the phone only
// with its keep flag.
bool customScrollbarShown(bool isPhone, bool keepOnPhone);

// AdaptiveScreen: which child to show.
enum class AdaptiveChoice { phone, desktop, fallback };
AdaptiveChoice adaptiveScreenChoice(AppFormFactor formFactor, bool hasPhoneChild, bool hasDesktopChild);

// A card with a border ring is this much larger on every side.
inline constexpr double cardBorderRing = 1;

} // namespace orlix::kit
