#pragma once

#include "app/common_ui/app_enums.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqml.h>

namespace orlix {

// One row of the language page: the language, its own name and its flag.
struct LanguageRow {
    LanguageFlags language;
    QString name;
    QString flagCode;
};

// The six interface languages in the order the language page lists them.
QList<LanguageRow> languageRows();

// The same for the settings and language pages' QML; languages arrive as
// numbers (LanguageFlags values).
class LanguageRows : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit LanguageRows(QObject *parent = nullptr) : QObject(parent) {}

    // Rows as {"language": value, "name": own name, "flagCode": flag code}.
    Q_INVOKABLE QVariantList rows() const;
    // The language's code ("ru", "en", …) shown beside the settings' row;
    // English's for a value that is no language.
    Q_INVOKABLE QString code(int language) const;
    Q_INVOKABLE QString flagCode(int language) const;
};

} // namespace orlix
