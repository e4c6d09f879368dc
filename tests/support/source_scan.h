#pragma once

#include <QList>
#include <QString>

#include <initializer_list>

namespace orlix::test {

// The tree's sources as the rule tests read them.
struct SourceFile {
    QString path; // relative to the tree, with '/'
    QString text;
    QString code; // codeOnly(text)
};

// Comments and literals blanked, lengths and line breaks kept, so an offset in
// the result is the same offset in the source and still gives a line number.
QString codeOnly(const QString &source);

// 1-based line of an offset.
int lineAt(const QString &text, qsizetype offset);

// Every .cpp and .h under the named top folders of the tree at `root`.
QList<SourceFile> sourceFiles(const QString &root, std::initializer_list<const char *> folders);

} // namespace orlix::test
