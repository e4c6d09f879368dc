#include "shared/log/stack_trace.h"

#include <QRegularExpression>
#include <QStringList>

#include <cxxabi.h>
#include <dwarf.h>
#include <elfutils/libdwfl.h>
#include <execinfo.h>
#include <unistd.h>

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

struct SourceFrame {
    QString path; // empty when the frame has no debug information
    int line = 0;
    int column = 0;
    QString function;
    std::uintptr_t pc = 0;
};

// Only the debug information inside the program's own files is read: a
// separate file is never looked for (elfutils would ask a debuginfod server
// on the network where the system names one).
int noSeparateDebugInfo(Dwfl_Module *, void **, const char *, Dwarf_Addr, const char *, const char *, GElf_Word,
                        char **)
{
    return -1;
}

QString functionOf(Dwarf_Die *scope)
{
    Dwarf_Attribute attribute;
    for (const unsigned name :
         {unsigned(DW_AT_linkage_name), unsigned(DW_AT_MIPS_linkage_name), unsigned(DW_AT_name)}) {
        if (const char *text = dwarf_formstring(dwarf_attr_integrate(scope, name, &attribute)))
            return demangled(text);
    }
    return QStringLiteral("??");
}

std::optional<Dwarf_Word> number(Dwarf_Die *die, unsigned name)
{
    Dwarf_Attribute attribute;
    Dwarf_Word value = 0;
    if (dwarf_formudata(dwarf_attr(die, name, &attribute), &value) != 0)
        return std::nullopt;
    return value;
}

// The frames of one return address, innermost first: a function inlined
// into its caller is a frame of its own, at the line it was called from.
void collectFrames(Dwfl *session, std::uintptr_t pc, std::vector<SourceFrame> &frames)
{
    // The return address is past the call; the call is the instruction before.
    const Dwarf_Addr address = pc - 1;
    Dwfl_Module *module = dwfl_addrmodule(session, address);
    if (!module) {
        frames.push_back(SourceFrame{QString(), 0, 0, QStringLiteral("??"), pc});
        return;
    }
    Dwarf_Addr bias = 0;
    Dwarf_Die *unit = dwfl_module_addrdie(module, address, &bias);
    Dwfl_Line *line = unit ? dwfl_module_getsrc(module, address) : nullptr;
    int lineNumber = 0;
    int column = 0;
    const char *file = line ? dwfl_lineinfo(line, nullptr, &lineNumber, &column, nullptr, nullptr) : nullptr;
    if (!file) {
        frames.push_back(SourceFrame{QString(), 0, 0, demangled(dwfl_module_addrname(module, address)), pc});
        return;
    }
    Dwarf_Die *scopes = nullptr;
    const int count = dwarf_getscopes(unit, address - bias, &scopes);
    Dwarf_Files *files = nullptr;
    if (dwarf_getsrcfiles(unit, &files, nullptr) != 0)
        files = nullptr;
    QString path = sourcePath(file);
    bool ended = false;
    for (int i = 0; i < count && !ended; ++i) {
        Dwarf_Die *scope = &scopes[i];
        const int tag = dwarf_tag(scope);
        if (tag != DW_TAG_inlined_subroutine && tag != DW_TAG_subprogram)
            continue;
        frames.push_back(SourceFrame{path, lineNumber, column, functionOf(scope), pc});
        ended = tag == DW_TAG_subprogram;
        if (ended)
            break;
        const std::optional<Dwarf_Word> callFile = number(scope, DW_AT_call_file);
        const char *caller = files && callFile ? dwarf_filesrc(files, *callFile, nullptr, nullptr) : nullptr;
        if (!caller) {
            ended = true;
            break;
        }
        path = sourcePath(caller);
        lineNumber = int(number(scope, DW_AT_call_line).value_or(0));
        column = int(number(scope, DW_AT_call_column).value_or(0));
    }
    std::free(scopes);
    if (!ended)
        frames.push_back(SourceFrame{path, lineNumber, column, demangled(dwfl_module_addrname(module, address)), pc});
}

// Reads the file and line of each return address from the debug information
// of the files mapped into this process. Only what the addresses need is
// read (the address ranges of the units, then the lines of the units they
// fall in), and all of it is let go when the text is made: however large the
// debug information, a trace keeps none of it.
std::vector<SourceFrame> sourceFrames(const std::vector<std::uintptr_t> &pcs)
{
    std::vector<SourceFrame> frames;
    char *debugInfoPath = nullptr;
    const Dwfl_Callbacks callbacks{dwfl_linux_proc_find_elf, noSeparateDebugInfo, nullptr, &debugInfoPath};
    Dwfl *session = dwfl_begin(&callbacks);
    if (!session)
        return frames;
    if (dwfl_linux_proc_report(session, ::getpid()) == 0 && dwfl_report_end(session, nullptr, nullptr) == 0) {
        for (const std::uintptr_t pc : pcs)
            collectFrames(session, pc, frames);
    }
    dwfl_end(session);
    return frames;
}

} // namespace

struct StackTrace::Frames {
    std::optional<std::source_location> where;
    std::vector<std::uintptr_t> pcs;
    mutable std::once_flag rendered;
    mutable QString text;

    void render() const
    {
        const std::vector<SourceFrame> frames = sourceFrames(pcs);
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
                lines << number + QStringLiteral("%1:%2:%3 in %4")
                                      .arg(frame.path)
                                      .arg(frame.line)
                                      .arg(frame.column)
                                      .arg(frame.function);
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
    std::array<void *, kMaxRawFrames + 1> raw{};
    const int taken = ::backtrace(raw.data(), int(raw.size()));
    // The first is this function's own.
    for (int i = 1; i < taken; ++i)
        frames->pcs.push_back(reinterpret_cast<std::uintptr_t>(raw[std::size_t(i)]));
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
