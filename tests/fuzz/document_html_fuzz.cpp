// The legal documents' cleaner under libFuzzer. Invariants: whatever the
// HTML, the cleaner returns, and the page that shows its output asks to load
// nothing (no picture, style sheet or other resource).

#include "app/onboarding/document_html.h"
#include "app/onboarding/inert_text_document.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Fontconfig keeps what Qt's font database asks of it until the process
// ends; that is no leak of the cleaner's.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Documents need fonts, so a GUI application; it lives for the run.
    static QGuiApplication app(*argc, *argv);
    // The font system's caches are made on first use and kept: made here,
    // they are not taken for a leak of the first input.
    orlix::InertTextDocument warm;
    warm.setHtml(QStringLiteral("<h1>a</h1><p><b>b</b> <i>c</i> <u>d</u></p><ul><li>e</li></ul>"));
    warm.setTextWidth(400);
    (void)warm.documentLayout()->documentSize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString html = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString safe = orlix::safeDocumentHtml(html);

    orlix::InertTextDocument shown;
    shown.setHtml(safe);
    shown.setTextWidth(400);
    (void)shown.documentLayout()->documentSize();
    if (!shown.requestedResources().isEmpty()) {
        std::fprintf(stderr, "the cleaned document asks for %s\n",
                     qPrintable(shown.requestedResources().constFirst().toString()));
        std::abort();
    }
    return 0;
}
