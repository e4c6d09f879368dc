// The engine configuration check under libFuzzer: the configuration a user or
// a server hands over, before the root engine service lets the engine run it.
// Invariants: the check always answers (accepted or refused, never a crash or
// an escaped exception), a refusal names why, and what it accepts becomes a
// JSON object: the engine is never handed something it would read otherwise.

#include "platform/linux/engine/singbox_config_rewriter.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const orlix::platform::SingboxConfigRewriter::Settings &settings()
{
    static const orlix::platform::SingboxConfigRewriter::Settings value{QStringLiteral("/run/orlixvpn/engine"), 39123,
                                                                        QByteArrayLiteral("0123456789abcdef"), false};
    return value;
}

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using orlix::platform::SingboxConfigRewriter;
    const QByteArray downloaded(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto first = SingboxConfigRewriter::rewrite(downloaded, settings());
    if (first.refusal) {
        if (first.refusal->isEmpty())
            fail("a refusal without a reason");
        return 0;
    }
    QJsonParseError error{};
    if (!QJsonDocument::fromJson(first.config, &error).isObject())
        fail("an accepted configuration is not written as a JSON object");
    return 0;
}
