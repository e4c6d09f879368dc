/*
 * Keeps named test bodies in one table and turns the one a process was started for into its single
 * gtest test. Static ChildProcessPart objects fill the table, childProcessPartArguments builds the
 * option for the second process, and selectChildProcessPart looks the name up there, which has to
 * happen before the tests run.
 */
#include "support/child_process_part.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace orlix::test {
namespace {

constexpr const char kOption[] = "--orlix-child-process-part=";
constexpr const char kSuite[] = "ChildProcessPart";

std::map<std::string, void (*)()> &parts()
{
    // Built on first use, because static objects in other source files register here in no fixed
    // order.
    static std::map<std::string, void (*)()> registered;
    return registered;
}

class PartTest : public ::testing::Test {
public:
    explicit PartTest(void (*body)()) : body_(body) {}
    void TestBody() override { body_(); }

private:
    void (*body_)();
};

} // namespace

ChildProcessPart::ChildProcessPart(const char *name, void (*body)())
{
    // Of two bodies under one name, emplace keeps the first.
    parts().emplace(name, body);
}

QStringList childProcessPartArguments(const char *name)
{
    return {QString::fromLatin1(kOption) + QString::fromLatin1(name)};
}

bool selectChildProcessPart(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        // sizeof counts the closing zero too, hence the minus 1.
        if (std::strncmp(argv[i], kOption, sizeof kOption - 1) != 0)
            continue;
        const std::string name = argv[i] + sizeof kOption - 1;
        const auto found = parts().find(name);
        if (found == parts().end()) {
            std::fprintf(stderr, "No child process part is named \"%s\"\n", name.c_str());
            return false;
        }
        void (*body)() = found->second;
        ::testing::RegisterTest(kSuite, name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                                [body]() -> ::testing::Test * { return new PartTest(body); });
        GTEST_FLAG_SET(filter, std::string(kSuite) + '.' + name);
        return true;
    }
    return true;
}

} // namespace orlix::test
