// The layer rules of docs/ARCHITECTURE.md, checked on every include of the
// tree. The compiler cannot do it alone: src/app needs the data layer for its
// wiring, so the whole data layer is on its include path.

#include "support/source_scan.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QStringList>

#include <initializer_list>

namespace {

using orlix::test::lineAt;
using orlix::test::sourceFiles;

struct Layer {
    const char *folder;
    std::initializer_list<const char *> mayInclude; // folders, or single headers
};

// The first layer whose folder starts the including file's path holds, so the
// narrower folders come first. tests/ and bench/ may include anything.
constexpr std::initializer_list<const char *> kWiring = {"shared/", "domain/", "data/", "app/", "platform/api/"};
const Layer kLayers[] = {
    {"src/shared/", {"shared/"}},
    {"src/domain/", {"shared/", "domain/"}},
    {"src/data/", {"shared/", "domain/", "data/", "platform/api/keychain.h", "platform/api/connectivity.h"}},
    {"src/app/di/", kWiring},
    {"src/app/bootstrap/", kWiring},
    {"src/app/", {"shared/", "domain/", "app/", "platform/api/"}},
    {"platform/api/", {"platform/api/"}},
    {"platform/linux/",
     {"platform/api/", "platform/linux/", "shared/net/network_reply.h", "shared/json/json_limits.h"}},
    {"runner/", {"runner/", "platform/api/", "platform/linux/"}},
    {"service/", {"platform/api/", "platform/linux/"}},
    {"tools/", {"tools/", "shared/", "domain/", "data/"}},
};

// The top folders an include path of the tree starts with; any other include
// is a system or library header, or a file beside the including one.
// "src" is there so that a path spelled from the repository root, which
// every rule above would miss, is refused too.
const QStringList kTreeRoots = {QStringLiteral("shared"), QStringLiteral("domain"),   QStringLiteral("data"),
                                QStringLiteral("app"),    QStringLiteral("platform"), QStringLiteral("runner"),
                                QStringLiteral("tools"),  QStringLiteral("src")};

// The rooms of src/app. A screen's folder holds that screen's view objects
// and views and is included only from itself, from the root view (main/),
// which shows the first screens, and from the wiring. The shared rooms never
// reach a screen, and the services reach no store, so a service is tested
// with no view object in sight. A new folder of src/app joins one list.
const QStringList kScreens = {
    QStringLiteral("about"),     QStringLiteral("account"),
    QStringLiteral("auth"),      QStringLiteral("connection_history"),
    QStringLiteral("dev"),       QStringLiteral("home"),
    QStringLiteral("main_flow"), QStringLiteral("onboarding"),
    QStringLiteral("settings"),  QStringLiteral("splash"),
    QStringLiteral("support"),
};
const QStringList kSharedRooms = {
    QStringLiteral("bootstrap"),  QStringLiteral("common_ui"),      QStringLiteral("config"),
    QStringLiteral("di"),         QStringLiteral("l10n"),           QStringLiteral("main"),
    QStringLiteral("navigation"), QStringLiteral("network_errors"), QStringLiteral("resources"),
    QStringLiteral("router"),     QStringLiteral("services"),       QStringLiteral("stores"),
    QStringLiteral("tray"),
};
const QStringList kSeeEveryScreen = {QStringLiteral("main"), QStringLiteral("di"), QStringLiteral("bootstrap")};

// The room of a file under src/app ("home" for src/app/home/qml/x), or an
// empty text.
QString appRoomOf(const QString &path)
{
    static const QLatin1String app("src/app/");
    return path.startsWith(app) ? path.mid(app.size()).section(u'/', 0, 0, QString::SectionSkipEmpty) : QString();
}

// Why a file of src/app may not include `included` for the rooms' rules, or
// an empty text.
QString roomBreach(const QString &path, const QString &included)
{
    const QString room = appRoomOf(path);
    if (room.isEmpty() || !included.startsWith(QLatin1String("app/")))
        return {};
    const QString target = included.section(u'/', 1, 1);
    if (kScreens.contains(target) && target != room && !kSeeEveryScreen.contains(room))
        return QStringLiteral("only the screen %1, the root view and the wiring include its folder").arg(target);
    if (room == QLatin1String("services") && target == QLatin1String("stores"))
        return QStringLiteral("a service reaches no store");
    return {};
}

const Layer *layerOf(const QString &path)
{
    for (const Layer &layer : kLayers) {
        if (path.startsWith(QLatin1String(layer.folder)))
            return &layer;
    }
    return nullptr;
}

// Why `included` may not be included from `path`, or an empty text.
QString breach(const QString &path, const QString &included)
{
    const Layer *layer = layerOf(path);
    if (layer == nullptr)
        return {};
    if (included.contains(QLatin1String("..")))
        return QStringLiteral("reaches out of its folder");
    if (!kTreeRoots.contains(included.section(u'/', 0, 0)) || !included.contains(u'/'))
        return {};
    for (const char *allowed : layer->mayInclude) {
        const QLatin1String rule(allowed);
        if (rule.endsWith(u'/') ? included.startsWith(rule) : included == rule)
            return {};
    }
    return QStringLiteral("%1 may not include it").arg(QLatin1String(layer->folder));
}

// The layer rule, then the rooms' rule.
QString anyBreach(const QString &path, const QString &included)
{
    const QString why = breach(path, included);
    return why.isEmpty() ? roomBreach(path, included) : why;
}

TEST(LayerRules, NoIncludeCrossesALayerRule)
{
    // Found in the code without comments and literals (a generator writes
    // #include lines inside raw strings); the path, blanked there like any
    // literal, is read from the source.
    static const QRegularExpression include(QStringLiteral(R"(^[ \t]*#[ \t]*include\b)"),
                                            QRegularExpression::MultilineOption);
    static const QRegularExpression target(QStringLiteral(R"(^[ \t]*[<"]([^>"\n]+)[>"])"));
    QStringList findings;
    for (const auto &file :
         sourceFiles(QStringLiteral(ORLIX_SOURCE_DIR), {"src", "platform", "runner", "service", "tools"})) {
        auto matches = include.globalMatch(file.code);
        while (matches.hasNext()) {
            const auto match = matches.next();
            const auto name = target.match(file.text.mid(match.capturedEnd(), 300));
            if (!name.hasMatch())
                continue; // an include of a macro's value
            const QString why = anyBreach(file.path, name.captured(1));
            if (!why.isEmpty()) {
                findings << QStringLiteral("%1:%2: %3 (%4)")
                                .arg(file.path)
                                .arg(lineAt(file.text, match.capturedStart()))
                                .arg(name.captured(1), why);
            }
        }
    }
    EXPECT_TRUE(findings.isEmpty()) << "includes that cross a layer rule (see docs/ARCHITECTURE.md):\n  "
                                    << findings.join(QStringLiteral("\n  ")).toStdString();
}

TEST(LayerRules, RulesAllowAndRefuseWhatTheyShould)
{
    const struct {
        const char *file;
        const char *included;
        bool allowed;
    } cases[] = {
        {"src/shared/log/log.cpp", "shared/log/log.h", true},
        {"src/shared/log/log.cpp", "domain/entity/server_model.h", false},
        {"src/shared/log/log.cpp", "platform/api/keychain.h", false},
        {"src/domain/use_cases/x.cpp", "shared/record/record.h", true},
        {"src/domain/use_cases/x.cpp", "data/model/server_data.h", false},
        {"src/domain/use_cases/x.cpp", "app/stores/x.h", false},
        {"src/data/preference/x.h", "platform/api/keychain.h", true},
        {"src/data/endpoints/x.cpp", "platform/api/connectivity.h", true},
        {"src/data/endpoints/x.cpp", "platform/api/engine_channel.h", false},
        {"src/data/endpoints/x.cpp", "platform/linux/keychain/x.h", false},
        {"src/data/endpoints/x.cpp", "app/config/app_config.h", false},
        {"src/app/services/x.h", "data/preference/app_preferences.h", false},
        {"src/app/services/x.h", "platform/api/engine_channel.h", true},
        {"src/app/services/x.h", "platform/linux/engine/process_engine_host.h", false},
        {"src/app/services/x.h", "runner/app_library.h", false},
        {"src/app/services/vpn/x.cpp", "app/services/vpn_connection/x.h", true},
        {"src/app/services/vpn/x.cpp", "app/stores/vpn_store.h", false},
        {"src/app/services/vpn/x.cpp", "app/home/home_rules.h", false},
        {"src/app/stores/vpn_store.cpp", "app/services/vpn/vpn_service.h", true},
        {"src/app/stores/x.cpp", "app/account/referral_store.h", false},
        {"src/app/home/home_screen_state.h", "app/stores/vpn_store.h", true},
        {"src/app/home/qml/x.h", "app/home/home_rules.h", true},
        {"src/app/home/home_screen_state.h", "app/settings/language_rows.h", false},
        {"src/app/common_ui/x.h", "app/dev/dev_logs_store.h", false},
        {"src/app/main/root_view.cpp", "app/splash/splash_store.h", true},
        {"src/app/di/x.cpp", "app/support/support_store.h", true},
        {"src/app/bootstrap/x.cpp", "app/auth/auth_store.h", true},
        {"src/app/main_flow/x.cpp", "app/main/root_view.h", true},
        {"src/app/main_flow/x.cpp", "app/mainly/x.h", true},
        {"src/app/di/x.cpp", "data/di/configure_injection.h", true},
        {"src/app/bootstrap/start_up.cpp", "data/config/data_config.h", true},
        {"src/app/bootstrap/start_up.cpp", "platform/linux/keychain/x.h", false},
        {"src/app/common_ui/x.h", "../data/x.h", false},
        {"src/app/common_ui/x.h", "kit_style.h", true},
        {"src/app/common_ui/x.cpp", "x.moc", true},
        {"src/app/common_ui/x.cpp", "QtQuick/QQuickItem", true},
        {"platform/api/keychain.h", "shared/async/task.h", false},
        {"platform/linux/engine/x.cpp", "platform/api/engine_channel.h", true},
        {"platform/linux/engine/x.cpp", "shared/log/log.h", false},
        {"platform/linux/engine/x.cpp", "shared/net/network_reply.h", true},
        {"platform/linux/engine/x.cpp", "shared/json/json_limits.h", true},
        {"platform/linux/engine/x.cpp", "src/shared/json/json_limits.h", false},
        {"src/data/x.cpp", "src/shared/log/log.h", false},
        {"runner/main.cpp", "platform/linux/engine/process_engine_host.h", true},
        {"runner/main.cpp", "app/main/app_entry.h", false},
        {"service/main.cpp", "platform/linux/engine_service/engine_service_core.h", true},
        {"service/main.cpp", "app/main/app_entry.h", false},
        {"service/main.cpp", "runner/app_library.h", false},
        {"tools/devbackend/x.cpp", "data/model/server_data.h", true},
        {"tools/devbackend/x.cpp", "app/l10n/app_localizations.h", false},
        {"tests/unit/x.cpp", "platform/linux/engine/x.h", true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(anyBreach(QString::fromLatin1(c.file), QString::fromLatin1(c.included)).isEmpty(), c.allowed)
            << c.file << " -> " << c.included;
    }
}

TEST(LayerRules, EveryFolderOfTheAppIsAScreenOrASharedRoom)
{
    const QDir app(QStringLiteral(ORLIX_SOURCE_DIR "/src/app"));
    const QStringList folders = app.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_FALSE(folders.isEmpty()) << app.path().toStdString();
    for (const QString &folder : folders) {
        // A folder without a file is no part of the tree (git keeps none).
        if (!QDirIterator(app.filePath(folder), QDir::Files, QDirIterator::Subdirectories).hasNext())
            continue;
        EXPECT_TRUE(kScreens.contains(folder) != kSharedRooms.contains(folder))
            << "src/app/" << folder.toStdString() << " is to be listed once, as a screen or as a shared room";
    }
    for (const QStringList *list : {&kScreens, &kSharedRooms}) {
        for (const QString &listed : *list)
            EXPECT_TRUE(folders.contains(listed)) << "no folder src/app/" << listed.toStdString();
    }
}

} // namespace
