#include "shared/log/stack_trace.h"

#include <QRegularExpression>
#include <QStringList>

#include <backtrace.h>
#include <cxxabi.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

namespace orlix {

namespace {

constexpr int kMaxRawFrames = 32;
constexpr int kMaxOwnFrames = 8;
constexpr int kMaxDiagnosticLength = 1024;

// Locations read from the repository root ("src/shared/log/log.cpp"): the
// compiler may have been handed an absolute path, or (through ccache's
// base_dir) one relative to the build folder.
QString sourcePath(const char *file)
{
    // Never destroyed, as nothing else the log uses: see log.cpp.
    static const QRegularExpression &root =
        *new QRegularExpression(QStringLiteral("(?:^|/)((?:src|tests|platform|runner|tools)/.*)$"));
    const QString path = QString::fromUtf8(file);
    const auto match = root.match(path);
    return match.hasMatch() ? match.captured(1) : path;
}

QString demangled(const char *name)
{
    if (!name)
        return QStringLiteral("??");
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                         &std::free);
    return QString::fromUtf8(status == 0 && readable ? readable.get() : name);
}

// The debug information of the program and its libraries, read on the first
// text() and kept (libbacktrace frees nothing, by design).
backtrace_state *debugInfo()
{
    static backtrace_state *const state = backtrace_create_state(nullptr, /*threaded=*/1, nullptr, nullptr);
    return state;
}

void ignoreError(void *, const char *, int) {}

struct SourceFrame {
    QString path; // empty when the frame has no debug information
    int line = 0;
    QString function;
    std::uintptr_t pc = 0;
};

int collectRaw(void *data, std::uintptr_t pc)
{
    auto *frames = static_cast<std::vector<std::uintptr_t> *>(data);
    frames->push_back(pc);
    return frames->size() >= kMaxRawFrames ? 1 : 0;
}

int collectSource(void *data, std::uintptr_t pc, const char *file, int line, const char *function)
{
    auto *frames = static_cast<std::vector<SourceFrame> *>(data);
    if (file)
        frames->push_back(SourceFrame{sourcePath(file), line, demangled(function), pc});
    return 0;
}

void collectSymbol(void *data, std::uintptr_t pc, const char *symbol, std::uintptr_t, std::uintptr_t)
{
    auto *frames = static_cast<std::vector<SourceFrame> *>(data);
    frames->push_back(SourceFrame{QString(), 0, demangled(symbol), pc});
}

} // namespace

struct StackTrace::Frames {
    std::optional<std::source_location> where;
    std::vector<std::uintptr_t> pcs;
    mutable std::once_flag rendered;
    mutable QString text;

    void render() const
    {
        std::vector<SourceFrame> frames;
        for (const std::uintptr_t pc : pcs) {
            const size_t before = frames.size();
            backtrace_pcinfo(debugInfo(), pc, collectSource, ignoreError, &frames);
            if (frames.size() == before)
                backtrace_syminfo(debugInfo(), pc, collectSymbol, ignoreError, &frames);
        }
        // The frames above the place the trace was taken for (the error's own
        // constructors, the capture itself) say nothing. That place is the
        // first frame on its line, else the first within a few lines of it (a
        // call written over several lines may be placed on any of them).
        const QString wherePath = sourcePath(where->file_name());
        const auto firstBelowWhere = [&](int slack) -> std::optional<size_t> {
            for (size_t i = 0; i < frames.size(); ++i) {
                if (frames[i].path == wherePath && std::abs(frames[i].line - int(where->line())) <= slack)
                    return i + 1;
            }
            return std::nullopt;
        };
        const size_t first = firstBelowWhere(0).value_or(firstBelowWhere(3).value_or(0));
        QStringList lines;
        lines << QStringLiteral("#0 %1:%2:%3 in %4")
                     .arg(wherePath)
                     .arg(where->line())
                     .arg(where->column())
                     .arg(QString::fromUtf8(where->function_name()));
        for (size_t i = first; i < frames.size(); ++i) {
            const SourceFrame &frame = frames[i];
            const QString number = QLatin1Char('#') + QString::number(lines.size()) + QLatin1Char(' ');
            // Column 0 is how the debug information spells "not known".
            if (!frame.path.isEmpty())
                lines << number + QStringLiteral("%1:%2:0 in %3").arg(frame.path).arg(frame.line).arg(frame.function);
            else
                lines << number + QStringLiteral("0x%1 in %2").arg(frame.pc, 0, 16).arg(frame.function);
        }
        text = lines.join(QLatin1Char('\n'));
    }
};

StackTrace StackTrace::capture(std::source_location where)
{
    auto frames = std::make_shared<Frames>();
    frames->where = where;
    frames->pcs.reserve(kMaxRawFrames);
    backtrace_simple(debugInfo(), /*skip=*/1, collectRaw, ignoreError, &frames->pcs);
    StackTrace trace;
    trace.frames_ = std::move(frames);
    return trace;
}

StackTrace StackTrace::fromText(QString text)
{
    auto frames = std::make_shared<Frames>();
    std::call_once(frames->rendered, [&] { frames->text = std::move(text); });
    StackTrace trace;
    trace.frames_ = std::move(frames);
    return trace;
}

const QString &StackTrace::text() const
{
    static const QString &empty = *new QString;
    if (!frames_)
        return empty;
    std::call_once(frames_->rendered, [this] { frames_->render(); });
    return frames_->text;
}

bool StackTrace::operator==(const StackTrace &other) const
{
    return frames_ == other.frames_ || text() == other.text();
}

std::optional<QString> DiagnosticStackTrace::format(const std::optional<StackTrace> &trace)
{
    if (!trace)
        return std::nullopt;
    return format(trace->text());
}

std::optional<QString> DiagnosticStackTrace::format(const QString &traceText)
{
    static const QRegularExpression &ownFrame =
        *new QRegularExpression(QStringLiteral(R"(src/(?:app|domain|data|shared)/[A-Za-z0-9_./-]+:\d+:\d+)"));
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
