#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqml.h>

namespace orlix {

// The kit's rules and asset look-ups for QML. Enumeration arguments arrive as
// numbers; one out of range counts as the first value.
class KitRulesObject : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(KitRules)
    QML_SINGLETON
    Q_PROPERTY(QString flagFallbackKey READ flagFallbackKey CONSTANT FINAL)
    Q_PROPERTY(QString flagFallbackIcon READ flagFallbackIcon CONSTANT FINAL)
    Q_PROPERTY(QColor hoverColor READ hoverColor CONSTANT FINAL)
    // A field's error under its text: the house red lightened until it reads
    // at 4.5:1 or better on every field surface of the kit.
    Q_PROPERTY(QColor fieldErrorColor READ fieldErrorColor CONSTANT FINAL)
    // The focus ring: a dark line outside a white one. Whatever colour the
    // ring lies on or beside, one of the two stands at least 4.5:1 from it,
    // so the ring shows on a blue switch as on the dark panels.
    Q_PROPERTY(QColor focusRingOuterColor READ focusRingOuterColor CONSTANT FINAL)
    Q_PROPERTY(QColor focusRingInnerColor READ focusRingInnerColor CONSTANT FINAL)
    Q_PROPERTY(double focusRingLineWidth MEMBER focusRingLineWidth_ CONSTANT FINAL)
    // The kit's fixed sizes and timings, read by the controls.
    Q_PROPERTY(int toggleDuration MEMBER toggleDuration_ CONSTANT FINAL)
    Q_PROPERTY(int iconButtonColorDuration MEMBER iconButtonColorDuration_ CONSTANT FINAL)
    Q_PROPERTY(int snackBarDuration MEMBER snackBarDuration_ CONSTANT FINAL)
    Q_PROPERTY(int logoTurnDuration MEMBER logoTurnDuration_ CONSTANT FINAL)
    Q_PROPERTY(int pullSettleDuration MEMBER pullSettleDuration_ CONSTANT FINAL)
    Q_PROPERTY(int pullCancelDuration MEMBER pullCancelDuration_ CONSTANT FINAL)
    Q_PROPERTY(int pullFinishDuration MEMBER pullFinishDuration_ CONSTANT FINAL)
    Q_PROPERTY(double inputHeight MEMBER inputHeight_ CONSTANT FINAL)
    Q_PROPERTY(double alertWidth MEMBER alertWidth_ CONSTANT FINAL)
    Q_PROPERTY(double alertRadius MEMBER alertRadius_ CONSTANT FINAL)
    Q_PROPERTY(double cardRadius MEMBER cardRadius_ CONSTANT FINAL)
    Q_PROPERTY(double appBarHeight MEMBER appBarHeight_ CONSTANT FINAL)
    Q_PROPERTY(double loadingIndicatorSize MEMBER loadingIndicatorSize_ CONSTANT FINAL)
    Q_PROPERTY(double backdropOpacity MEMBER backdropOpacity_ CONSTANT FINAL)
    Q_PROPERTY(double disabledCardOpacity MEMBER disabledCardOpacity_ CONSTANT FINAL)

public:
    explicit KitRulesObject(QObject *parent = nullptr);

    QString flagFallbackKey() const;
    QString flagFallbackIcon() const;
    // The overlay of a hovered tap target on the desktop.
    QColor hoverColor() const;
    QColor fieldErrorColor() const;
    QColor focusRingOuterColor() const;
    QColor focusRingInnerColor() const;

