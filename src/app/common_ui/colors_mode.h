/*
 * Supplies the interface's colours as 0xAARRGGBB values, from members that keep no state. The base
 * class holds what the themes have in common, and four final classes fill in the inactive switch
 * colour and the two orange gradient ends. Code that draws can hold a ColorsModeInterface
 * reference and read a colour without knowing which theme is behind it. A shared colour that must
 * start to differ by theme has to become virtual and be given in all four classes.
 */
#pragma once

#include <QColor>

namespace orlix {

// One colour set of the interface. The four sets share every value except the
// three virtual members, so the shared values live here once.
class ColorsModeInterface {
public:
    // Virtual so that a theme deleted through a ColorsModeInterface pointer runs its own
    // destructor.
    virtual ~ColorsModeInterface() = default;

    // The value follows light or dark, not desktop or phone: 0xFF606875 in both dark sets,
    // 0xFFD9D9D9 in both light ones.
    virtual QRgb inactiveSwitchColor() const = 0;
    virtual QRgb orangeGradientStart() const = 0;
    virtual QRgb orangeGradientEnd() const = 0;

    // Plain colours.
    QRgb darkBlue() const { return 0xFF1A1D34; }
    QRgb extraDarkBlue() const { return 0xFF2B2B2B; }
    QRgb blueGrey() const { return 0xFF1D1F31; }
    QRgb backgroundPrimaryIconButton() const { return 0xFF141624; }
    QRgb textFieldBlack() const { return 0xFF2A2D44; }
    QRgb textBlack() const { return 0xFF101010; }
    // Equal to hintTextColor() but a separate constant, so a change here leaves that one as it
    // was.
    QRgb greyTextFieldHintColor() const { return 0xFF7C7F90; }
    QRgb greyTextColor() const { return 0xFFAEB1C2; }
    QRgb greyLight() const { return 0xFFAFAFAF; }
    QRgb greyExtraLight() const { return 0xFFAAAAAA; }
    QRgb divider() const { return 0xFF727272; }
    QRgb purple() const { return 0xFF303348; }
    QRgb secondaryIconColor() const { return 0xFF434363; }
    QRgb blueText() const { return 0xFF147AFF; }
    QRgb inactiveText() const { return 0xFF9C9C9C; }
    QRgb redAccent() const { return 0xFFE54643; }
    QRgb redDark() const { return 0xFFFF0000; }
    QRgb yellow() const { return 0xFFFFF600; }
    QRgb greenDark() const { return 0xFF14AE5C; }
    QRgb greenLight() const { return 0xFF67D188; }
    QRgb navigationBarSelectedItem() const { return 0xFFFAC637; }
    QRgb trafficProgress() const { return 0xFF67CF86; }
    QRgb trafficProgressBackground() const { return 0xFF232F54; }
    QRgb connectionHistoryProblem() const { return 0xFFFC605B; }
    QRgb connectionHistorySuccess() const { return 0xFF60C37F; }
    QRgb connectionHistoryPeriodText() const { return 0xFF0F1218; }
    QRgb connectionHistoryPeriodSelected() const { return 0xFFD7AA35; }

    // The three members that only a theme getter reads.
    QRgb hintTextColor() const { return 0xFF7C7F90; }
    QRgb activeBlue() const { return 0xFF147AFF; } // blueText and activeSwitchColor
    QRgb connectionHistoryPeriodRangeColor() const { return 0xFF434363; }

    // Gradient ends.
    QRgb bgGradientStart() const { return 0xFF2A2B47; }
    QRgb bgGradientEnd() const { return 0xFF05050B; }
    QRgb deactiveLinearGradientStart() const { return 0xFF564883; }
    QRgb deactiveLinearGradientEnd() const { return 0xFF13101D; }
    QRgb circleGradientStart() const { return 0xFF3B325A; }
    QRgb circleGradientEnd() const { return 0xFF14101E; }
    QRgb blueGradientStart() const { return 0xFF3D83FF; }
    QRgb blueGradientEnd() const { return 0xFF236DDF; }
    QRgb greenGradientStart() const { return 0xFF019E8B; }
    QRgb greenGradientEnd() const { return 0xFF01564C; }

    // White and black, plain and at 10 % … 90 % opacity.
    QRgb white() const { return 0xFFFFFFFF; }
    QRgb black() const { return 0xFF000000; }
    // percent is 10, 20, … 90; anything else is clamped to 0..100.
    QRgb whiteAt(int percent) const { return withAlphaPercent(white(), percent); }
    // Only the alpha byte differs from black(): blackAt(50) is 0x80000000.
    QRgb blackAt(int percent) const { return withAlphaPercent(black(), percent); }

    // The alpha byte is percent % of 255, rounded half up (50 % is 0x80).
    static QRgb withAlphaPercent(QRgb rgb, int percent);
};

// Holds the same three values as DarkPhoneModeColors; the classes are independent, so a change
// meant for both must be made twice.
class DarkDesktopModeColors final : public ColorsModeInterface {
public:
    QRgb inactiveSwitchColor() const override { return 0xFF606875; }
    QRgb orangeGradientStart() const override { return 0xFFD8AE35; }
    QRgb orangeGradientEnd() const override { return 0xFFD4773C; }
};

class DarkPhoneModeColors final : public ColorsModeInterface {
public:
    QRgb inactiveSwitchColor() const override { return 0xFF606875; }
    QRgb orangeGradientStart() const override { return 0xFFD8AE35; }
    QRgb orangeGradientEnd() const override { return 0xFFD4773C; }
};

// Differs from the dark sets only in the inactive switch colour.
class LightDesktopModeColors final : public ColorsModeInterface {
public:
    QRgb inactiveSwitchColor() const override { return 0xFFD9D9D9; }
    QRgb orangeGradientStart() const override { return 0xFFD8AE35; }
    QRgb orangeGradientEnd() const override { return 0xFFD4773C; }
};

class LightPhoneModeColors final : public ColorsModeInterface {
public:
    QRgb inactiveSwitchColor() const override { return 0xFFD9D9D9; }
    // One step from the other three sets in red and in blue: D9 and 36 where they have D8 and 35.
    QRgb orangeGradientStart() const override { return 0xFFD9AE36; }
    // Here only the green byte differs, 78 against 77.
    QRgb orangeGradientEnd() const override { return 0xFFD4783C; }
};

} // namespace orlix
