#pragma once

#include "app/common_ui/app_enums.h"
#include "app/common_ui/layout_constants.h"

#include <QList>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QVariantList>
#include <QtQml/qqml.h>

namespace orlix {

// The desktop main shell's geometry: a 64 wide sidebar; the padding around
// the panels and the gap between them are the desktop's general constants.
struct MainFlowGeometry {
    static constexpr double kSidebarWidth = 64;
    static double outerPadding() { return GeneralDesktopConstants().mainFlowPadding(); }
    static double panelGap() { return GeneralDesktopConstants().panelGap(); }
};

// Each of the two panels in a window of this size: half of what is left
// beside the sidebar, the paddings and the gap; the height less the top and
// bottom padding.
QSizeF fetchSizeChapterDesktop(QSizeF window);

// The sidebar's items shown on the desktop in its main group (centred at the
// top) or in its foot group, in list order.
QList<SidebarItems> sidebarGroup(const QList<SidebarItems> &items, bool mainGroup);

// One row of a shell menu and the text at its right ("10%" for the
// referrals row).
struct MenuButtonConfig {
    SettingsMenuItems item = SettingsMenuItems::Settings;
    QString extraText;

    bool operator==(const MenuButtonConfig &) const = default;
};

QList<MenuButtonConfig> menuButtonConfigs(const QList<SettingsMenuItems> &items);

// The menus show placeholders while the account or the VPN data load, or
// while no server is chosen yet (id 0).
bool menusLoading(bool userLoading, bool vpnLoading, qint64 selectedServerId);

// The same rules for the shell's QML. Enumeration arguments arrive as numbers.
class MainFlowRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double sidebarWidth READ sidebarWidth CONSTANT FINAL)
    Q_PROPERTY(double outerPadding READ outerPadding CONSTANT FINAL)
    Q_PROPERTY(double panelGap READ panelGap CONSTANT FINAL)

public:
    explicit MainFlowRules(QObject *parent = nullptr) : QObject(parent) {}

    double sidebarWidth() const { return MainFlowGeometry::kSidebarWidth; }
    double outerPadding() const { return MainFlowGeometry::outerPadding(); }
    double panelGap() const { return MainFlowGeometry::panelGap(); }

    Q_INVOKABLE QSizeF panelSize(double windowWidth, double windowHeight) const;
    Q_INVOKABLE QVariantList sidebarGroup(const QVariantList &items, bool mainGroup) const;
    // Rows as {"item": value, "extraText": text}.
    Q_INVOKABLE QVariantList menuRows(const QVariantList &items) const;
    Q_INVOKABLE bool menusLoading(bool userLoading, bool vpnLoading, qint64 selectedServerId) const;
};

} // namespace orlix
