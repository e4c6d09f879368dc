/*
 * Reads the C++ sources under chosen folders and keeps beside each text a second copy in which
 * comments and literals are blanked. sourceFiles walks the folders and hands each text to
 * codeOnly, a state machine that passes once over the characters. Because the copy keeps its
 * length and its line breaks, an offset found in it can go straight to lineAt.
 */
#include "support/source_scan.h"

#include <QDirIterator>
#include <QFile>

namespace orlix::test {

QString codeOnly(const QString &source)
{
    // Tests read source and only writes go to out, so a character that is already blanked can
    // still be looked back at.
    QString out = source;
    enum { code, lineComment, blockComment, string, character, raw } state = code;
    QString rawEnd;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = source[i];
        const QChar next = i + 1 < source.size() ? source[i + 1] : QChar();
        switch (state) {
        case code:
            if (c == u'/' && next == u'/') {
                state = lineComment;
            } else if (c == u'/' && next == u'*') {
                state = blockComment;
            } else if (c == u'R' && next == u'"' && (i == 0 || !source[i - 1].isLetterOrNumber())) {
                // For R"x(a)x" the part between quote and parenthesis is x, so rawEnd becomes )x"
                // and a plain )" inside does not end the literal.
                const qsizetype open = source.indexOf(u'(', i + 2);
                rawEnd = u')' + source.mid(i + 2, open - i - 2) + u'"';
                state = raw;
            } else if (c == u'"') {
                state = string;
            } else if (c == u'\'' && !(i > 0 && source[i - 1].isLetterOrNumber())) {
                state = character; // not a digit separator such as 1'000
            }
            if (state != code)
                out[i] = u' ';
            break;
        case lineComment:
            if (c == u'\n')
                state = code;
            else
                out[i] = u' ';
            break;
        case blockComment:
            if (c == u'*' && next == u'/') {
                out[i] = out[i + 1] = u' ';
                ++i;
                state = code;
            } else if (c != u'\n') {
                out[i] = u' ';
            }
            break;
        case string:
        case character:
            // An escape takes the next character with it, so the inner quote of "a\"b" does not
            // close the string.
            if (c == u'\\') {
                out[i] = u' ';
                if (i + 1 < out.size() && next != u'\n')
                    out[++i] = u' ';
            } else {
                if ((state == string && c == u'"') || (state == character && c == u'\''))
                    state = code;
                if (c != u'\n')
                    out[i] = u' ';
            }
            break;
        case raw:
            if (source.mid(i, rawEnd.size()) == rawEnd) {
                for (qsizetype k = 0; k < rawEnd.size(); ++k)
                    out[i + k] = u' ';
                // One less than the length, because the loop's own ++i takes the last step.
                i += rawEnd.size() - 1;
                state = code;
            } else if (c != u'\n') {
                out[i] = u' ';
            }
            break;
        }
    }
    return out;
}

int lineAt(const QString &text, qsizetype offset)
{
    return int(text.left(offset).count(u'\n')) + 1;
}

QList<SourceFile> sourceFiles(const QString &root, std::initializer_list<const char *> folders)
{
    QList<SourceFile> files;
    for (const char *folder : folders) {
        QDirIterator it(root + u'/' + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                qFatal("cannot read %s", qPrintable(path));
            // The + 1 drops the slash after root, so root must come without a trailing one: /t
            // turns /t/app/a.h into app/a.h.
            SourceFile source{path.mid(root.size() + 1), QString::fromUtf8(file.readAll()), {}};
            source.code = codeOnly(source.text);
            files.append(std::move(source));
        }
    }
    return files;
}

} // namespace orlix::test