    // Assets.
    Q_INVOKABLE QUrl asset(const QString &assetPath) const;
    Q_INVOKABLE bool isVectorAsset(const QString &assetPath) const;
    Q_INVOKABLE QUrl tintedIcon(const QString &assetPath, const QColor &color) const;
    Q_INVOKABLE QUrl gradientIcon(const QString &assetPath, const QVariant &gradient) const;
    // The normalised code when there is a flag for it, else empty.
    Q_INVOKABLE QString flagCode(const QString &flagPathIcon) const;
    Q_INVOKABLE QUrl flagImage(const QString &normalizedCode) const;
    // Plain text made safe for a StyledText run; line breaks become <br>.
    Q_INVOKABLE QString escapeText(const QString &text) const;
    // What a screen reader reads of a shown text: with `markup` (a styled or
    // rich text), its tags and entities resolved; otherwise the text itself.
    Q_INVOKABLE QString plainText(const QString &text, bool markup) const;
    // The links of a styled or rich text in reading order, each
    // {href, text}; a link without words is left out.
    Q_INVOKABLE QVariantList textLinks(const QString &text) const;
    // The same links with where each is drawn in a word-wrapped text item of
    // that font, width and horizontal alignment: {href, text, boxes} with
    // one rectangle a line, so each link gets a focus ring of its own.
    Q_INVOKABLE QVariantList textLinkBoxes(const QString &text, const QFont &font, double width,
                                           int horizontalAlignment) const;
    // A given text joined with a value as the language needs it (see
    // labelled_text.h); bindings pass Texts.localeName.
    Q_INVOKABLE QString labelled(const QString &label, const QString &value, const QString &language) const;
    // {before, after} around a value the view draws itself.
    Q_INVOKABLE QVariantMap labelledParts(const QString &label, const QString &language) const;

    // AppButton.
    Q_INVOKABLE bool buttonEnabled(int type, bool hasOnPressed) const;
    // {gradient: map or undefined, color: colour}
    Q_INVOKABLE QVariantMap buttonBackground(int type, const QVariant &givenGradient) const;

    // CustomInkWell; `isEnabled` / `showClickCursor` undefined means "not given".
    Q_INVOKABLE bool inkWellEnabled(bool hasOnTap, const QVariant &isEnabled) const;
    Q_INVOKABLE bool inkWellShowsClickCursor(bool enabled, const QVariant &showClickCursor) const;

    // CustomInputField.
    Q_INVOKABLE QString passwordEyeIcon(bool hasPasswordToggle, const QString &text, bool obscured) const;

    // SegmentedControlWidget.
    Q_INVOKABLE double segmentedWheelOffset(double current, double pixelDeltaY, double angleDeltaY,
                                            double maxScrollExtent, bool laidOut) const;
    Q_INVOKABLE bool segmentedTapReports(int selectedIndex, int tappedIndex) const;

    // The house alert's action row: {hasCancel, okText, cancelText,
    // okAlignment, cancelAlignment, okRightPadding, cancelLeftPadding}.
    Q_INVOKABLE QVariantMap alertActions(bool hasCancel, bool singleAction, const QVariant &okText,
                                         const QVariant &cancelText, const QVariant &okAlignment,
                                         const QVariant &cancelAlignment, const QVariant &okRightPadding,
                                         const QVariant &cancelLeftPadding, const QString &noButtonText) const;

    Q_INVOKABLE bool errorScreenShowsError(bool showError, bool isLoading) const;
    Q_INVOKABLE bool pullToRefreshArmed(double pullDistance, double extent) const;
    Q_INVOKABLE double pullToRefreshProgress(double pullDistance, double extent, bool refreshing) const;
    Q_INVOKABLE bool customScrollbarShown(bool keepOnPhone) const;
    // "phone", "desktop" or "fallback".
    Q_INVOKABLE QString adaptiveChoice(bool hasPhoneChild, bool hasDesktopChild) const;

    // Enumeration data.
    Q_INVOKABLE QString sidebarIcon(int item) const;
    Q_INVOKABLE QString settingsMenuIcon(int item) const;
    Q_INVOKABLE QString languageName(int language) const;
    Q_INVOKABLE QString languageFlagCode(int language) const;
    // The display names in the interface language `language` (Texts.localeName),
    // English for a code without texts. The language is an argument so that a
    // binding follows a switch.
    Q_INVOKABLE QString sidebarName(int item, const QString &language) const;
    Q_INVOKABLE QString settingsMenuName(int item, const QString &language) const;

private:
    int toggleDuration_ = 200;
    int iconButtonColorDuration_ = 200;
    int snackBarDuration_ = 3000;
    int logoTurnDuration_ = 1000;
    int pullSettleDuration_ = 150;
    int pullCancelDuration_ = 300;
    int pullFinishDuration_ = 100;
    double inputHeight_ = 57;
    double alertWidth_ = 325;
    double alertRadius_ = 12;
    double cardRadius_ = 14;
    double appBarHeight_ = 36;
    double loadingIndicatorSize_ = 30;
    double backdropOpacity_ = 0.8;
    double disabledCardOpacity_ = 0.6;
    double focusRingLineWidth_ = 2;
};

} // namespace orlix
