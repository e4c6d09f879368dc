/*
 * Carries calls from QML to the kit's rule functions and brings the answers back in types QML can
 * read. On the way in, plain ints become enums and loose variants become optionals; on the way
 * out, structs become maps and lists, and assets become URLs. The helpers at the top settle what
 * counts as out of range or not given. The icon and flag URLs built here use the id format that
 * KitImageProvider parses.
 */
#include "app/common_ui/kit_rules_object.h"

#include "app/common_ui/app_enums.h"
#include "app/common_ui/app_platform_config.h"
#include "app/common_ui/circle_flags.h"
#include "app/common_ui/control_rules.h"
#include "app/common_ui/kit_image_provider.h"
#include "app/common_ui/kit_setup.h"
#include "app/common_ui/labelled_text.h"
#include "app/common_ui/text_link_boxes.h"
#include "app/l10n/app_localizations.h"

#include <QJSValue>
#include <QTextDocumentFragment>

namespace orlix {

namespace {

// Turns an int from QML into an enum without leaving its range: with a count of 4, 3 stays 3,
// while 4 and -1 become 0. The counts are written out at the calls, so an enumerator added at the
// end reads as the first one until its count is raised there.
template <typename Enum>
Enum enumFrom(int value, int count)
{
    return static_cast<Enum>(value >= 0 && value < count ? value : 0);
}

// Both undefined and null from QML count as not given; false, 0 and empty text are values.
bool isGiven(const QVariant &value)
{
    return value.isValid() && !value.isNull();
}

// Keeps three states apart, so a rule can tell an omitted flag from one set to false.
std::optional<bool> optionalBool(const QVariant &value)
{
    if (!isGiven(value))
        return std::nullopt;
    return value.toBool();
}

std::optional<QString> optionalString(const QVariant &value)
{
    if (!isGiven(value))
        return std::nullopt;
    return value.toString();
}

std::optional<double> optionalNumber(const QVariant &value)
{
    if (!isGiven(value))
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

std::optional<Qt::Alignment> optionalAlignment(const QVariant &value)
{
    if (!isGiven(value))
        return std::nullopt;
    bool ok = false;
    const int flags = value.toInt(&ok);
    if (!ok)
        return std::nullopt;
    // The int holds Qt's alignment flags, possibly combined, and is not checked for unknown bits.
    return Qt::Alignment(flags);
}

// A JavaScript object can arrive in a QVariant still wrapped as a QJSValue. This makes it a plain
// value before AppLinearGradient reads it.
QVariant unwrap(const QVariant &value)
{
    if (value.canConvert<QJSValue>())
        return value.value<QJSValue>().toVariant();
    return value;
}

const AppLocalizations &tableOf(const QString &language)
{
    const AppLocalizations *table = AppLocalizations::forLanguage(language);
    // An unknown language falls back to English, which must therefore have a table of its own.
    return table ? *table : *AppLocalizations::forLanguage(u"en");
}

} // namespace

KitRulesObject::KitRulesObject(QObject *parent) : QObject(parent)
{
    // Done on construction, ahead of the methods below that ask for the phone flag or the form
    // factor.
    AppPlatformConfig::init();
}

QString KitRulesObject::flagFallbackKey() const
{
    // Qualified because inside the class the plain name means this method and not the constant.
    return QString::fromLatin1(orlix::flagFallbackKey);
}

QString KitRulesObject::flagFallbackIcon() const
{
    return QString::fromLatin1(flagFallbackIconPath);
}

QColor KitRulesObject::hoverColor() const
{
    // White at 4 percent, an alpha of about 10 out of 255. fromRgba keeps that alpha, while the
    // QColor constructor taking a QRgb would make the colour opaque.
    return QColor::fromRgba(withOpacity(0xFFFFFFFF, 0.04));
}

QColor KitRulesObject::fieldErrorColor() const
{
    return QColor::fromRgba(0xFFFF6B6B);
}

QColor KitRulesObject::focusRingOuterColor() const
{
    return QColor::fromRgba(0xFF000000);
}

QColor KitRulesObject::focusRingInnerColor() const
{
    return QColor::fromRgba(0xFFFFFFFF);
}

QUrl KitRulesObject::asset(const QString &assetPath) const
{
    return kit::assetUrl(assetPath);
}

bool KitRulesObject::isVectorAsset(const QString &assetPath) const
{
    return isVectorAssetPath(assetPath);
}

QUrl KitRulesObject::tintedIcon(const QString &assetPath, const QColor &color) const
{
    // An asset that is not bundled gives an empty URL, so QML has nothing to load and the provider
    // is not asked for an image it could only log and leave clear.
    if (!kit::isBundledAsset(assetPath))
        return {};
    return QUrl(QStringLiteral("image://kit/") + kit::KitImageProvider::tintId(assetPath, color));
}

QUrl KitRulesObject::gradientIcon(const QString &assetPath, const QVariant &gradient) const
{
    // Unwrapped first, as the map may come from script. A gradient that cannot be read gives an
    // empty URL, just as an unknown asset does.
    const auto parsed = AppLinearGradient::fromVariant(unwrap(gradient));
    if (!parsed || !kit::isBundledAsset(assetPath))
        return {};
    return QUrl(QStringLiteral("image://kit/") + kit::KitImageProvider::gradientId(assetPath, *parsed));
}

QString KitRulesObject::flagCode(const QString &flagPathIcon) const
{
    // QML gets an empty string where no code could be made out, in place of an empty optional.
    return normalizeFlagCode(flagPathIcon).value_or(QString());
}

QUrl KitRulesObject::flagImage(const QString &normalizedCode) const
{
    // The file is looked up only to learn whether the flag exists; the URL carries the code, and
    // the provider finds the file again.
    if (kit::flagFile(normalizedCode).isEmpty())
        return {};
    return QUrl(QStringLiteral("image://kit/") + kit::KitImageProvider::flagId(normalizedCode));
}

QString KitRulesObject::escapeText(const QString &text) const
{
    // Escaping comes first, or the added breaks would be escaped as well. The text a<b, a newline
    // and c becomes a&lt;b<br>c.
    return text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
}

QString KitRulesObject::plainText(const QString &text, bool markup) const
{
    // Text that is not markup, or does not look like it, comes back untouched with its line
    // breaks.
    if (!markup || !Qt::mightBeRichText(text))
        return text;
    // simplified() folds line breaks and runs of spaces into single spaces, so <b>One</b><br>two
    // becomes "One two".
    return QTextDocumentFragment::fromHtml(text).toPlainText().simplified();
}

QVariantList KitRulesObject::textLinks(const QString &text) const
{
    QVariantList links;
    // Target and text do not depend on the layout, so the layout options stay at their defaults
    // and the boxes are left out.
    for (const kit::TextLink &link : kit::textLinkBoxes(text, {}))
        links << QVariantMap{{QStringLiteral("href"), link.href}, {QStringLiteral("text"), link.text}};
    return links;
}

QVariantList KitRulesObject::textLinkBoxes(const QString &text, const QFont &font, double width,
                                           int horizontalAlignment) const
{
    QVariantList links;
    const auto found = kit::textLinkBoxes(text, {font, width, Qt::Alignment(horizontalAlignment)});
    for (const kit::TextLink &link : found) {
        // The boxes stay grouped under their link, since one link can have several.
        QVariantList boxes;
        for (const QRectF &box : link.boxes)
            boxes << box;
        links << QVariantMap{
            {QStringLiteral("href"), link.href}, {QStringLiteral("text"), link.text}, {QStringLiteral("boxes"), boxes}};
    }
    return links;
}

QString KitRulesObject::labelled(const QString &label, const QString &value, const QString &language) const
{
    return kit::labelled(label, value, language);
}

QVariantMap KitRulesObject::labelledParts(const QString &label, const QString &language) const
{
    const kit::LabelledParts parts = kit::labelledParts(label, language);
    return {{QStringLiteral("before"), parts.before}, {QStringLiteral("after"), parts.after}};
}

bool KitRulesObject::buttonEnabled(int type, bool hasOnPressed) const
{
    return kit::appButtonEnabled(enumFrom<ButtonType>(type, 6), hasOnPressed);
}

QVariantMap KitRulesObject::buttonBackground(int type, const QVariant &givenGradient) const
{
    const auto given = AppLinearGradient::fromVariant(unwrap(givenGradient));
    // The themes are made for dark brightness whatever the caller shows, so the background does
    // not follow a light setting.
    const kit::ButtonBackground background =
        kit::appButtonBackground(enumFrom<ButtonType>(type, 6), given, UIThemes(Brightness::dark));
    QVariantMap result{{QStringLiteral("color"), QColor::fromRgba(background.color)}};
    // The key is present even without a gradient, holding an invalid variant, so QML reads
    // undefined and can fall back to the colour.
    result.insert(QStringLiteral("gradient"),
                  background.gradient ? QVariant(background.gradient->toVariant()) : QVariant());
    return result;
}

bool KitRulesObject::inkWellEnabled(bool hasOnTap, const QVariant &isEnabled) const
{
    return kit::inkWellEnabled(hasOnTap, optionalBool(isEnabled));
}

bool KitRulesObject::inkWellShowsClickCursor(bool enabled, const QVariant &showClickCursor) const
{
    return kit::inkWellShowsClickCursor(enabled, optionalBool(showClickCursor));
}

QString KitRulesObject::passwordEyeIcon(bool hasPasswordToggle, const QString &text, bool obscured) const
{
    return kit::passwordEyeIcon(hasPasswordToggle, text, obscured);
}

double KitRulesObject::segmentedWheelOffset(double current, double pixelDeltaY, double angleDeltaY,
                                            double maxScrollExtent, bool laidOut) const
{
    // The two wheel deltas are first reduced to one distance in pixels, so the offset rule deals
    // with a single unit.
    return kit::segmentedWheelOffset(current, kit::wheelDeltaPixels(pixelDeltaY, angleDeltaY), maxScrollExtent,
                                     laidOut);
}

bool KitRulesObject::segmentedTapReports(int selectedIndex, int tappedIndex) const
{
    return kit::segmentedTapReports(selectedIndex, tappedIndex);
}

QVariantMap KitRulesObject::alertActions(bool hasCancel, bool singleAction, const QVariant &okText,
                                         const QVariant &cancelText, const QVariant &okAlignment,
                                         const QVariant &cancelAlignment, const QVariant &okRightPadding,
                                         const QVariant &cancelLeftPadding, const QString &noButtonText) const
{
    // Collects what the dialog was given and leaves the rest unset, so alertActions() can tell a
    // missing text, alignment or padding from a chosen one. The map returned has an entry for
    // every key, whatever was left out.
    kit::AlertActionOptions options;
    options.hasCancel = hasCancel;
    options.singleAction = singleAction;
    options.okText = optionalString(okText);
    options.cancelText = optionalString(cancelText);
    options.okAlignment = optionalAlignment(okAlignment);
    options.cancelAlignment = optionalAlignment(cancelAlignment);
    options.okRightPadding = optionalNumber(okRightPadding);
    options.cancelLeftPadding = optionalNumber(cancelLeftPadding);
    const kit::AlertActions actions = kit::alertActions(options, noButtonText);
    return {
        {QStringLiteral("hasCancel"), actions.hasCancel},
        {QStringLiteral("okText"), actions.okText},
        {QStringLiteral("cancelText"), actions.cancelText},
        {QStringLiteral("okAlignment"), static_cast<int>(actions.okAlignment)},
        {QStringLiteral("cancelAlignment"), static_cast<int>(actions.cancelAlignment)},
        {QStringLiteral("okRightPadding"), actions.okRightPadding},
        {QStringLiteral("cancelLeftPadding"), actions.cancelLeftPadding},
    };
}

bool KitRulesObject::errorScreenShowsError(bool showError, bool isLoading) const
{
    return kit::errorScreenShowsError(showError, isLoading);
}

bool KitRulesObject::pullToRefreshArmed(double pullDistance, double extent) const
{
    return kit::pullToRefreshArmed(pullDistance, extent);
}

double KitRulesObject::pullToRefreshProgress(double pullDistance, double extent, bool refreshing) const
{
    return kit::pullToRefreshProgress(pullDistance, extent, refreshing);
}

bool KitRulesObject::customScrollbarShown(bool keepOnPhone) const
{
    // The phone test is made here, so QML passes only its own wish to keep the bar.
    return kit::customScrollbarShown(AppPlatformConfig::isPhone(), keepOnPhone);
}

QString KitRulesObject::adaptiveChoice(bool hasPhoneChild, bool hasDesktopChild) const
{
    // Without a default label the compiler can warn when a choice is added. The fallback case
    // leaves the switch and shares the final return, which also gives unexpected values an answer.
    switch (kit::adaptiveScreenChoice(AppPlatformConfig::formFactor(), hasPhoneChild, hasDesktopChild)) {
    case kit::AdaptiveChoice::phone:
        return QStringLiteral("phone");
    case kit::AdaptiveChoice::desktop:
        return QStringLiteral("desktop");
    case kit::AdaptiveChoice::fallback:
        break;
    }
    return QStringLiteral("fallback");
}

QString KitRulesObject::sidebarIcon(int item) const
{
    // An index outside the four items gives the first item's icon, and sidebarName maps it the
    // same way, so icon and name stay matched.
    return QString::fromLatin1(info(enumFrom<SidebarItems>(item, 4)).iconPath);
}

QString KitRulesObject::settingsMenuIcon(int item) const
{
    return QString::fromLatin1(info(enumFrom<SettingsMenuItems>(item, 15)).iconPath);
}

QString KitRulesObject::languageName(int language) const
{
    // Takes no table, unlike the two menu name lookups below: the name does not depend on the
    // language in use.
    return fetchName(enumFrom<LanguageFlags>(language, 6));
}

QString KitRulesObject::languageFlagCode(int language) const
{
    return QString::fromLatin1(info(enumFrom<LanguageFlags>(language, 6)).flagCode);
}

QString KitRulesObject::sidebarName(int item, const QString &language) const
{
    return fetchName(enumFrom<SidebarItems>(item, 4), tableOf(language));
}

QString KitRulesObject::settingsMenuName(int item, const QString &language) const
{
    // The count of 15 has to match the one in settingsMenuIcon, or an item could show one entry's
    // icon beside another's name.
    return fetchName(enumFrom<SettingsMenuItems>(item, 15), tableOf(language));
}

} // namespace orlix
