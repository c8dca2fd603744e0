/*
 * Checks the path string helpers against tables of inputs and expected texts, mostly edge cases
 * such as empty paths, doubled slashes and dots in folder names. Results pass through S, so the
 * comparisons with the expected literals are by content and not by pointer. The tests share no
 * changing state and can run in any order. Loops stream the input into the failure message,
 * because the line number alone would not tell which row failed.
 */
#include "Runtime/Utilities/PathNameUtility.h"

#include "Runtime/Core/Containers/String.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    std::string S(const core::string& s) { return std::string(s.c_str(), s.size()); }

    struct Pair { const char* a; const char* b; const char* expected; };
    struct One { const char* path; const char* expected; };
}

TEST(PathNameUtilityTests, AppendPathNameJoinsWithOneSeparator)
{
    // When both sides bring a slash at the joint, exactly one is dropped: "a//" and "//b" hold
    // four, and three remain. An empty side adds no separator, so "a" and "" stay "a".
    const Pair cases[] = {
        { "a", "b", "a/b" }, { "a/", "/b", "a/b" }, { "a", "/b", "a/b" }, { "a/", "b", "a/b" },
        { "a//", "//b", "a///b" }, { "", "b", "b" }, { "a", "", "a" }, { "", "", "" }, { "/", "/", "/" },
    };
    for (const Pair& c : cases)
        EXPECT_EQ(c.expected, S(AppendPathName(c.a, c.b))) << c.a << " + " << c.b;
    EXPECT_EQ("file.txt", S(AppendPathNameExtension("file", "txt")));
    EXPECT_EQ("file", S(AppendPathNameExtension("file", "")));
}

TEST(PathNameUtilityTests, ExtensionsAndComponents)
{
    // Only a dot in the last component counts, so "dir.d/file" has no extension. The last dot wins
    // ("x.tar.gz" gives "gz"), and a trailing dot gives an empty extension.
    const One extensions[] = { { "dir.d/file", "" }, { "x.tar.gz", "gz" }, { "a/b.c", "c" }, { "noext", "" }, { "dot.", "" } };
    for (const One& c : extensions)
        EXPECT_EQ(c.expected, S(GetPathNameExtension(c.path))) << c.path;
    const One withoutExtension[] = { { "dir.d/file", "dir.d/file" }, { "x.tar.gz", "x.tar" }, { "a/b.c", "a/b" }, { "noext", "noext" } };
    for (const One& c : withoutExtension)
        EXPECT_EQ(c.expected, S(DeletePathNameExtension(c.path))) << c.path;

    // Trailing slashes are ignored and the whole run before the last component goes, so "a//b"
    // gives "a". A component directly under the root keeps the root ("//a" gives "/"), while a
    // path of slashes alone gives "".
    const One parents[] = {
        { "/a/b/", "/a" }, { "/a", "/" }, { "a", "" }, { "a//b", "a" }, { "/", "" }, { "", "" },
        { "/a/b//", "/a" }, { "//a", "/" }, { "a/b/c", "a/b" }, { "///", "" },
    };
    for (const One& c : parents)
    {
        EXPECT_EQ(c.expected, S(DeleteLastPathNameComponent(c.path))) << c.path;
        // Naming "/" as the separator must give the same result as leaving the argument out.
        EXPECT_EQ(c.expected, S(DeleteLastPathNameComponent(c.path, "/"))) << c.path;
    }

    // Unlike the parent lookup above, a trailing slash is not skipped here: "a/" ends in an empty
    // component.
    const One last[] = { { "a/b/c", "c" }, { "c", "c" }, { "a/", "" }, { "", "" } };
    for (const One& c : last)
        EXPECT_EQ(c.expected, S(GetLastPathNameComponent(c.path))) << c.path;
    // The cut is after the first slash, so a leading slash counts as an empty first component;
    // without a slash nothing is left.
    const One first[] = { { "a/b/c", "b/c" }, { "abc", "" }, { "/abc", "abc" } };
    for (const One& c : first)
        EXPECT_EQ(c.expected, S(DeleteFirstPathNameComponent(c.path))) << c.path;
    // Just a single leading slash is removed: "/" alone and the double slash of "//x" are kept.
    const One strip[] = { { "/", "/" }, { "//x", "//x" }, { "/x", "x" }, { "x", "x" }, { "", "" } };
    for (const One& c : strip)
        EXPECT_EQ(c.expected, S(StripLeadingSlash(c.path))) << c.path;
}

TEST(PathNameUtilityTests, ReplacePathPrefixChecksThePrefix)
{
    EXPECT_EQ("/new/dir/file", S(ReplacePathPrefix("/old/dir/file", "/old", "/new")));
    // Backslashes match slashes in path and prefix and come out as slashes. The prefix's own
    // trailing slash must not swallow the separator before "dir".
    EXPECT_EQ("/new/dir/file", S(ReplacePathPrefix("\\old\\dir\\file", "/old/", "\\new")));
    EXPECT_EQ("/new", S(ReplacePathPrefix("/old", "/old", "/new")));
    // A shorter path or one with another prefix is not cut.
    EXPECT_EQ("/o", S(ReplacePathPrefix("/o", "/old/long/prefix", "/new")));
    EXPECT_EQ("/other/file", S(ReplacePathPrefix("/other/file", "/old", "/new")));
}

TEST(PathNameUtilityTests, SkipPathPrefixAndSeparators)
{
    const char* text = "Assets//Scenes/main";
    // The last argument true accepts the prefix at the start of the text alone; false also finds
    // it further on. The slashes after the match are skipped too, both of them here, and without a
    // match the text comes back whole.
    EXPECT_STREQ("Scenes/main", SkipPathPrefix(text, "Assets", 6, true));
    EXPECT_STREQ(text, SkipPathPrefix(text, "Scenes", 6, true));
    EXPECT_STREQ("main", SkipPathPrefix(text, "Scenes", 6, false));
    EXPECT_STREQ(text, SkipPathPrefix(text, "Missing", 7, false));

    // An array and not a literal pointer, since the conversion writes in place. The returned
    // pointer is the terminator, 5 characters in.
    char buffer[] = "a\\b\\c";
    char* end = ConvertBackslashesToSlashes(buffer);
    EXPECT_STREQ("a/b/c", buffer);
    EXPECT_EQ(buffer + 5, end);
    EXPECT_TRUE(IsPathSeparator('/'));
    EXPECT_FALSE(IsPathSeparator('\\'));
}

TEST(PathNameUtilityTests, PathStartsWithFolderMatchesWholeComponents)
{
    // Matching ignores case and a trailing slash on either side, but must end at a component
    // boundary: "AssetsX" is not inside "Assets".
    const struct { const char* path; const char* folder; bool expected; } cases[] = {
        { "Assets/Scenes/Menu.trelm", "Assets", true },
        { "assets/Menu.trelm", "Assets", true },
        { "Assets", "Assets/", true },
        { "Assets/", "Assets", true },
        { "AssetsX/Menu.trelm", "Assets", false },
        { "Asset", "Assets", false },
        { "Other/Assets/Menu", "Assets", false },
        { "Assets/Scenes/Menu", "assets/scenes", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, PathStartsWithFolder(c.path, c.folder)) << c.path << " in " << c.folder;
}
