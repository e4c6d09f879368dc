/*
 * Holds the main screen's layout and menu rules as plain functions, with MainFlowRules as their
 * QML face. Its methods turn QML's number lists into enums, call the free function of the same
 * purpose and turn the result back into plain values.
 */
#include "app/main_flow/main_flow_layout.h"

#include <QVariantMap>

namespace orlix {

namespace {

// Values as QML hands them over (numbers); one out of range is dropped.
template <typename Enum>
QList<Enum> enumsFrom(const QVariantList &values, Enum first, Enum last)
{
    QList<Enum> typed;
    for (const QVariant &value : values) {
        const int number = value.toInt();
        // Both ends count as in range; the order of the input is kept, and so are duplicates.
        if (number >= int(first) && number <= int(last))
            typed.append(Enum(number));
    }
    return typed;
}

} // namespace

QSizeF fetchSizeChapterDesktop(QSizeF window)
{
    using G = MainFlowGeometry;
    // Two panels share what the sidebar, both outer paddings and the gap leave: if those came to
    // 300, a window 1000 wide would give (1000 - 300) / 2 = 350 each.
    const double width = (window.width() - (G::kSidebarWidth + 2 * G::outerPadding() + G::panelGap())) / 2;
    const double height = window.height() - 2 * G::outerPadding();
    // A window smaller than the fixed parts gives 0, not a negative size.
    return QSizeF(qMax(0.0, width), qMax(0.0, height));
}

QList<SidebarItems> sidebarGroup(const QList<SidebarItems> &items, bool mainGroup)
{
    QList<SidebarItems> group;
    for (SidebarItems item : items) {
        const SidebarItemInfo &about = info(item);
        // An item not shown on the desktop lands in neither group.
        if (about.showOnDesktop && about.isMainGroup == mainGroup)
            group.append(item);
    }
    return group;
}

QList<MenuButtonConfig> menuButtonConfigs(const QList<SettingsMenuItems> &items)
{
    QList<MenuButtonConfig> rows;
    for (SettingsMenuItems item : items)
        rows.append({item, item == SettingsMenuItems::Refferals ? QStringLiteral("10%") : QString()});
    return rows;
}

bool menusLoading(bool userLoading, bool vpnLoading, qint64 selectedServerId)
{
    // An id of 0 counts as no server selected yet, so the menus keep loading.
    return userLoading || vpnLoading || selectedServerId == 0;
}

QSizeF MainFlowRules::panelSize(double windowWidth, double windowHeight) const
{
    return fetchSizeChapterDesktop(QSizeF(windowWidth, windowHeight));
}

QVariantList MainFlowRules::sidebarGroup(const QVariantList &items, bool mainGroup) const
{
    QVariantList group;
    for (SidebarItems item :
         orlix::sidebarGroup(enumsFrom(items, SidebarItems::Home, SidebarItems::PersonalSettings), mainGroup))
        group.append(int(item));
    return group;
}

QVariantList MainFlowRules::menuRows(const QVariantList &items) const
{
    QVariantList rows;
    // QML reads the rows by these two keys, so renaming one must be matched there.
    for (const MenuButtonConfig &row :
         menuButtonConfigs(enumsFrom(items, SettingsMenuItems::Settings, SettingsMenuItems::Exit)))
        rows.append(QVariantMap{{QStringLiteral("item"), int(row.item)}, {QStringLiteral("extraText"), row.extraText}});
    return rows;
}

bool MainFlowRules::menusLoading(bool userLoading, bool vpnLoading, qint64 selectedServerId) const
{
    // The qualifier is needed: without it the method would call itself without end.
    return orlix::menusLoading(userLoading, vpnLoading, selectedServerId);
}

} // namespace orlix
