#include "TestSupport/Core/CommaDecimalLocale.h"

#include "TestSupport/Core/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <sys/stat.h>

namespace
{
    bool Exists(const std::string& path)
    {
        struct stat info;
        return stat(path.c_str(), &info) == 0;
    }
}

// The folder is one argument to localedef whatever it holds: quotes, spaces and a command
// substitution neither end it nor run anything.
TEST(CommaDecimalLocaleTests, CompilesIntoAFolderWhoseNameAShellWouldRead)
{
    ScratchFolder scratch;
    const std::string name = "it's $(touch injected) `touch injected` here";
    scratch.MakeFolder(name);
    std::string error;
    ASSERT_TRUE(CommaDecimalLocale::Compile(scratch / name, error)) << error;
    EXPECT_TRUE(Exists(scratch / name + "/de_DE.UTF-8/LC_NUMERIC"));
    EXPECT_FALSE(Exists(scratch / "injected"));
    EXPECT_FALSE(Exists(scratch / name + "/injected"));
    EXPECT_FALSE(Exists("injected"));
}

TEST(CommaDecimalLocaleTests, FailuresSayWhatWentWrong)
{
    ScratchFolder scratch;
    std::string error;
    // localedef runs but cannot write: its status and its own last words.
    EXPECT_FALSE(CommaDecimalLocale::Compile(scratch / "missing/deeper", error));
    EXPECT_NE(std::string::npos, error.find("exit status")) << error;
    EXPECT_NE(std::string::npos, error.find("missing/deeper")) << error;

    // No localedef on the search path.
    const char* path = std::getenv("PATH");
    const std::string savedPath = path ? path : "";
    setenv("PATH", scratch.Path().c_str(), 1);
    error.clear();
    const bool compiled = CommaDecimalLocale::Compile(scratch.Path(), error);
    if (path)
        setenv("PATH", savedPath.c_str(), 1);
    else
        unsetenv("PATH");
    EXPECT_FALSE(compiled);
    EXPECT_NE(std::string::npos, error.find("could not start localedef")) << error;
}
