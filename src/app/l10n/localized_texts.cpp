#include "app/l10n/localized_texts.h"

#include <QQmlContext>

namespace orlix {

LocalizedTexts::LocalizedTexts(QObject *parent)
    : AppTextProperties(parent)
    , table_(AppLocalizations::forLanguage(u"en"))
{
    Q_ASSERT(table_);
}

const AppLocalizations &LocalizedTexts::table() const
{
    return *table_;
}

QString LocalizedTexts::localeName() const
{
    return table_->localeName();
}

bool LocalizedTexts::setLanguage(QStringView code)
{
    const AppLocalizations *next = AppLocalizations::forLanguage(code);
    if (!next)
        return false;
    if (next != table_) {
        table_ = next;
        Q_EMIT languageChanged();
    }
    return true;
}

void LocalizedTexts::exposeTo(QQmlContext &context)
{
    context.setContextProperty(QString::fromLatin1(contextPropertyName), this);
}

} // namespace orlix
