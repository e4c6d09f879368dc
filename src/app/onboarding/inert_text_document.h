#pragma once

#include <QList>
#include <QTextDocument>
#include <QUrl>

namespace orlix {

// A text document that loads nothing: every picture, style sheet or other
// resource its HTML names (a file, /dev/zero, a FIFO, an http or qrc address)
// is answered with nothing, and the address is only written down. Qt's HTML
// import asks for some of them while parsing (a table's background), and the
// layout asks for pictures; neither reaches a file or the network.
class InertTextDocument final : public QTextDocument {
public:
    explicit InertTextDocument(QObject *parent = nullptr);

    // What Qt asked for, in order; at most kMaxRecorded are kept.
    const QList<QUrl> &requestedResources() const { return requested_; }
    static constexpr qsizetype kMaxRecorded = 64;

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    void record(const QUrl &name);

    QList<QUrl> requested_;
};

} // namespace orlix
