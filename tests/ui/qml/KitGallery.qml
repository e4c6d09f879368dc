import QtQuick
import QtQuick.Controls.Basic
import Orlix.App

// Every control, dialog and frame of the kit in each of its states, one case
// at a time, for the screenshot test and for review. It lives with the tests:
// the application never shows it.
Rectangle {
    id: gallery

    component Case: QtObject {
        property string name
        property real caseWidth: 400
        property real caseHeight: 120
        property Component view
    }

    // The case on show, by index into `cases`.
    property int current: 0
    // Set by whoever shows the recovery case.
    property EndpointRecoveryController recovery: null
    readonly property var caseNames: {
        const names = [];
        for (let i = 0; i < cases.length; ++i)
            names.push(cases[i].name);
        return names;
    }
    readonly property var currentCase: cases[Math.max(0, Math.min(current, cases.length - 1))]
    readonly property var noop: function() {}
    readonly property var iconPaths: [
        "assets/desktop_icons/arrow_left.svg", "assets/desktop_icons/bell.svg",
        "assets/desktop_icons/bold_arrow_right.svg", "assets/desktop_icons/chat_send.svg",
        "assets/desktop_icons/checkbox.svg", "assets/desktop_icons/chevron_right.svg",
        "assets/desktop_icons/contacts_browser.svg", "assets/desktop_icons/contacts_mail.svg",
        "assets/desktop_icons/contacts_tlg.svg", "assets/desktop_icons/eye.svg",
        "assets/desktop_icons/eye_closed.svg", "assets/desktop_icons/global.svg", "assets/desktop_icons/heart.svg",
        "assets/desktop_icons/plus.svg", "assets/desktop_icons/red_heart.svg", "assets/desktop_icons/search.svg",
        "assets/desktop_icons/support.svg", "assets/desktop_icons/tight_arrow_right.svg",
        "assets/desktop_icons/home.svg", "assets/desktop_icons/servers.svg", "assets/desktop_icons/settings.svg",
        "assets/desktop_icons/profile.svg", "assets/desktop_icons/menu_settings.svg",
        "assets/desktop_icons/menu_plans.svg", "assets/desktop_icons/menu_faq.svg",
        "assets/desktop_icons/menu_contacts.svg", "assets/desktop_icons/menu_about.svg",
        "assets/desktop_icons/menu_logs.svg", "assets/desktop_icons/menu_engine_logs.svg",
        "assets/desktop_icons/menu_referrals.svg", "assets/desktop_icons/menu_devices.svg",
        "assets/desktop_icons/menu_history.svg", "assets/desktop_icons/menu_account.svg",
        "assets/desktop_icons/menu_exit.svg", "assets/icons/arrow_right.svg", "assets/icons/calendar.svg",
        "assets/icons/chevron_down.svg", "assets/icons/clock.svg", "assets/icons/connect.svg",
        "assets/icons/copy.svg", "assets/icons/device.svg", "assets/icons/faq_arrow.svg",
        "assets/icons/high_vpn_connection.svg", "assets/icons/medium_vpn_connection.svg",
        "assets/icons/low_vpn_connection.svg", "assets/icons/mail_ico.svg", "assets/icons/protocol.svg",
        "assets/icons/share.svg", "assets/icons/traffic_graph.svg", "assets/icons/x.svg"
    ]

    width: currentCase.caseWidth
    height: currentCase.caseHeight
    color: UIThemes.darkBlue

    Loader {
        id: stage
        objectName: "galleryStage"
        anchors.fill: parent
        sourceComponent: gallery.currentCase.view
    }

    // qmllint disable unqualified
    // The stage's Loader makes these components; Qt 6.4 refuses to make bound
    // ones there, so qmllint cannot see that `gallery` is this file's root.
    property list<QtObject> cases: [
        // AppButton: every type, without an action, with a gradient of its own.
        Case { name: "app_button_primary"; view: Component { Item { AppButton { x: 20; y: 20; width: 360; text: Texts.signIn; type: ButtonType.Primary; pressAction: gallery.noop } } } },
        Case { name: "app_button_secondary"; view: Component { Item { AppButton { x: 20; y: 20; width: 360; text: Texts.continueButton; type: ButtonType.Secondary; pressAction: gallery.noop } } } },
        Case { name: "app_button_transparent"; view: Component { Item { AppButton { x: 20; y: 20; width: 360; text: Texts.laterButtonTitle; type: ButtonType.Transparent; pressAction: gallery.noop } } } },
        Case { name: "app_button_blue"; view: Component { Item { AppButton { x: 20; y: 20; width: 360; text: Texts.registerButtonTitle; type: ButtonType.Blue; pressAction: gallery.noop } } } },
        Case { name: "app_button_loading"; view: Component { Item { AppButton { x: 20; y: 20; width: 360; text: Texts.signIn; type: ButtonType.Loading; pressAction: gallery.noop } } } },
        Case { name: "app_button_disable"; view: Component { Item { AppButton { x: 20; y: 20; width: 360; text: Texts.checkConfirmationButton; type: ButtonType.Disable; pressAction: gallery.noop } } } },
        Case { name: "app_button_no_action"; view: Component { Item { AppButton { x: 20; y: 20; width: 360; text: Texts.apply; type: ButtonType.Primary } } } },
        Case { name: "app_button_given_gradient"; view: Component { Item { AppButton { x: 20; y: 20; width: 360; text: Texts.updateButtonTitle; type: ButtonType.Disable; gradient: UIThemes.connectButtonLinearGradient } } } },
        Case { name: "app_button_long_text"; view: Component { Item { AppButton { x: 20; y: 20; width: 160; text: "A label far too long to fit on one line"; pressAction: gallery.noop } } } },

        // CustomInkWell.
        Case { name: "ink_well_enabled"; view: Component { Item { CustomInkWell { x: 20; y: 20; tapAction: gallery.noop; Rectangle { width: 160; height: 60; radius: 10; color: UIThemes.blueGrey; Text { anchors.centerIn: parent; text: Texts.send; color: "white"; font: UIThemes.body14Medium } } } } } },
        Case { name: "ink_well_disabled"; view: Component { Item { CustomInkWell { x: 20; y: 20; Rectangle { width: 160; height: 60; radius: 10; color: UIThemes.blueGrey; Text { anchors.centerIn: parent; text: Texts.closeButtonTitle; color: UIThemes.greyTextColor; font: UIThemes.body14Medium } } } } } },

        // Input fields.
        Case { name: "input_field_hint"; view: Component { Item { CustomInputField { x: 20; y: 20; width: 360; hintText: Texts.emailHint } } } },
        Case { name: "input_field_text"; view: Component { Item { CustomInputField { x: 20; y: 20; width: 360; hintText: Texts.emailHint; text: "user@example.com" } } } },
        Case { name: "input_field_password_obscured"; view: Component { Item { CustomInputField { x: 20; y: 20; width: 360; hintText: Texts.password; passwordToggle: true; initiallyObscured: true; text: "secret12" } } } },
        Case { name: "input_field_password_revealed"; view: Component { Item { CustomInputField { x: 20; y: 20; width: 360; hintText: Texts.password; passwordToggle: true; initiallyObscured: false; text: "secret12" } } } },
        Case { name: "input_field_password_empty"; view: Component { Item { CustomInputField { x: 20; y: 20; width: 360; hintText: Texts.password; passwordToggle: true; initiallyObscured: true } } } },
        Case { name: "input_field_error"; view: Component { Item { CustomInputField { x: 20; y: 20; width: 360; hintText: Texts.emailHint; text: "user@"; errorText: Texts.emailError } } } },
        Case { name: "input_field_error_long"; view: Component { Item { CustomInputField { x: 20; y: 20; width: 360; hintText: Texts.repeatePassword; passwordToggle: true; initiallyObscured: true; text: "secret12"; errorText: Texts.passwordsNotEquals } } } },
        Case { name: "input_field_prefix"; view: Component { Item { CustomInputField { x: 20; y: 20; width: 360; hintText: Texts.search; prefix: Component { Item { implicitWidth: 30; implicitHeight: 57; AssetIcon { anchors.verticalCenter: parent.verticalCenter; width: 18; height: 18; path: "assets/desktop_icons/search.svg"; color: UIThemes.textFieldHintGrey } } } } } } },
        Case { name: "text_field"; view: Component { Item { CustomTextField { x: 20; y: 20; width: 360; keyText: "galleryTextField"; hintText: Texts.refferalCode } } } },

        // Toggle.
        Case { name: "toggle_on"; caseWidth: 120; caseHeight: 70; view: Component { Item { AnimatedToggle { x: 20; y: 20; accessibleName: Texts.favouriteTitle; valueSwitch: true; changeAction: gallery.noop } } } },
        Case { name: "toggle_off"; caseWidth: 120; caseHeight: 70; view: Component { Item { AnimatedToggle { x: 20; y: 20; accessibleName: Texts.favouriteTitle; valueSwitch: false; changeAction: gallery.noop } } } },

        // Segmented control.
        Case { name: "segmented_first"; view: Component { Item { SegmentedControlWidget { x: 20; y: 20; width: 360; items: [Texts.today, Texts.yesterday, Texts.selectPeriod]; selectedIndex: 0; changeAction: gallery.noop } } } },
        Case { name: "segmented_overflow"; view: Component { Item { SegmentedControlWidget { x: 20; y: 20; width: 360; items: [Texts.low, Texts.medium, Texts.high, Texts.critical, Texts.refund, Texts.recommendations]; selectedIndex: 2; changeAction: gallery.noop } } } },

        // Flags.
        Case { name: "circle_flags"; caseHeight: 80; view: Component { Item { Row { x: 20; y: 20; spacing: 12; Repeater { model: ["ru", " GB ", "fr", "DE", "es", "tr", "us", "jp", "br"]; delegate: SafeCircleFlag { required property var modelData; flagPathIcon: modelData; size: 36 } } } } } },
        Case { name: "circle_flag_fallback"; caseHeight: 80; view: Component { Item { Row { x: 20; y: 20; spacing: 12; SafeCircleFlag { flagPathIcon: "XX"; size: 36 } SafeCircleFlag { flagPathIcon: ""; size: 36 } SafeCircleFlag { flagPathIcon: "zz"; size: 36 } } } } },

        // Snack bars.
        Case { name: "snack_bar_success"; caseHeight: 160; view: Component { Item { SnackBarWidget { id: s; duration: 3600000; Component.onCompleted: s.getSnackBar(Texts.passwordChanged, SnackBarType.Success) } } } },
        Case { name: "snack_bar_error"; caseHeight: 160; view: Component { Item { SnackBarWidget { id: s; duration: 3600000; Component.onCompleted: s.getSnackBar(Texts.errorNetworkConnectionMessage, SnackBarType.Error) } } } },

        // Icon button, spinner, pictures.
        Case { name: "icon_button"; caseWidth: 200; caseHeight: 80; view: Component { Item { Row { x: 20; y: 20; spacing: 16; IconButtonWidget { iconPath: "assets/desktop_icons/arrow_left.svg"; iconColor: "white"; backgroundColor: UIThemes.buttonPrimaryBackgroundIcon; radius: 8; iconSize: 10; tapAction: gallery.noop; accessibleName: Texts.back } IconButtonWidget { iconPath: "assets/icons/copy.svg"; iconColor: UIThemes.blueText; backgroundColor: UIThemes.blueGrey; radius: 18; tapAction: gallery.noop; accessibleName: Texts.copyTitle } } } } },
        Case { name: "loading_indicator"; caseWidth: 120; caseHeight: 70; view: Component { Item { LoadingIndicator { x: 20; y: 20; color: "white" } LoadingIndicator { x: 70; y: 20; color: UIThemes.blueText } } } },
        Case { name: "asset_icons"; caseWidth: 420; caseHeight: 220; view: Component { Item { Flow { x: 20; y: 20; width: 380; spacing: 14; Repeater { model: gallery.iconPaths; delegate: AssetIcon { required property var modelData; width: 24; height: 24; path: modelData } } } } } },
        Case { name: "asset_icons_tinted"; caseWidth: 420; caseHeight: 220; view: Component { Item { Flow { x: 20; y: 20; width: 380; spacing: 14; Repeater { model: gallery.iconPaths; delegate: AssetIcon { required property var modelData; width: 24; height: 24; path: modelData; color: UIThemes.navigationBarSelectedItemColor } } } } } },
        Case { name: "asset_icons_gradient"; caseWidth: 200; caseHeight: 80; view: Component { Item { Row { x: 20; y: 20; spacing: 16; Repeater { model: ["assets/desktop_icons/servers.svg", "assets/desktop_icons/settings.svg", "assets/desktop_icons/profile.svg"]; delegate: Image { required property var modelData; width: 32; height: 32; sourceSize.width: 32; sourceSize.height: 32; source: KitRules.gradientIcon(modelData, UIThemes.buttonGradientSecondary) } } } } } },
        Case { name: "asset_image"; caseWidth: 200; caseHeight: 160; view: Component { Item { AssetImage { x: 20; y: 20; width: 160; height: 120; fillMode: Image.PreserveAspectFit; path: "assets/images/empty_servers.png" } } } },

        // The alert family.
        Case { name: "alert_ok_only"; caseHeight: 260; view: Component { Item { NotificationAlertDialog { title: Texts.deleteAccountEmailSentTitle; message: Texts.deleteAccountEmailSentDescription; pressAction: gallery.noop } } } },
        Case { name: "alert_ok_cancel"; caseHeight: 260; view: Component { Item { ConfirmationAlertDialog { title: Texts.logoutPCTitle; message: Texts.logoutQuestionPCTitle; okAction: gallery.noop; cancelAction: gallery.noop; okText: Texts.logoutTitle; okColor: UIThemes.redAccentColor } } } },
        Case { name: "alert_long_ok_caption"; caseHeight: 260; view: Component { Item { ConfirmationAlertDialog { title: Texts.deleteOtherSessionsTitle; message: Texts.deleteOtherSessionsDescription; okAction: gallery.noop; cancelAction: gallery.noop; okText: Texts.deleteOtherSessionsButton; okColor: UIThemes.redAccentColor } } } },
        Case { name: "alert_blur_background"; caseHeight: 200; view: Component { Item { Rectangle { x: 40; y: 40; width: 120; height: 120; color: UIThemes.blueText } BlurBackgroundWidget { Rectangle { width: 120; height: 60; radius: 12; color: UIThemes.buttonPrimaryBackgroundIcon } } } } },
        Case { name: "alert_modal"; caseHeight: 260; view: Component { Item { CustomAlertDialog { id: d; isBlur: false; title: Texts.softUpdateTitle; message: Texts.softUpdateMessage; okAction: gallery.noop; Component.onCompleted: d.open() } } } },
        Case { name: "error_alert_plain"; caseHeight: 260; view: Component { Item { ErrorAlertDialog { title: Texts.errorUnknownExceptionTitle; message: Texts.errorUnknownExceptionMessage } } } },
        Case { name: "error_alert_recovery"; caseHeight: 320; view: Component { Item { ErrorAlertDialog { title: Texts.errorNoBackendConnectionTitle; message: Texts.errorNoBackendConnectionMessage; recovery: gallery.recovery } } } },
        Case { name: "registration_dialog"; caseHeight: 300; view: Component { Item { RegistrationDialog { leadingText: Texts.youAuthorizedLike; email: "new.user@example.com"; trailingText: Texts.passwordWasSendOnEmail; pressAction: gallery.noop } } } },
        Case { name: "no_internet_dialog"; caseHeight: 280; view: Component { Item { NoInternetDialog { confirmAction: gallery.noop; cancelAction: gallery.noop } } } },
        Case { name: "soft_update_dialog"; caseHeight: 280; view: Component { Item { SoftUpdateDialog { versionLabel: "2.0.0" } } } },
        Case { name: "force_update_page"; caseWidth: 380; caseHeight: 575; view: Component { ForceUpdatePage { updateAction: gallery.noop } } },
        Case { name: "error_screen_error"; caseWidth: 380; caseHeight: 575; view: Component { ErrorScreen { showError: true; isLoading: false; retryAction: gallery.noop } } },
        Case { name: "error_screen_loading"; caseWidth: 380; caseHeight: 575; view: Component { ErrorScreen { showError: true; isLoading: true; retryAction: gallery.noop } } },

        // Cards and menu rows.
        Case { name: "card_plain"; caseHeight: 90; view: Component { Item { CustomCardWidget { x: 20; y: 20; width: 360; title: Texts.contactTitle; backgroundCardColor: UIThemes.buttonPrimaryBackgroundIcon; leftAssetPath: "assets/desktop_icons/menu_faq.svg"; tapAction: gallery.noop } } } },
        Case { name: "card_border"; caseHeight: 90; view: Component { Item { CustomCardWidget { x: 20; y: 20; width: 360; title: Texts.myDevices; borderCardColor: UIThemes.navigationBarSelectedItemColor; backgroundCardColor: UIThemes.buttonPrimaryBackgroundIcon; leftAssetPath: "assets/desktop_icons/menu_faq.svg"; tapAction: gallery.noop } } } },
        Case { name: "card_disabled"; caseHeight: 90; view: Component { Item { CustomCardWidget { x: 20; y: 20; width: 360; title: Texts.deleteAccountTitle; isDisabledCard: true; backgroundCardColor: UIThemes.buttonPrimaryBackgroundIcon; leftAssetPath: "assets/desktop_icons/menu_faq.svg"; tapAction: gallery.noop } } } },
        Case { name: "card_bitmap_icon_path"; caseHeight: 90; view: Component { Item { CustomCardWidget { x: 20; y: 20; width: 360; title: Texts.connectionHistory; backgroundCardColor: UIThemes.buttonPrimaryBackgroundIcon; leftIconGradient: UIThemes.buttonGradientBlue; leftAssetPath: "assets/images/empty_servers.png" } } } },
        Case { name: "menu_row_svg_with_icon"; caseHeight: 90; view: Component { Item { MenuRowSvgWithIcon { x: 20; y: 20; width: 360; title: Texts.faq; iconPath: "assets/desktop_icons/menu_faq.svg"; trailingIconPath: "assets/desktop_icons/bold_arrow_right.svg"; tapAction: gallery.noop } } } },
        Case { name: "menu_row_svg_reserved_space"; caseHeight: 90; view: Component { Item { MenuRowSvgWithIcon { x: 20; y: 20; width: 360; title: Texts.about; iconPath: "assets/desktop_icons/menu_about.svg"; reserveRightIconSpace: true; tapAction: gallery.noop } } } },
        Case { name: "menu_row_flag_with_icon"; caseHeight: 90; view: Component { Item { MenuRowFlagWithIcon { x: 20; y: 20; width: 360; title: "Deutsch"; countryCode: "de"; trailingIconPath: "assets/desktop_icons/checkbox.svg"; backgroundCardColor: UIThemes.buttonPrimaryBackgroundIcon; tapAction: gallery.noop } } } },
        Case { name: "menu_row_flag_widget_icon"; caseHeight: 90; view: Component { Item { MenuRowFlagWithWidgetAndIcon { x: 20; y: 20; width: 360; title: Texts.germany; countryCode: "DE"; trailingIconPath: "assets/desktop_icons/heart.svg"; borderCardColor: UIThemes.greenLightColor; tapAction: gallery.noop; trailingTapAction: gallery.noop; trailingName: Texts.favouriteTitle; middleRow: Component { AssetIcon { width: 20; height: 20; path: "assets/icons/high_vpn_connection.svg"; color: UIThemes.greenLightColor } } } } } },
        Case { name: "menu_row_svg_text_icon"; caseHeight: 90; view: Component { Item { MenuRowSvgWithTextAndIcon { x: 20; y: 20; width: 360; title: Texts.refferalTitle; iconPath: "assets/desktop_icons/menu_referrals.svg"; iconGradient: UIThemes.buttonGradientSecondary; extraText: "10%"; trailingIconPath: "assets/desktop_icons/tight_arrow_right.svg"; tapAction: gallery.noop } } } },

        // Placeholders.
        Case { name: "shimmer"; caseHeight: 90; view: Component { Item { ShimmerWidget { x: 20; y: 20; width: 360; height: 50; radius: 14 } } } },
        Case { name: "shimmer_list"; caseHeight: 420; view: Component { Item { ShimmerWidgetList { x: 20; y: 20; width: 360; itemHeight: 30; spacing: 8 } } } },
        Case { name: "empty_state"; caseHeight: 260; view: Component { EmptyStateWidget { text: Texts.noReferrals } } },
        Case { name: "loading_logo"; caseHeight: 260; view: Component { LoadingLogo { size: 128; bandHeight: 250 } } },

        // Scrolling.
        Case { name: "custom_scrollbar"; caseHeight: 260; view: Component { Item { ListView { id: list; x: 20; y: 20; width: 360; height: 220; clip: true; model: 20; spacing: 8; delegate: Rectangle { required property int index; width: 340; height: 36; radius: 10; color: UIThemes.buttonPrimaryBackgroundIcon; Text { anchors.centerIn: parent; text: "Row " + (parent.index + 1); color: "white"; font: UIThemes.body14Regular } } ScrollBar.vertical: CustomScrollbarWidget {} } } } },
        Case { name: "pull_to_refresh"; caseHeight: 260; view: Component { Item { ListView { id: list; x: 20; y: 20; width: 360; height: 220; model: 5; boundsBehavior: Flickable.DragOverBounds; delegate: Rectangle { required property int index; width: 360; height: 40; color: "transparent"; Text { anchors.centerIn: parent; text: "Pull me " + (parent.index + 1); color: "white"; font: UIThemes.body14Regular } } } PullToRefreshView { x: 20; y: 20; width: 360; height: 220; flickable: list; refreshing: true; refreshAction: gallery.noop } } } },

        // Frames.
        Case { name: "app_bar"; caseHeight: 80; view: Component { Item { AppBarWidget { x: 20; y: 20; width: 360; title: Texts.settingsTitle; backAction: gallery.noop } } } },
        Case { name: "app_scaffold"; caseWidth: 380; caseHeight: 300; view: Component { AppScaffold { title: Texts.connectionHistory; backAction: gallery.noop; ShimmerWidgetList { width: parent.width; count: 4; itemHeight: 36 } } } },
        Case { name: "main_scaffold"; caseWidth: 380; caseHeight: 300; view: Component { MainScaffold { Text { anchors.centerIn: parent; text: Texts.navigationHome; font: UIThemes.title24Bold; color: "white" } bottomBar: Component { ChatSupportBarWidget { height: 40; tapAction: gallery.noop } } } } },
        Case { name: "chat_support_bar"; caseHeight: 60; view: Component { ChatSupportBarWidget { tapAction: gallery.noop } } },
        Case { name: "adaptive_screen"; caseHeight: 80; view: Component { AdaptiveScreen { desktop: Component { Text { text: "Desktop child"; font: UIThemes.body16Regular; color: "white" } } phone: Component { Text { text: "Phone child"; color: "white" } } } } },

        // A given text followed by a value.
        Case { name: "labelled_values"; caseHeight: 90; view: Component { Column { x: 20; y: 20; spacing: 8
            Text { text: KitRules.labelled(Texts.statusTitle, Texts.activeStateTitle, Texts.localeName); font: UIThemes.body14Medium; color: "white" }
            Text { text: KitRules.labelled(Texts.yourIpLabel, "203.0.113.7", Texts.localeName); font: UIThemes.body14Medium; color: "white" }
        } } },

        // Typography.
        Case { name: "typography"; caseWidth: 420; caseHeight: 420; view: Component { Column { x: 20; y: 10; spacing: 4
            Text { text: "title24Bold Привет Ğüş"; font: UIThemes.title24Bold; color: "white" }
            Text { text: "title20Bold"; font: UIThemes.title20Bold; color: "white" }
            Text { text: "title18SemiBold"; font: UIThemes.title18SemiBold; color: "white" }
            Text { text: "headline16Medium"; font: UIThemes.headline16Medium; color: "white" }
            Text { text: "body16Regular"; font: UIThemes.body16Regular; color: "white" }
            Text { text: "body14Bold"; font: UIThemes.body14Bold; color: "white" }
            Text { text: "body14SemiBold"; font: UIThemes.body14SemiBold; color: "white" }
            Text { text: "body14Medium"; font: UIThemes.body14Medium; color: "white" }
            Text { text: "body14Regular"; font: UIThemes.body14Regular; color: "white" }
            Text { text: "caption12Semibold"; font: UIThemes.caption12Semibold; color: "white" }
            Text { text: "caption10Regular"; font: UIThemes.caption10Regular; color: "white" }
            Text { text: "navigationBarItemText (Source Sans Pro)"; font: UIThemes.navigationBarItemText; lineHeightMode: Text.FixedHeight; lineHeight: UIThemes.navigationBarItemLineHeight; color: UIThemes.navigationBarSelectedItemColor }
            Text { text: "inactiveText at 63 %"; font: UIThemes.body14Regular; color: UIThemes.inactiveText }
            Row { spacing: 6; Repeater { model: [50, 100, 200, 300, 400, 500, 600, 700, 800, 900]; delegate: Rectangle { required property var modelData; width: 30; height: 20; color: UIThemes.colorWhite(modelData) } } }
        } } },
        Case { name: "gradients"; caseWidth: 420; caseHeight: 200; view: Component { Flow { x: 10; y: 10; width: 400; spacing: 10; Repeater {
            model: [UIThemes.mainBackgroundLinearGradient, UIThemes.connectButtonLinearGradient, UIThemes.connectButtonCircleGradient, UIThemes.circleGradient, UIThemes.buttonGradientPrimary, UIThemes.buttonGradientSecondary, UIThemes.buttonGradientBlue]
            delegate: GradientBox { required property var modelData; width: 90; height: 80; radius: 10; gradient: modelData } } } } }
    ]
    // qmllint enable unqualified
}
