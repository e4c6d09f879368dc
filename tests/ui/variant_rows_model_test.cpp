// The rows of the views' lists follow a new list by key: rows that stay keep
// their place (and their delegates), so a list that grows at either end or
// drops its oldest rows keeps its scroll position.
#include "app/common_ui/variant_rows_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace orlix {
namespace {

// The suffix goes into the text but not the key, so the same keys with another suffix are the same
// rows with new content.
QList<QVariantMap> rows(const QStringList &keys, const QString &suffix = {})
{
    QList<QVariantMap> list;
    for (const QString &key : keys)
        list << QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("text"), key + suffix}};
    return list;
}

// Reads through data() as a view does. The key has role UserRole + 1 and the one role given to the
// constructor follows it, so text is UserRole + 2.
QStringList texts(const VariantRowsModel &model)
{
    QStringList list;
    for (int i = 0; i < model.rowCount(); ++i)
        list << model.data(model.index(i), Qt::UserRole + 2).toString();
    return list;
}

TEST(VariantRowsModel, FollowsANewListRowByRow)
{
    struct Case {
        const char *name;
        QStringList before;
        QStringList after;
        int inserted; // signals, each for a run of rows
        int removed;
        bool reset;
    };
    // "drops the oldest" loses a at the front and gains d at the end: one removal, one insertion.
    // "all new" removes two rows and inserts three, still one signal each, because each run is
    // unbroken.
    const Case cases[] = {
        {"grows at the end", {"a", "b"}, {"a", "b", "c", "d"}, 1, 0, false},
        {"drops the oldest", {"a", "b", "c"}, {"b", "c", "d"}, 1, 1, false},
        {"grows at the front", {"b", "c"}, {"a", "b", "c"}, 1, 0, false},
        {"shrinks at the end", {"a", "b", "c"}, {"a"}, 0, 1, false},
        {"empties", {"a", "b"}, {}, 0, 1, false},
        {"from nothing", {}, {"a", "b"}, 1, 0, false},
        {"all new", {"a", "b"}, {"x", "y", "z"}, 1, 1, false},
        {"same keys", {"a", "b"}, {"a", "b"}, 0, 0, false},
    };
    for (const Case &c : cases) {
        VariantRowsModel model({QByteArrayLiteral("text")});
        // Watches the model's signals during both setRows() calls and aborts when they do not fit
        // its rows.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setRows(rows(c.before));
        // The spies start after the first fill, so only the change from before to after is
        // counted.
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.setRows(rows(c.after));
        EXPECT_EQ(texts(model), c.after) << c.name;
        EXPECT_EQ(inserts.size(), c.inserted) << c.name;
        EXPECT_EQ(removes.size(), c.removed) << c.name;
        // A reset would make a view rebuild its delegates and lose its place, so no case may cause
        // one.
        EXPECT_EQ(resets.size(), 0) << c.name;
        EXPECT_EQ(model.count(), c.after.size()) << c.name;
    }
}

TEST(VariantRowsModel, AChangedRowIsUpdatedInPlace)
{
    VariantRowsModel model({QByteArrayLiteral("text")});
    model.setRows(rows({"a", "b", "c"}));
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    model.setRows(rows({"a", "b", "c"}, QStringLiteral("!")));
    // Changed rows are reported one by one, not as a run.
    EXPECT_EQ(changes.size(), 3);
    EXPECT_EQ(texts(model), (QStringList{"a!", "b!", "c!"}));
    EXPECT_EQ(model.roleNames().value(Qt::UserRole + 1), QByteArrayLiteral("key"));
    // A row past the end gives an empty map, and a role the model does not serve an invalid value.
    EXPECT_TRUE(model.row(7).isEmpty());
    EXPECT_FALSE(model.data(model.index(0), Qt::DisplayRole).isValid());
}

} // namespace
} // namespace orlix
