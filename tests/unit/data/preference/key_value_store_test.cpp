#include "data/preference/key_value_store.h"
#include "shared/log/log.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace orlix {
namespace {

class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        Log::resetForTesting();
        Log::setOnError([this](const ErrorObject &, const std::optional<StackTrace> &,
                               const std::optional<QString> &reason, bool) { reports_ << reason.value_or(QString()); });
    }
    void TearDown() override { Log::resetForTesting(); }

    QString path() const { return dir_.filePath(QStringLiteral("config/preferences.json")); }

    void writeFile(const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Puts a plain file where the store's folder is, so every later save fails.
    void breakTheFolder()
    {
        const QString folder = QFileInfo(path()).absolutePath();
        ASSERT_TRUE(QDir(folder).removeRecursively());
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }

    QTemporaryDir dir_;
    QStringList reports_;
};

TEST_F(KeyValueStoreTest, ValuesSurviveAReloadWithAnyKeys)
{
    const QStringList keys = {QStringLiteral("a/b"), QStringLiteral("a//b"), QStringLiteral("/lead"),
                              QStringLiteral("x+y=="), QStringLiteral("ключ"), QStringLiteral("plain")};
    {
        auto store = KeyValueStore::load(path()); // the folder does not exist yet
        for (const QString &key : keys)
            ASSERT_TRUE(store->setString(key, QStringLiteral("value of ") + key));
        ASSERT_TRUE(store->setBool(QStringLiteral("flag"), true));
        ASSERT_TRUE(store->setInt(QStringLiteral("big"), (qint64(1) << 53) + 1));
        ASSERT_TRUE(store->setInt(QStringLiteral("negative"), -1'700'000'000'000));
        ASSERT_TRUE(store->setStringList(QStringLiteral("list"), {QStringLiteral("one"), QString()}));
        ASSERT_TRUE(store->setString(QStringLiteral("gone"), QStringLiteral("x")));
        ASSERT_TRUE(store->remove(QStringLiteral("gone")));
    }
    auto reloaded = KeyValueStore::load(path());
    for (const QString &key : keys)
        EXPECT_EQ(reloaded->getString(key), QStringLiteral("value of ") + key) << key.toStdString();
    EXPECT_FALSE(reloaded->contains(QStringLiteral("a/")));
    EXPECT_FALSE(reloaded->contains(QStringLiteral("gone")));
    EXPECT_EQ(reloaded->getBool(QStringLiteral("flag")), true);
    EXPECT_EQ(reloaded->getInt(QStringLiteral("big")), (qint64(1) << 53) + 1);
    EXPECT_EQ(reloaded->getInt(QStringLiteral("negative")), -1'700'000'000'000);
    EXPECT_EQ(reloaded->getStringList(QStringLiteral("list")), QStringList({QStringLiteral("one"), QString()}));
    EXPECT_EQ(reloaded->keys().size(), keys.size() + 4);
    EXPECT_EQ(QFile::permissions(path()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    EXPECT_TRUE(reports_.isEmpty());
}

TEST_F(KeyValueStoreTest, AValueOfAnotherTypeAnswersNothing)
{
    writeFile(R"({"text": "5", "flag": true, "int": 7, "whole": 3.0, "fraction": 1.5, "huge": 1e300,
                 "list": ["a", "b"], "mixed": ["a", 1], "object": {"a": 1}, "null": null})");
    auto store = KeyValueStore::load(path());
    struct Case {
        const char *key;
        bool isString, isBool, isInt, isList;
    };
    const Case cases[] = {
        {"text", true, false, false, false},     {"flag", false, true, false, false},
        {"int", false, false, true, false},      {"whole", false, false, true, false},
        {"fraction", false, false, false, false}, {"huge", false, false, false, false},
        {"list", false, false, false, true},     {"mixed", false, false, false, false},
        {"object", false, false, false, false},  {"null", false, false, false, false},
        {"absent", false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromLatin1(c.key);
        EXPECT_EQ(store->getString(key).has_value(), c.isString);
        EXPECT_EQ(store->getBool(key).has_value(), c.isBool);
        EXPECT_EQ(store->getInt(key).has_value(), c.isInt);
        EXPECT_EQ(store->getStringList(key).has_value(), c.isList);
    }
    EXPECT_EQ(store->getInt(QStringLiteral("whole")), 3);
    EXPECT_TRUE(store->contains(QStringLiteral("null")));
}

TEST_F(KeyValueStoreTest, AnUnusableFileIsMovedAsideAndTheStoreStartsEmpty)
{
    const QByteArray contents[] = {"{\"a\": ", "[1, 2]", "", "\"text\"", "\xff\xfe{}"};
    for (const QByteArray &content : contents) {
        SCOPED_TRACE(content.toStdString());
        reports_.clear();
        ASSERT_TRUE(QDir(QFileInfo(path()).absolutePath()).removeRecursively());
        writeFile(content);

        auto store = KeyValueStore::load(path());
        EXPECT_TRUE(store->keys().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(path()));
        const QStringList aside = QDir(QFileInfo(path()).absolutePath())
                                      .entryList({QStringLiteral("preferences.json.corrupt-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^preferences\\.json\\.corrupt-\\d{8}T\\d{6}\\z"))
                        .match(aside.first())
                        .hasMatch())
            << aside.first().toStdString();
        QFile kept(QFileInfo(path()).absolutePath() + QLatin1Char('/') + aside.first());
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), content);
        ASSERT_EQ(reports_.size(), 1);
        EXPECT_TRUE(reports_.first().startsWith(QStringLiteral("[KeyValueStore] "))) << reports_.first().toStdString();

        // The store works on: the next write makes a fresh, valid file.
        ASSERT_TRUE(store->setString(QStringLiteral("k"), QStringLiteral("v")));
        EXPECT_EQ(KeyValueStore::load(path())->getString(QStringLiteral("k")), QStringLiteral("v"));
    }
}

