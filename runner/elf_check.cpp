/*
 * Compares the sizes and offsets in an ELF file's headers with the file's real length. It reads
 * the header, then each program header in turn, and never the segments' contents.
 */
#include "runner/elf_check.h"

#include <QFile>

#include <elf.h>

#include <cstring>

namespace orlix::runner {

namespace {

bool fits(quint64 offset, quint64 length, quint64 size)
{
    // Subtracting after the first test cannot wrap, while offset + length could. With size 100,
    // offset 90 and length 20, only 10 bytes are left, so it does not fit.
    return offset <= size && length <= size - offset;
}

} // namespace

bool elfFileIsComplete(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const quint64 size = quint64(file.size());
    const QByteArray head = file.read(sizeof(Elf64_Ehdr));
    if (head.size() < SELFMAG || std::memcmp(head.constData(), ELFMAG, SELFMAG) != 0)
        return true;
    // Only the 64-bit form is ever loaded here; the loader refuses others.
    if (head.size() < EI_NIDENT || head[EI_CLASS] != ELFCLASS64)
        return head.size() >= EI_NIDENT;
    if (head.size() < qsizetype(sizeof(Elf64_Ehdr)))
        return false;
    Elf64_Ehdr header;
    std::memcpy(&header, head.constData(), sizeof header);

    if (header.e_phentsize != sizeof(Elf64_Phdr) ||
        !fits(header.e_phoff, quint64(header.e_phnum) * sizeof(Elf64_Phdr), size))
        return false;
    // A file without a section table passes, as sections are not needed for loading.
    if (header.e_shnum > 0 && !fits(header.e_shoff, quint64(header.e_shnum) * header.e_shentsize, size))
        return false;
    if (!file.seek(qint64(header.e_phoff)))
        return false;
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        if (file.read(reinterpret_cast<char *>(&segment), sizeof segment) != qint64(sizeof segment))
            return false;
        // The size in the file counts, not the one in memory, which may be larger for zero-filled
        // data.
        if (segment.p_type == PT_LOAD && !fits(segment.p_offset, segment.p_filesz, size))
            return false;
    }
    return true;
}

} // namespace orlix::runner
