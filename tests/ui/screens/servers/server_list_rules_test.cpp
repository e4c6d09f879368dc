// The server list's rules, as tables: the speed badge, what the list area
// shows, the selected row, the sections and the model's in-place updates.

#include "app/home/server_list_model.h"
#include "app/home/server_list_rules.h"
#include "ui/kit_view.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <cctype>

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

// What a view holds of the model when it knows only what the model's signals
// told it: each row's roles as last read on an insert, a change or a reset.
class ViewCopy {
public:
    explicit ViewCopy(ServerListModel &model) : model_(model)
    {
        reload();
        QObject::connect(&model, &QAbstractItemModel::modelReset, &model, [this] { reload(); });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model,
                         [this](const QModelIndex &, int first, int last) {
                             for (int row = first; row <= last; ++row)
                                 rows_.insert(row, read(row));
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &model,
                         [this](const QModelIndex &, int first, int last) { rows_.remove(first, last - first + 1); });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
                         [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                             for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
                                 if (roles.isEmpty()) {
                                     rows_[row] = read(row);
                                     continue;
                                 }
                                 for (const int role : roles)
                                     rows_[row][role] = model_.data(model_.index(row), role);
                             }
                         });
    }

    // The rows whose copy differs from what the model now answers.
    QList<int> staleRows() const
    {
        QList<int> stale;
        for (int row = 0; row < model_.rowCount(); ++row) {
            if (row >= rows_.size() || rows_.at(row) != read(row))
                stale.append(row);
        }
        return stale;
    }
    qsizetype size() const { return rows_.size(); }

private:
    QMap<int, QVariant> read(int row) const
    {
        QMap<int, QVariant> roles;
        for (const int role : model_.roleNames().keys())
            roles.insert(role, model_.data(model_.index(row), role));
        return roles;
    }
    void reload()
    {
        rows_.clear();
        for (int row = 0; row < model_.rowCount(); ++row)
            rows_.append(read(row));
    }

    ServerListModel &model_;
    QList<QMap<int, QVariant>> rows_;
};

// Whatever way the model takes from one list to the next (in place, by
// removals, by insertions or a reset), a view that follows its signals ends
// with every row as the model answers it: no role of a kept row changes
// unannounced.
TEST(ServerListRules, EveryRowWhoseRolesChangedIsAnnounced)
{
    // One compact line: a positive id is a free row, a negative one a premium
    // row; `h` after it a heart, `s` the selection. Titles and the last row of
    // each section follow from the rows, as in the list itself.
    struct Case {
        const char *name;
        QList<const char *> before;
        QList<const char *> after;
    };
    const QList<Case> cases{
        {"a row comes after the last of its section", {"1"}, {"1", "2"}},
        {"rows come after a hearted one", {"1h"}, {"1h", "2", "3"}},
        {"the hearted row is the last and a run comes before it", {"3h"}, {"1", "2", "3"}},
        {"a heart and an insertion at once", {"1", "3"}, {"1h", "2", "3"}},
        {"the selection moves while rows come back", {"1s", "4"}, {"1", "2", "3", "4s"}},
        {"two runs, each after a changed row", {"1", "3", "-5"}, {"1h", "2", "3", "4", "-5", "-6"}},
        {"rows go and the new last is hearted", {"1", "2", "3"}, {"1h"}},
        {"rows go from two sections, the kept ones change", {"1", "2", "-3", "-4"}, {"1s", "-3h"}},
        {"the same rows, a heart", {"1", "2"}, {"1", "2h"}},
        {"other rows", {"1", "2"}, {"2h", "1"}},
        {"a section appears before the kept one", {"-1h"}, {"2", "-1h"}},
    };
    const auto sectionsOf = [](const QList<const char *> &lines, ServerRowContext &context) {
        ServerListSections sections;
        for (const char *line : lines) {
            const QByteArray text(line);
            qsizetype digits = text.startsWith('-') ? 1 : 0;
            while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text.at(digits))))
                ++digits;
            const qint64 id = text.first(digits).toLongLong();
            ServerModel model = server(std::abs(id), "DE", "Germany", text.contains('h'));
            if (text.contains('s'))
                context.selectedServerId = std::abs(id);
            (id < 0 ? sections.premium : sections.free).append(model);
        }
        return sections;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::WarningRecorder recorder;
        ServerListModel model;
        ServerRowContext beforeContext;
        model.setEntries(serverListEntries(sectionsOf(c.before, beforeContext), beforeContext));
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        const ViewCopy view(model);
        ServerRowContext afterContext;
        const QList<ServerListEntry> expected = serverListEntries(sectionsOf(c.after, afterContext), afterContext);
        model.setEntries(expected);
        EXPECT_EQ(model.entries(), expected);
        EXPECT_EQ(view.size(), model.rowCount());
        EXPECT_EQ(view.staleRows(), QList<int>{});
        EXPECT_TRUE(recorder.warnings().isEmpty()) << recorder.warnings().join(u'\n').toStdString();
    }
}

} // namespace
} // namespace orlix
