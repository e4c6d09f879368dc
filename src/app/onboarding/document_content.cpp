/*
 * Keeps one page's HTML in step with the catalogue. A new key, link colour or catalogue text leads
 * to update(), which stores the raw text and schedules prepare() for a later turn of the event
 * loop; prepare() writes the finished HTML and signals the page.
 */
#include "app/onboarding/document_content.h"

#include "app/onboarding/document_html.h"
#include "app/stores/catalog_store.h"
#include "shared/di/service_locator.h"

#include <QTimer>

namespace orlix {

DocumentContent::DocumentContent(QObject *parent)
    : DocumentContent(ServiceLocator::instance().getIfRegistered<DocumentSource>(), parent)
{
}

DocumentContent::DocumentContent(std::shared_ptr<DocumentSource> source, QObject *parent)
    : QObject(parent), source_(std::move(source))
{
    if (source_ && source_->catalog) {
        connect(source_->catalog.get(), &CatalogStore::policyContentChanged, this, [this] {
            if (isPolicy())
                update();
        });
        connect(source_->catalog.get(), &CatalogStore::agreementContentChanged, this, [this] {
            if (!isPolicy())
                update();
        });
    }
    update();
}

void DocumentContent::setContentKey(const QString &key)
{
    if (key == contentKey_)
        return;
    contentKey_ = key;
    Q_EMIT contentKeyChanged();
    update();
}

void DocumentContent::setLinkColor(const QColor &color)
{
    if (color == linkColor_)
        return;
    linkColor_ = color;
    Q_EMIT linkColorChanged();
    // Forced because the raw text is unchanged, yet the colour is written into the HTML.
    update(true);
}

void DocumentContent::update(bool force)
{
    QString raw;
    if (source_ && source_->catalog)
        raw = isPolicy() ? source_->catalog->policyContent() : source_->catalog->agreementContent();
    // A null html_ means nothing has been written yet, so the first call goes on even when both
    // raw texts are empty.
    if (raw == raw_ && !html_.isNull() && !force)
        return;
    raw_ = raw;
    if (raw.isEmpty()) {
        // Nothing to prepare: an empty document at once.
        html_ = QStringLiteral("");
        Q_EMIT htmlChanged();
        return;
    }
    // The prepare() already scheduled reads raw_ and linkColor_ when it runs, so it picks up this
    // change without a second timer.
    if (preparing_)
        return;
    preparing_ = true;
    Q_EMIT preparingChanged();
    // With `this` as the context object, the call is dropped if the object is destroyed first.
    QTimer::singleShot(0, this, &DocumentContent::prepare);
}

void DocumentContent::prepare()
{
    if (!preparing_)
        return;
    // raw_ may have become empty since this call was scheduled.
    html_ = raw_.isEmpty() ? QStringLiteral("") : safeDocumentHtml(raw_, linkColor_);
    preparing_ = false;
    Q_EMIT htmlChanged();
    Q_EMIT preparingChanged();
}

void DocumentContent::openLink(const QString &link) const
{
    const std::optional<QUrl> url = openableDocumentLink(link);
    if (url && source_ && source_->openExternally)
        source_->openExternally(*url);
}

} // namespace orlix
