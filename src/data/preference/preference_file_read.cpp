#include "data/preference/preference_file_read.h"

#include "shared/json/json_limits.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orlix {

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

PreferenceFileRead unreadable(QString problem)
{
    return {PreferenceFileRead::Status::unreadable, {}, std::move(problem)};
}

PreferenceFileRead damaged(QString problem)
{
    return {PreferenceFileRead::Status::damaged, {}, std::move(problem)};
}

QString tooLarge(qint64 size)
{
    return QStringLiteral("is too large (%1 bytes; a preferences file has at most %2)")
        .arg(size)
        .arg(kMaxPreferenceFileBytes);
}

QString kindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISCHR(mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("something else");
}

// Anything but a regular file is refused before it is opened; a folder is
// left alone (it holds someone's files), the rest is set aside.
std::optional<PreferenceFileRead> refusedType(mode_t mode)
{
    if (S_ISREG(mode))
        return std::nullopt;
    if (S_ISDIR(mode))
        return unreadable(QStringLiteral("is a folder, not a file"));
    return damaged(QStringLiteral("is %1, not a regular file").arg(kindOf(mode)));
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Reads to the end, or to one byte past the limit; the buffer starts at the
// size the file had when looked at and grows only if the file did.
std::optional<int> readBounded(int fd, qint64 expected, QByteArray &content)
{
    content.resize(std::min(expected, kMaxPreferenceFileBytes) + 1);
    qint64 total = 0;
    for (;;) {
        if (total == content.size()) {
            if (total > kMaxPreferenceFileBytes)
                break;
            content.resize(kMaxPreferenceFileBytes + 1);
        }
        const ssize_t got = ::read(fd, content.data() + total, size_t(content.size() - total));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            break;
        total += got;
    }
    content.resize(total);
    return std::nullopt;
}

// The checks that name what is wrong with a text that is not ours, before
// the parser sees it: random bytes are "not UTF-8 text", not a nesting fault.
std::optional<QString> textProblem(const QByteArray &content)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    [[maybe_unused]] const QString decoded = decoder(content);
    if (decoder.hasError())
        return QStringLiteral("is not UTF-8 text");
    qsizetype first = 0;
    while (first < content.size() &&
           (content[first] == ' ' || content[first] == '\t' || content[first] == '\n' || content[first] == '\r'))
        ++first;
    if (first == content.size())
        return QStringLiteral("is empty");
    if (content[first] != '{')
        return QStringLiteral("is not a JSON object");
    if (jsonNestsDeeperThan(content))
        return QStringLiteral("is nested deeper than %1 levels").arg(kMaxJsonDepth);
    return std::nullopt;
}

} // namespace

PreferenceFileRead readPreferenceFile(const QString &filePath)
{
    const QByteArray native = QFile::encodeName(filePath);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0) {
        const int error = errno;
        // Only "no such file" is no file; a folder on the way that cannot be
        // searched (or a file in its place) hides a file that may well exist.
        if (error == ENOENT)
            return {};
        return unreadable(QStringLiteral("cannot be looked up: ") + systemError(error));
    }
    if (auto refused = refusedType(info.st_mode))
        return *refused;
    if (info.st_size > kMaxPreferenceFileBytes)
        return damaged(tooLarge(info.st_size));

    // Non-blocking, should a pipe have taken the file's place since the look.
    const Descriptor file(::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.get() < 0) {
        const int error = errno;
        if (error == ENOENT)
            return {};
        return unreadable(QStringLiteral("cannot be opened: ") + systemError(error));
    }
    if (::fstat(file.get(), &info) != 0)
        return unreadable(QStringLiteral("cannot be looked up: ") + systemError(errno));
    if (auto refused = refusedType(info.st_mode))
        return *refused;
    QByteArray content;
    if (const std::optional<int> error = readBounded(file.get(), info.st_size, content))
        return unreadable(QStringLiteral("cannot be read: ") + systemError(*error));
    if (content.size() > kMaxPreferenceFileBytes)
        return damaged(tooLarge(content.size()));

    if (const std::optional<QString> problem = textProblem(content))
        return damaged(*problem);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(content, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return damaged(
            QStringLiteral("is not JSON: %1 at offset %2").arg(parseError.errorString()).arg(parseError.offset));
    }
    if (!document.isObject())
        return damaged(QStringLiteral("is not a JSON object"));
    return {PreferenceFileRead::Status::ok, PreferenceValues(document.object()), {}};
}

} // namespace orlix