TEST_F(KeyValueStoreTest, ASecondCorruptionInTheSameSecondKeepsBothCopies)
{
    writeFile("first");
    KeyValueStore::load(path());
    writeFile("second");
    KeyValueStore::load(path());
    const QStringList aside = QDir(QFileInfo(path()).absolutePath())
                                  .entryList({QStringLiteral("preferences.json.corrupt-*")}, QDir::Files);
    EXPECT_EQ(aside.size(), 2);
}

TEST_F(KeyValueStoreTest, AFailedSaveLeavesMemoryAsItWas)
{
    auto store = KeyValueStore::load(path());
    ASSERT_TRUE(store->setString(QStringLiteral("kept"), QStringLiteral("old")));
    ASSERT_TRUE(store->setStringList(QStringLiteral("list"), {QStringLiteral("a")}));
    breakTheFolder();

    EXPECT_FALSE(store->setString(QStringLiteral("kept"), QStringLiteral("new")));
    EXPECT_FALSE(store->setString(QStringLiteral("added"), QStringLiteral("x")));
    EXPECT_FALSE(store->setBool(QStringLiteral("kept"), true));
    EXPECT_FALSE(store->setInt(QStringLiteral("number"), 1));
    EXPECT_FALSE(store->setStringList(QStringLiteral("list"), {QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_FALSE(store->remove(QStringLiteral("kept")));

    EXPECT_EQ(store->getString(QStringLiteral("kept")), QStringLiteral("old"));
    EXPECT_EQ(store->getStringList(QStringLiteral("list")), QStringList{QStringLiteral("a")});
    EXPECT_FALSE(store->contains(QStringLiteral("added")));
    EXPECT_FALSE(store->contains(QStringLiteral("number")));
    // Removing what is not there changes nothing, so it needs no disk.
    EXPECT_TRUE(store->remove(QStringLiteral("never there")));
}

TEST_F(KeyValueStoreTest, AMissingFileIsAnEmptyStoreAndNoProblem)
{
    auto store = KeyValueStore::load(path());
    EXPECT_TRUE(store->keys().isEmpty());
    EXPECT_EQ(store->filePath(), path());
    EXPECT_TRUE(reports_.isEmpty());
}

TEST_F(KeyValueStoreTest, DefaultPathIsInTheConfigFolder)
{
    EXPECT_EQ(KeyValueStore::defaultFilePath(),
              QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/preferences.json"));
}

} // namespace
} // namespace orlix
