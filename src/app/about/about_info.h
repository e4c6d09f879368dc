#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orlix {

// What the about screen shows of the build: the application's version and
// the company's details, all settings of the build.
class AboutInfo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString version READ version CONSTANT FINAL)
    Q_PROPERTY(QString companyName READ companyName CONSTANT FINAL)
    Q_PROPERTY(QString companyNumber READ companyNumber CONSTANT FINAL)
    Q_PROPERTY(QString supportEmail READ supportEmail CONSTANT FINAL)

public:
    explicit AboutInfo(QObject *parent = nullptr);

    // The application's version text, as the package information gives it.
    QString version() const;
    QString companyName() const;
    QString companyNumber() const;
    QString supportEmail() const;
};

} // namespace orlix
