#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqml.h>

#include <functional>
#include <memory>

namespace orlix {

class CatalogStore;

// Where the document page's texts come from and how a link leaves the
// application; the wiring registers one.
struct DocumentSource {
    std::shared_ptr<CatalogStore> catalog;
    // Hands an address to the desktop's browser.
    std::function<void(const QUrl &url)> openExternally;
};

// One document page's content: the catalogue's privacy policy for the key
// "private-policy", its terms for any other key, made safe to show (see
// safeDocumentHtml) and kept current while the catalogue changes it.
class DocumentContent : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString contentKey READ contentKey WRITE setContentKey NOTIFY contentKeyChanged FINAL)
    Q_PROPERTY(QString html READ html NOTIFY htmlChanged FINAL)
    // A document is made safe on the turn after it arrives, so the page
    // shows its placeholder at once instead of waiting for a long document.
    Q_PROPERTY(bool preparing READ preparing NOTIFY preparingChanged FINAL)
    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor NOTIFY linkColorChanged FINAL)

public:
    // With the source the wiring registered (none: an empty document).
    explicit DocumentContent(QObject *parent = nullptr);
    DocumentContent(std::shared_ptr<DocumentSource> source, QObject *parent = nullptr);

    QString contentKey() const { return contentKey_; }
    void setContentKey(const QString &key);
    QString html() const { return html_; }
    bool preparing() const { return preparing_; }
    QColor linkColor() const { return linkColor_; }
    void setLinkColor(const QColor &color);
    bool isPolicy() const { return contentKey_ == u"private-policy"; }

    // A tapped link: opened in the browser only when it is an https address.
    Q_INVOKABLE void openLink(const QString &link) const;

Q_SIGNALS:
    void contentKeyChanged();
    void htmlChanged();
    void preparingChanged();
    void linkColorChanged();

private:
    void update(bool force = false);
    void prepare();

    std::shared_ptr<DocumentSource> source_;
    QString contentKey_ = QStringLiteral("terms");
    QString raw_;
    QString html_;
    bool preparing_ = false;
    QColor linkColor_{0x3D, 0x83, 0xFF};
};

} // namespace orlix
