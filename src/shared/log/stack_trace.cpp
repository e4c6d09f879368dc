#include "shared/log/stack_trace.h"

#include <QRegularExpression>
#include <QStringList>

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace orlix {

namespace {

constexpr int kMaxRawFrames = 24;
constexpr int kMaxOwnFrames = 8;
constexpr int kMaxDiagnosticLength = 1024;

QString demangledFrame(const char *symbol)
{
    // glibc writes "module(mangled+0x1f) [0x...]"; make the name readable.
    QString frame = QString::fromLocal8Bit(symbol);
    const char *open = std::strchr(symbol, '(');
    const char *plus = open ? std::strchr(open, '+') : nullptr;
    if (!open || !plus || plus == open + 1)
        return frame;
    std::string mangled(open + 1, plus);
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), &std::free);
    if (status != 0 || !name)
        return frame;
    return frame.replace(QString::fromStdString(mangled), QString::fromUtf8(name.get()));
}

// Locations read from the repository root ("src/shared/log/log.cpp"): the
// compiler may have been handed an absolute path, or (through ccache's
// base_dir) one relative to the build folder.
QString sourcePath(const char *file)
{
    static const QRegularExpression root(QStringLiteral("(?:^|/)((?:src|tests|platform|runner|tools)/.*)$"));
    const QString path = QString::fromUtf8(file);
    const auto match = root.match(path);
    return match.hasMatch() ? match.captured(1) : path;
}

} // namespace

StackTrace StackTrace::capture(std::source_location where)
{
    QStringList lines;
    lines << QStringLiteral("#0 %1:%2:%3 in %4")
                 .arg(sourcePath(where.file_name()))
                 .arg(where.line())
                 .arg(where.column())
                 .arg(QString::fromUtf8(where.function_name()));
    void *frames[kMaxRawFrames];
    const int count = backtrace(frames, kMaxRawFrames);
    std::unique_ptr<char *, decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
    // Frame 0 is this function itself.
    for (int i = 1; symbols && i < count; ++i)
        lines << QStringLiteral("#%1 %2").arg(i).arg(demangledFrame(symbols.get()[i]));
    return StackTrace{lines.join(QLatin1Char('\n'))};
}

std::optional<QString> DiagnosticStackTrace::format(const std::optional<StackTrace> &trace)
{
    if (!trace)
        return std::nullopt;
    return format(trace->text);
}

std::optional<QString> DiagnosticStackTrace::format(const QString &traceText)
{
    static const QRegularExpression ownFrame(
        QStringLiteral(R"(src/(?:app|domain|data|shared)/[A-Za-z0-9_./-]+:\d+:\d+)"));
    QStringList found;
    auto it = ownFrame.globalMatch(traceText);
    while (it.hasNext() && found.size() < kMaxOwnFrames)
        found << it.next().captured(0);
    if (found.isEmpty())
        return std::nullopt;
    QString joined = found.join(QLatin1Char('\n'));
    if (joined.size() > kMaxDiagnosticLength)
        joined.truncate(kMaxDiagnosticLength);
    return joined;
}

} // namespace orlix
