#include "app/onboarding/inert_text_document.h"

namespace orlix {

InertTextDocument::InertTextDocument(QObject *parent) : QTextDocument(parent)
{
    // A provider of the document's own goes before any default provider a
    // process may have installed; answering nothing sends Qt on to
    // loadResource, which answers nothing too.
    setResourceProvider([this](const QUrl &name) {
        record(name);
        return QVariant();
    });
}

QVariant InertTextDocument::loadResource(int, const QUrl &name)
{
    record(name);
    return {};
}

void InertTextDocument::record(const QUrl &name)
{
    // Qt asks the provider and then loadResource for one resource.
    if (!requested_.isEmpty() && requested_.constLast() == name)
        return;
    if (requested_.size() < kMaxRecorded)
        requested_.append(name);
}

} // namespace orlix
