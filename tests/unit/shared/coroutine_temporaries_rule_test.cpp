// g++ 12 destroys some temporaries of a co_await expression twice: a closure
// whose captures have destructors, and a brace-initialised aggregate (measured:
// one construction, two destructions, hence double frees). This test keeps such
// temporaries out of co_await expressions everywhere in the tree; name them in
// a statement of their own first:
//
//     auto factory = [text] { return work(text); };   // then
//     co_await flight.run(std::move(factory));
//
// Captures of `this` or by reference are fine (nothing to destroy).

#include "support/source_scan.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

namespace {

using orlix::test::codeOnly;
using orlix::test::lineAt;
using orlix::test::sourceFiles;

constexpr std::initializer_list<const char *> kScannedFolders = {"src",   "platform", "tools",  "tests",
                                                                 "bench", "runner",   "service"};

qsizetype matching(const QString &code, qsizetype open)
{
    const QChar opening = code[open];
    const QChar closing = opening == u'(' ? u')' : opening == u'[' ? u']' : u'}';
    int depth = 0;
    for (qsizetype i = open; i < code.size(); ++i) {
        if (code[i] == opening)
            ++depth;
        else if (code[i] == closing && --depth == 0)
            return i;
    }
    return code.size() - 1;
}

bool harmlessCaptures(const QString &captures)
{
    static const QRegularExpression byReference(QStringLiteral(R"(^(this|&|&\s*\w+)?$)"));
    const QStringList parts = captures.split(u',');
    return std::all_of(parts.begin(), parts.end(),
                       [](const QString &part) { return byReference.match(part.trimmed()).hasMatch(); });
}

// Problems in one co_await expression starting at `from`: offsets of lambdas
// with owning captures and of brace-initialised temporaries.
QList<qsizetype> problemsIn(const QString &code, qsizetype from)
{
    QList<qsizetype> problems;
    int depth = 0;
    for (qsizetype i = from; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u';' && depth == 0)
            break;
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (--depth < 0)
                break; // the expression was inside a condition: if (co_await …)
        } else if (c == u'[') {
            qsizetype before = i - 1;
            while (before >= 0 && code[before].isSpace())
                --before;
            const bool introducer = before < 0 || QStringLiteral("(,={").contains(code[before]) ||
                                    code.mid(before - 5, 6) == u"return" || code.mid(before - 7, 8) == u"co_await";
            const qsizetype close = matching(code, i);
            if (!introducer) {
                i = close;
                continue;
            }
            if (!harmlessCaptures(code.mid(i + 1, close - i - 1)))
                problems << i;
            const qsizetype body = code.indexOf(u'{', close);
            i = body < 0 ? close : matching(code, body);
        } else if (c == u'{') {
            problems << i;
            i = matching(code, i);
        }
    }
    return problems;
}

TEST(CoroutineTemporariesRule, NoOwningTemporaryInsideACoAwaitExpression)
{
    static const QRegularExpression coAwait(QStringLiteral(R"(\bco_await\b)"));
    QStringList findings;
    for (const auto &file : sourceFiles(QStringLiteral(ORLIX_SOURCE_DIR), kScannedFolders)) {
        const QString &code = file.code;
        auto matches = coAwait.globalMatch(code);
        while (matches.hasNext()) {
            const auto match = matches.next();
            if (code.left(match.capturedStart()).trimmed().endsWith(u"operator"))
                continue; // a declaration of operator co_await, not an expression
            for (qsizetype at : problemsIn(code, match.capturedEnd()))
                findings << QStringLiteral("%1:%2").arg(file.path).arg(lineAt(code, at));
        }
    }
    EXPECT_TRUE(findings.isEmpty()) << "co_await expressions holding a closure with owning captures or a "
                                       "brace-initialised temporary (name it first):\n  "
                                    << findings.join(QStringLiteral("\n  ")).toStdString();
}

// QCoro 0.8's promise takes a co_returned lvalue through a forwarding overload
// and moves from it: `co_return member_;` empties the member (measured). Return
// a copy made in a statement of its own, or a prvalue.
bool returnsAMemberLvalue(const QString &expression)
{
    static const QRegularExpression member(
        QStringLiteral(R"(^(\*?\s*(this\s*->\s*)?\w+_|this\s*->\s*\w+|\*\s*this|\w+\s*->\s*\w+)$)"));
    return member.match(expression.trimmed()).hasMatch();
}

TEST(CoroutineReturnRule, NoMemberIsCoReturnedByName)
{
    static const QRegularExpression coReturn(QStringLiteral(R"(co_return([^;]*);)"));
    QStringList findings;
    for (const auto &file : sourceFiles(QStringLiteral(ORLIX_SOURCE_DIR), kScannedFolders)) {
        auto matches = coReturn.globalMatch(file.code);
        while (matches.hasNext()) {
            const auto match = matches.next();
            if (returnsAMemberLvalue(match.captured(1)))
                findings << QStringLiteral("%1:%2").arg(file.path).arg(lineAt(file.code, match.capturedStart()));
        }
    }
    EXPECT_TRUE(findings.isEmpty()) << "co_return of a member by name (it would be moved out):\n  "
                                    << findings.join(QStringLiteral("\n  ")).toStdString();
}

TEST(CoroutineReturnRule, RecognisesMembersAndLeavesLocalsAndValues)
{
    const struct {
        const char *expression;
        bool member;
    } cases[] = {
        {"selected_", true},
        {"*state_", true},
        {"this->value", true},
        {"state->value", true},
        {"*this", true},
        {"result", false},
        {"*result", false},
        {"std::move(x)", false},
        {"copy_of(x_)", false},
        {"x_ + 1", false},
        {"std::optional<QString>(selected_)", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(returnsAMemberLvalue(QString::fromLatin1(c.expression)), c.member) << c.expression;
}

// The scanner itself, on small snippets of code.
TEST(CoroutineTemporariesRule, ScannerFindsWhatItShouldAndNothingElse)
{
    struct Case {
        const char *code;
        int problems;
    };
    const Case cases[] = {
        {"co_await run([this] { return f(); });", 0},
        {"co_await run([&] { return f(); });", 0},
        {"co_await run([&text, this] { return f(text); });", 0},
        {"co_await run([text] { return f(text); });", 1},
        {"co_await run([=] { return f(); });", 1},
        {"co_await run([t = std::move(text)] { return f(t); });", 1},
        {"co_await load(Options{1, 2});", 1},
        {"co_await load({1, 2});", 1},
        {"co_await Turn{state.get()};", 1},
        {"co_await load(values[0]);", 0},
        {"if (co_await ready()) { use({1}); }", 0},
        {"co_await send(QStringLiteral(\"{[x]}\"));", 0},
        {"co_await send(x); auto y = Options{1};", 0},
    };
    for (const auto &c : cases) {
        const QString code = codeOnly(QString::fromUtf8(c.code));
        EXPECT_EQ(problemsIn(code, code.indexOf(u"co_await") + 8).size(), c.problems) << c.code;
    }
}

} // namespace
