#include "app/l10n/localized_texts.h"

#include <QPointer>
#include <QQmlEngine>

namespace orlix {

namespace {

// The engine keeps its texts in a dynamic property, so that an engine made
// anywhere (the root view, each view test) finds its own.
constexpr const char *engineProperty = "_orlix_texts";

} // namespace

LocalizedTexts::LocalizedTexts(QObject *parent)
    : AppTextProperties(parent), table_(AppLocalizations::forLanguage(u"en"))
{
    Q_ASSERT(table_);
}

LocalizedTexts *LocalizedTexts::forEngine(QQmlEngine &engine)
{
    LocalizedTexts *texts = of(&engine);
    if (!texts) {
        texts = new LocalizedTexts(&engine);
        engine.setProperty(engineProperty, QVariant::fromValue(static_cast<QObject *>(texts)));
    }
    // Given texts belong to whoever gave them, made ones to the engine as
    // their parent: the engine must not delete either as a singleton.
    QJSEngine::setObjectOwnership(texts, QJSEngine::CppOwnership);
    return texts;
}

LocalizedTexts *LocalizedTexts::of(const QQmlEngine *engine)
{
    if (!engine)
        return nullptr;
    return qobject_cast<LocalizedTexts *>(engine->property(engineProperty).value<QObject *>());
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

void LocalizedTexts::exposeTo(QQmlEngine &engine)
{
    engine.setProperty(engineProperty, QVariant::fromValue(static_cast<QObject *>(this)));
    // The engine may outlive this object; it must not keep a dangling pointer.
    QPointer<QQmlEngine> guarded(&engine);
    connect(this, &QObject::destroyed, &engine, [guarded] {
        if (guarded)
            guarded->setProperty(engineProperty, QVariant());
    });
}

} // namespace orlix
