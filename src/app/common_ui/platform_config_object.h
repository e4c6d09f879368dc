/*
 * Declares the singleton through which QML reads the form factor and the layout numbers as plain
 * properties. The getters are not invokable, so QML reaches a value through its Q_PROPERTY line
 * alone and a new getter needs one too. Being CONSTANT, the properties have no change signal: a
 * binding is not told of a later change, so what the getters return must stay the same while the
 * engine lives. In QML the type goes by the name AppPlatformConfig, like the C++ class it forwards
 * to, not by its own class name.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

namespace orlix {

// AppPlatformConfig for QML: the form factor and the layout numbers views read.
class PlatformConfigObject : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(AppPlatformConfig)
    QML_SINGLETON
    Q_PROPERTY(bool isDesktop READ isDesktop CONSTANT FINAL)
    Q_PROPERTY(bool isPhone READ isPhone CONSTANT FINAL)
    Q_PROPERTY(QString os READ os CONSTANT FINAL)
    Q_PROPERTY(QString formFactor READ formFactor CONSTANT FINAL)
    Q_PROPERTY(double buttonHeight READ buttonHeight CONSTANT FINAL)
    Q_PROPERTY(double buttonRadius READ buttonRadius CONSTANT FINAL)
    Q_PROPERTY(double connectButtonRadius READ connectButtonRadius CONSTANT FINAL)
    Q_PROPERTY(double inputRadius READ inputRadius CONSTANT FINAL)
    Q_PROPERTY(double inputHorizontalPadding READ inputHorizontalPadding CONSTANT FINAL)
    Q_PROPERTY(double mainFlowPadding READ mainFlowPadding CONSTANT FINAL)
    Q_PROPERTY(double panelGap READ panelGap CONSTANT FINAL)
    Q_PROPERTY(double panelPaddingLeft READ panelPaddingLeft CONSTANT FINAL)
    Q_PROPERTY(double panelPaddingTop READ panelPaddingTop CONSTANT FINAL)
    Q_PROPERTY(double panelPaddingRight READ panelPaddingRight CONSTANT FINAL)
    Q_PROPERTY(double panelPaddingBottom READ panelPaddingBottom CONSTANT FINAL)
    Q_PROPERTY(double serverListHorizontalPadding READ serverListHorizontalPadding CONSTANT FINAL)
    Q_PROPERTY(QString productSite READ productSite CONSTANT FINAL)
    Q_PROPERTY(QString settingsMenuSelectedArrow READ settingsMenuSelectedArrow CONSTANT FINAL)
    Q_PROPERTY(double serversTabBarRadius READ serversTabBarRadius CONSTANT FINAL)
    Q_PROPERTY(double serversTabRadius READ serversTabRadius CONSTANT FINAL)

public:
    // The default argument lets the QML engine create the singleton itself.
    explicit PlatformConfigObject(QObject *parent = nullptr);

    bool isDesktop() const;
    bool isPhone() const;
    QString os() const;
    QString formFactor() const;
    double buttonHeight() const;
    double buttonRadius() const;
    double connectButtonRadius() const;
    double inputRadius() const;
    double inputHorizontalPadding() const;
    double mainFlowPadding() const;
    double panelGap() const;
    // Parts of one QMarginsF, split so that a view can bind a single side.
    double panelPaddingLeft() const;
    double panelPaddingTop() const;
    double panelPaddingRight() const;
    double panelPaddingBottom() const;
    double serverListHorizontalPadding() const;
    QString productSite() const;
    QString settingsMenuSelectedArrow() const;
    double serversTabBarRadius() const;
    double serversTabRadius() const;
};

} // namespace orlix
