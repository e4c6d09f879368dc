// The server list's rules, as tables: the speed badge, what the list area
// shows, the selected row, the sections and the model's in-place updates.

#include "app/home/server_list_model.h"
#include "app/home/server_list_rules.h"
#include "ui/kit_view.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace orlix {
namespace {

ServerModel server(qint64 id, const char *iso, const char *english, bool favourite = false)
{
    ServerModel model;
    model.id = id;
    model.country.isoName = QString::fromLatin1(iso);
    model.country.flagPathIcon = model.country.isoName;
    model.country.name = QString::fromLatin1(iso);
    model.country.names.insert(QStringLiteral("EN"), QString::fromLatin1(english));
    model.isFavourite = favourite;
    return model;
}

TEST(ServerListRules, TheSpeedBadgeFollowsTheMeasuredDownload)
{
    const struct {
        std::optional<qint64> download;
        LevelConnectedVpn level;
    } cases[] = {
        {std::nullopt, LevelConnectedVpn::empty},
        {0, LevelConnectedVpn::low},
        {9'999, LevelConnectedVpn::low},
        {10'000, LevelConnectedVpn::medium},
        {49'999, LevelConnectedVpn::medium},
        {50'000, LevelConnectedVpn::high},
        {-5, LevelConnectedVpn::low},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.download.value_or(-1));
        QMap<QString, SpeedtestModel> tests;
        if (c.download) {
            SpeedtestModel test;
            test.download = *c.download;
            tests.insert(QStringLiteral("7"), test);
        }
        EXPECT_EQ(speedLevel(tests, 7), c.level);
        EXPECT_EQ(speedLevel(tests, 8), LevelConnectedVpn::empty) << "another server's test";
    }
}

TEST(ServerListRules, PlaceholdersComeFirstThenTheErrorThenTheEmptyStateThenTheList)
{
    using A = ServerListArea;
    const struct {
        bool searching, userLoading, vpnLoading, failed;
        qint64 selected;
        bool allEmpty;
        A area;
    } cases[] = {
        {true, false, false, false, -1, false, A::loading},
        {false, true, false, false, -1, false, A::loading},
        {false, false, true, false, -1, false, A::loading},
        {false, false, false, false, 0, false, A::loading},
        {false, false, false, false, -1, true, A::empty},
        {false, false, false, false, 101, true, A::empty},
        {false, false, false, false, -1, false, A::list},
        {true, false, false, false, -1, true, A::loading},
        // A failed load before any server was chosen: the error, once
        // nothing loads any more.
        {false, false, false, true, 0, true, A::error},
        {false, false, false, true, 0, false, A::error},
        {false, false, true, true, 0, true, A::loading},
        {false, true, false, true, 0, true, A::loading},
        {true, false, false, true, 0, true, A::loading},
        // What an earlier load brought stays shown.
        {false, false, false, true, 101, false, A::list},
        {false, false, false, true, -1, true, A::empty},
    };
    for (const auto &c : cases)
        EXPECT_EQ(serverListArea(c.searching, c.userLoading, c.vpnLoading, c.failed, c.selected, c.allEmpty), c.area)
            << c.searching << c.userLoading << c.vpnLoading << c.failed << ' ' << c.selected << ' ' << c.allEmpty;
}

TEST(ServerListRules, OnlyTheChosenServerIsRingedAndNotWhileTheAutomaticOneIs)
{
    EXPECT_TRUE(serverRowSelected(false, 101, 101));
    EXPECT_FALSE(serverRowSelected(true, 101, 101));
    EXPECT_FALSE(serverRowSelected(false, 102, 101));
    EXPECT_FALSE(serverRowSelected(true, -1, -1));
}

TEST(ServerListRules, EachSectionWithServersHasItsTitleAndRowsInOrder)
{
    ServerRowContext context;
    context.selectedServerId = 201;
    context.language = QStringLiteral("en");
    SpeedtestModel fast;
    fast.download = 80'000;
    context.speedTests.insert(QStringLiteral("201"), fast);

    // Only VIP servers: one section, title included.
    const QList<ServerListEntry> vipOnly = serverListEntries({{server(401, "JP", "Japan")}, {}, {}}, context);
    ASSERT_EQ(vipOnly.size(), 2);
    EXPECT_EQ(vipOnly[0].kind, ServerListEntry::Kind::title);
    EXPECT_EQ(vipOnly[0].section, ServerType::vip);
    EXPECT_EQ(vipOnly[1].countryName, QStringLiteral("Japan"));
    EXPECT_TRUE(vipOnly[1].isLastInSection);

    const QList<ServerListEntry> all =
        serverListEntries({{server(401, "JP", "Japan")},
                           {server(101, "DE", "Germany", true), server(201, "NL", "Netherlands")},
                           {server(102, "DE", "Germany")}},
                          context);
    QStringList shape;
    for (const ServerListEntry &entry : all)
        shape << (entry.kind == ServerListEntry::Kind::title ? QStringLiteral("title %1").arg(int(entry.section))
                                                             : QString::number(entry.serverId));
    EXPECT_EQ(shape, (QStringList{"title 2", "401", "title 0", "101", "201", "title 1", "102"}));
    EXPECT_TRUE(all[3].isFavourite);
    EXPECT_FALSE(all[3].isLastInSection);
    EXPECT_TRUE(all[4].isLastInSection);
    EXPECT_TRUE(all[4].isSelected);
    EXPECT_EQ(all[4].speed, LevelConnectedVpn::high);
    EXPECT_EQ(all[3].speed, LevelConnectedVpn::empty);
    EXPECT_EQ(all[3].flagCode, QStringLiteral("DE"));
    // Without a name in the language, the plain one.
    context.language = QStringLiteral("ru");
    EXPECT_EQ(serverListEntries({{server(401, "JP", "Japan")}, {}, {}}, context)[1].countryName, QStringLiteral("JP"));
    EXPECT_TRUE(serverListEntries({}, context).isEmpty());
}

TEST(ServerListRules, TheModelUpdatesTheSameLinesInPlaceAndResetsForNewOnes)
{
    ServerListModel model;
    ServerRowContext context;
    const ServerListSections sections{{}, {server(101, "DE", "Germany"), server(201, "NL", "Netherlands")}, {}};
    model.setEntries(serverListEntries(sections, context));
    EXPECT_EQ(model.rowCount(), 3);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    // A speed test arrives: the same lines, changed in place.
    SpeedtestModel test;
    test.download = 20'000;
    context.speedTests.insert(QStringLiteral("101"), test);
    model.setEntries(serverListEntries(sections, context));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(model.data(model.index(1), ServerListModel::SpeedIconRole).toString(),
              QStringLiteral("assets/icons/medium_vpn_connection.svg"));
    EXPECT_FALSE(model.data(model.index(1), ServerListModel::SpeedEmptyRole).toBool());

    // Nothing changed: no signal at all.
    model.setEntries(serverListEntries(sections, context));
    EXPECT_EQ(changes.count(), 1);

    // Other lines in other places: a reset.
    model.setEntries(serverListEntries({{}, {server(301, "FR", "France"), server(101, "DE", "Germany")}, {}}, context));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_FALSE(model.data(model.index(5), ServerListModel::ServerIdRole).isValid());
}

// A search that only drops lines, or only brings them back, moves just those
// lines, so the view keeps the delegates of the others; any other change
// resets. Either way the model ends with exactly the new lines.
TEST(ServerListRules, TheModelRemovesOrInsertsOnlyTheLinesASearchChanges)
{
    struct Case {
        const char *name;
        QList<qint64> before;
        QList<qint64> after;
        int removals;
        int insertions;
        bool reset;
    };
    const QList<Case> cases{
        {"typed: the tail goes", {1, 2, 3, 4}, {1, 2}, 1, 0, false},
        {"typed: lines go from three places", {1, 2, 3, 4, 5, 6, 7}, {2, 4, 6}, 4, 0, false},
        {"typed: one section goes with its title", {1, 2, -3}, {-3}, 1, 0, false},
        {"deleted: lines come back around the kept one", {4}, {1, 2, 3, 4, 5}, 0, 2, false},
        {"deleted: from nothing", {}, {1, 2}, 0, 1, false},
        {"typed: to nothing", {1, 2}, {}, 1, 0, false},
        {"the same count, other lines", {1, 2}, {1, 3}, 0, 0, true},
        {"fewer lines in another order", {1, 2, 3}, {2, 1}, 0, 0, true},
        {"more lines, one of the old gone", {1, 2}, {1, 3, 4}, 0, 0, true},
    };
    // Negative ids stand for the premium section (its title included).
    const auto sectionsOf = [](const QList<qint64> &ids) {
        ServerListSections sections;
        for (const qint64 id : ids)
            (id < 0 ? sections.premium : sections.free).append(server(std::abs(id), "DE", "Germany"));
        return sections;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The model tester reports a broken promise to the view as a warning.
        test::WarningRecorder recorder;
        ServerListModel model;
        const ServerRowContext context;
        model.setEntries(serverListEntries(sectionsOf(c.before), context));
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy insertions(&model, &QAbstractItemModel::rowsInserted);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        const QList<ServerListEntry> expected = serverListEntries(sectionsOf(c.after), context);
        model.setEntries(expected);
        EXPECT_EQ(removals.count(), c.removals);
        EXPECT_EQ(insertions.count(), c.insertions);
        EXPECT_EQ(resets.count(), c.reset ? 1 : 0);
        EXPECT_EQ(model.entries(), expected);
        ASSERT_EQ(model.rowCount(), expected.size());
        for (int row = 0; row < model.rowCount(); ++row) {
            EXPECT_EQ(model.data(model.index(row), ServerListModel::ServerIdRole).toLongLong(), expected[row].serverId);
            EXPECT_EQ(model.data(model.index(row), ServerListModel::IsLastInSectionRole).toBool(),
                      expected[row].isLastInSection);
        }
        EXPECT_TRUE(recorder.warnings().isEmpty()) << recorder.warnings().join(u'\n').toStdString();
    }
}

// The last kept line of a narrowed section becomes the section's last: the
// view hears of it as a change in place, not only of the removal.
TEST(ServerListRules, ALineThatBecomesTheLastOfItsSectionIsReported)
{
    ServerListModel model;
    const ServerRowContext context;
    model.setEntries(
        serverListEntries({{}, {server(1, "DE", "Germany"), server(2, "NL", "Netherlands")}, {}}, context));
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    model.setEntries(serverListEntries({{}, {server(1, "DE", "Germany")}, {}}, context));
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0][0].value<QModelIndex>().row(), 1);
    EXPECT_EQ(changes[0][1].value<QModelIndex>().row(), 1);
    EXPECT_TRUE(model.data(model.index(1), ServerListModel::IsLastInSectionRole).toBool());
}

} // namespace
} // namespace orlix
