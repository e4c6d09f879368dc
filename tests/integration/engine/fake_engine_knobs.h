#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// The fake engine's test knobs ride in the one free-text field every
// configuration may carry and sing-box ignores, "$schema": the service's
// allow-list passes it on unchanged, as it must any real engine's section,
// and refuses a section of the fake's own.
namespace orlix::test {

inline constexpr QLatin1String kFakeEngineKnobsPrefix{"x-fake-engine:"};

inline QString fakeEngineKnobs(const QJsonObject &knobs)
{
    return kFakeEngineKnobsPrefix + QString::fromUtf8(QJsonDocument(knobs).toJson(QJsonDocument::Compact));
}

inline QJsonObject fakeEngineKnobsOf(const QJsonObject &config)
{
    const QString text = config.value(QStringLiteral("$schema")).toString();
    if (!text.startsWith(kFakeEngineKnobsPrefix))
        return {};
    return QJsonDocument::fromJson(text.mid(kFakeEngineKnobsPrefix.size()).toUtf8()).object();
}

} // namespace orlix::test
