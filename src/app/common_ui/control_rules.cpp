/*
 * Turns the state of a control into the values its view needs: whether it is enabled, what it is
 * painted with, how far it scrolls, which child it shows. The functions are pure: they keep
 * nothing between calls, so the caller passes in the current state each time. Optional arguments
 * stand for settings the caller may leave out, and an explicit value replaces the default.
 * Measurements that are not finite or have no extent lead to a neutral answer instead of spreading
 * into the layout.
 */
#include "app/common_ui/control_rules.h"

#include <algorithm>
#include <cmath>

namespace orlix::kit {

bool appButtonEnabled(ButtonType type, bool hasOnPressed)
{
    return hasOnPressed && type != ButtonType::Loading && type != ButtonType::Disable;
}

ButtonBackground appButtonBackground(ButtonType type, const std::optional<AppLinearGradient> &given,
                                     const UIThemes &theme)
{
    ButtonBackground result;
    // Decided before the type is looked at, so even a Loading or Disable button shows the given
    // gradient; color then stays 0.
    if (given) {
        result.gradient = given;
        return result;
    }
    switch (type) {
    case ButtonType::Primary:
        result.gradient = theme.buttonGradientPrimary();
        break;
    case ButtonType::Secondary:
        result.gradient = theme.buttonGradientSecondary();
        break;
    case ButtonType::Blue:
        result.gradient = theme.buttonGradientBlue();
        break;
    case ButtonType::Transparent:
        result.color = 0x00000000;
        break;
    case ButtonType::Loading:
        result.color = 0xFF236DDF;
        break;
    case ButtonType::Disable:
        result.color = theme.buttonBackgroundDisable().rgba();
        break;
    }
    return result;
}

bool inkWellEnabled(bool hasOnTap, std::optional<bool> isEnabled)
{
    // An explicit true enables the control even without a tap handler, and an explicit false
    // disables it despite one.
    return isEnabled.value_or(hasOnTap);
}

bool inkWellShowsClickCursor(bool enabled, std::optional<bool> showClickCursor)
{
    return showClickCursor.value_or(enabled);
}

QString passwordEyeIcon(bool hasPasswordToggle, QStringView text, bool obscured)
{
    if (!hasPasswordToggle || text.isEmpty())
        return {};
    return obscured ? QStringLiteral("assets/desktop_icons/eye_closed.svg")
                    : QStringLiteral("assets/desktop_icons/eye.svg");
}

double segmentedWheelOffset(double current, double wheelDeltaY, double maxScrollExtent, bool laidOut)
{
    if (!laidOut || !std::isfinite(current) || !std::isfinite(wheelDeltaY) || !std::isfinite(maxScrollExtent))
        return std::isfinite(current) ? current : 0;
    // With current 80, a delta of 100 and an extent of 150 the sum 180 is cut to 150. The inner
    // max keeps the upper bound from falling below 0, which std::clamp does not allow.
    return std::clamp(current + wheelDeltaY, 0.0, std::max(0.0, maxScrollExtent));
}

bool segmentedTapReports(int selectedIndex, int tappedIndex)
{
    // With nothing selected (-1), a tap on any item from 0 up reports.
    return tappedIndex >= 0 && tappedIndex != selectedIndex;
}

double wheelDeltaPixels(double pixelDeltaY, double angleDeltaY)
{
    // Qt counts a turn away from the user as positive; the offset grows the
    // other way, as the row scrolls on towards its end.
    if (pixelDeltaY != 0 && std::isfinite(pixelDeltaY))
        return -pixelDeltaY;
    if (!std::isfinite(angleDeltaY))
        return 0;
    // One notch towards the user is -120 and gives +100; a half notch of -60 gives +50.
    return -angleDeltaY / 120.0 * 100.0;
}

AlertActions alertActions(const AlertActionOptions &options, const QString &noButtonText)
{
    AlertActions actions;
    actions.hasCancel = options.hasCancel;
    actions.okText = options.okText.value_or(QString::fromLatin1(houseAlertDefaultOkText));
    actions.cancelText = options.cancelText.value_or(noButtonText);
    actions.okAlignment =
        options.okAlignment.value_or(options.hasCancel ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignCenter);
    actions.cancelAlignment = options.cancelAlignment.value_or(Qt::AlignLeft | Qt::AlignVCenter);
    // Depends on singleAction, not on hasCancel, unlike the alignment above; the two options are
    // read independently.
    actions.okRightPadding = options.okRightPadding.value_or(options.singleAction ? 0.0 : 30.0);
    actions.cancelLeftPadding = options.cancelLeftPadding.value_or(30.0);
    return actions;
}

bool errorScreenShowsError(bool showError, bool isLoading)
{
    return showError && !isLoading;
}

bool pullToRefreshArmed(double pullDistance, double extent)
{
    // Written as a negation so that a NaN extent is refused along with zero and negative ones.
    if (!(extent > 0) || !std::isfinite(pullDistance))
        return false;
    return pullDistance >= extent / 6.0;
}

double pullToRefreshProgress(double pullDistance, double extent, bool refreshing)
{
    if (refreshing)
        return 1;
    if (!(extent > 0) || !std::isfinite(pullDistance))
        return 0;
    // Reaches 1 at the distance where pullToRefreshArmed() turns true: with an extent of 600 that
    // is 100, and a pull of 50 gives 0.5.
    return std::clamp(pullDistance / (extent / 6.0), 0.0, 1.0);
}

bool customScrollbarShown(bool isPhone, bool keepOnPhone)
{
    return !isPhone || keepOnPhone;
}

AdaptiveChoice adaptiveScreenChoice(AppFormFactor formFactor, bool hasPhoneChild, bool hasDesktopChild)
{
    if (formFactor == AppFormFactor::phone && hasPhoneChild)
        return AdaptiveChoice::phone;
    if (formFactor == AppFormFactor::desktop && hasDesktopChild)
        return AdaptiveChoice::desktop;
    // A missing child is not replaced by the one for the other form factor: a phone with only a
    // desktop child lands here.
    return AdaptiveChoice::fallback;
}

} // namespace orlix::kit
