#pragma once

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace orlix::test {

// Private folders for one run of the program, so it meets neither the
// developer's preferences nor a running instance.
class IsolatedHome {
public:
    QProcessEnvironment environment(const char *platform) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(platform));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home_.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        return env;
    }
    QString socketPath() const { return runtime_.filePath(QStringLiteral("orlixvpn.instance")); }
    QString runtimePath() const { return runtime_.path(); }
    QString dataPath(const QString &name) const { return home_.filePath(QStringLiteral("data/") + name); }
    // The preference file the program reads at start, written before it runs.
    bool writePreferences(const QJsonObject &values) const
    {
        const QString folder = home_.filePath(QStringLiteral("config/OrlixVPN/OrlixVPN"));
        QFile file(folder + QStringLiteral("/preferences.json"));
        return QDir().mkpath(folder) && file.open(QIODevice::WriteOnly) &&
               file.write(QJsonDocument(values).toJson()) > 0;
    }

private:
    QTemporaryDir home_;
    QTemporaryDir runtime_; // mode 0700, as a runtime folder must be
};

} // namespace orlix::test
