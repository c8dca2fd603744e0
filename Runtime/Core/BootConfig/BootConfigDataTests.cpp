/*
 * Checks how the boot configuration store is filled from text, command-line arguments and files,
 * and how typed parameters read it back. Most cases fill a fresh store, then compare lookups as
 * strings through ValueOrNull and Lookup, which keep a missing key, a key without value and an
 * empty value apart. The file cases write under /tmp and remove what they wrote. The last case
 * works on the process-wide store and clears it again, so nothing is left there for a later case.
 */
#include "Runtime/Core/BootConfig/BootConfigData.h"

#include "Runtime/Core/BootConfig/BootConfigParameter.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
    // The quotes keep an empty value ('') apart from no value (null), and also make stray white
    // space around a value visible in a failure message.
    std::string ValueOrNull(const BootConfigData& config, const char* key, size_t index = 0)
    {
        const char* value = config.GetValue(key, index);
        return value != nullptr ? std::string("'") + value + "'" : "null";
    }

    struct SyntaxCase
    {
        const char* name;
        const char* text;
        std::vector<const char*> arguments;
        // key, index, expected ("null" for no value, "absent" for no key)
        std::vector<std::tuple<const char*, size_t, const char*>> expected;
    };

    // GetValue alone gives null both for a missing key and for a key without that value, so HasKey
    // is asked first to tell them apart.
    std::string Lookup(const BootConfigData& config, const char* key, size_t index)
    {
        return config.HasKey(key) ? ValueOrNull(config, key, index) : "absent";
    }
}

TEST(BootConfigDataTests, TextSyntax)
{
    // Values of one key are indexed in the order they were added, and one past the last reads as
    // null. A line without '=' takes the whole following line as its value: "flag\nx=1" gives flag
    // the value "x=1" and creates no key x. At the end of the text there is no such line, so flag
    // exists without a value.
    const SyntaxCase cases[] =
    {
        { "trimmed key and value", "a=1\nb = two words  \n", {},
          { { "a", 0, "'1'" }, { "b", 0, "'two words'" }, { "b", 1, "null" } } },
        { "repeated key", "a=1\na=2\n", {},
          { { "a", 0, "'1'" }, { "a", 1, "'2'" }, { "a", 2, "null" } } },
        { "key at the very end", "flag", {},
          { { "flag", 0, "null" } } },
        { "key line without '='", "flag\nx=1\n", {},
          { { "flag", 0, "'x=1'" }, { "x", 0, "absent" } } },
        { "blank lines at the end", "a=1\n\n\n", { "-x", "5" },
          { { "a", 0, "'1'" }, { "x", 0, "'5'" } } },
        { "empty key and empty value", "=v\nk=\n", {},
          { { "", 0, "'v'" }, { "k", 0, "''" } } },
        { "tabs, CR LF and leading white space", "\t\n  k\t=\tv 1\t\r\nj=2", {},
          { { "k", 0, "'v 1'" }, { "j", 0, "'2'" } } },
        { "keys ignore ASCII case", "Flag=1\nflag=2\n", {},
          { { "FLAG", 0, "'1'" }, { "flag", 1, "'2'" } } },
        { "value with '='", "url=http://x/?a=b\n", {},
          { { "url", 0, "'http://x/?a=b'" } } },
        { "empty text", "", {},
          { { "a", 0, "absent" } } },
    };
    for (const SyntaxCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        BootConfigData config;
        config.InitFromText(c.arguments.data(), int(c.arguments.size()), c.text);
        for (const auto& [key, index, expected] : c.expected)
            EXPECT_EQ(expected, Lookup(config, key, index)) << key << "[" << index << "]";
    }
}

TEST(BootConfigDataTests, CommandLine)
{
    struct Case { const char* name; std::vector<const char*> arguments; std::vector<std::tuple<const char*, size_t, const char*>> expected; };
    // A dash followed by a digit is a value, so "-5" belongs to x, while "-y" starts a new option.
    // Values ahead of the first option go under the empty key, and a lone "-" counts as such a
    // value. When an option is repeated, the later one replaces the earlier: -k a -K b leaves only
    // b at index 0.
    const Case cases[] =
    {
        { "negative number is a value", { "-x", "-5" }, { { "x", 0, "'-5'" }, { "5", 0, "absent" } } },
        { "two options", { "-x", "-y" }, { { "x", 0, "null" }, { "y", 0, "null" } } },
        { "values before the first option", { "v1", "-", "-k", "a", "b" }, { { "", 0, "'v1'" }, { "", 1, "'-'" }, { "k", 1, "'b'" } } },
        { "repeated option", { "-k", "a", "-K", "b" }, { { "k", 0, "'b'" }, { "k", 1, "null" } } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BootConfigData config;
        config.InitFromArgs(c.arguments.data(), int(c.arguments.size()));
        for (const auto& [key, index, expected] : c.expected)
            EXPECT_EQ(expected, Lookup(config, key, index)) << key << "[" << index << "]";
    }
}

TEST(BootConfigDataTests, CommandLineOptionReplacesTheFilesValues)
{
    const char* arguments[] = { "-gfx-enable-gfx-jobs", "0", "-new" };
    BootConfigData config;
    // The file gives the key two values and the command line one. The option replaces the whole
    // list instead of adding to it, so index 0 is '0' and index 1 is null; "other" has no option
    // and keeps the file's value.
    config.InitFromText(arguments, 3, "gfx-enable-gfx-jobs=1\ngfx-enable-gfx-jobs=2\nother=x\n");
    EXPECT_EQ("'0'", ValueOrNull(config, "gfx-enable-gfx-jobs"));
    EXPECT_EQ("null", ValueOrNull(config, "gfx-enable-gfx-jobs", 1));
    EXPECT_EQ("'x'", ValueOrNull(config, "other"));
    EXPECT_TRUE(config.HasKey("new"));

    // A second initialisation starts from an empty store.
    config.InitFromArgs(nullptr, 0);
    EXPECT_FALSE(config.HasKey("other"));
}

TEST(BootConfigDataTests, AppendAndSet)
{
    BootConfigData config;
    // Appending null creates the key but takes no value slot: after "1" and "2" are appended, "2"
    // is at index 1, not 2.
    config.Append("k", nullptr);
    EXPECT_TRUE(config.HasKey("k"));
    EXPECT_EQ(nullptr, config.GetValue("k"));
    config.Append("K", "1");
    config.Append("k", "2");
    EXPECT_EQ("'2'", ValueOrNull(config, "k", 1));
    config.Set("k", "3");
    EXPECT_EQ("'3'", ValueOrNull(config, "k"));
    EXPECT_EQ("null", ValueOrNull(config, "k", 1));
    // Setting null drops the values but keeps the key, which is how a switch without value looks.
    // Only Clear makes HasKey false again.
    config.Set("k", nullptr);
    EXPECT_TRUE(config.HasKey("k"));
    EXPECT_EQ(nullptr, config.GetValue("k"));
    config.Clear();
    EXPECT_FALSE(config.HasKey("k"));
}

TEST(BootConfigDataTests, FilesSmallAndLarge)
{
    char path[] = "/tmp/bootconfigXXXXXX";
    // mkstemp replaces the X's in path with a unique name and creates the file. The descriptor is
    // closed at once because each round below reopens the file by name.
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);

    BootConfigData config;
    const char* arguments[] = { "-extra" };
    std::string large;
    // Each line has 13 fixed characters plus the number twice. With 790 digits for 0 to 299 that
    // makes 300 * 13 + 2 * 790 = 5480 bytes, well above the limit asserted next.
    for (int i = 0; i < 300; ++i)
        large += "key" + std::to_string(i) + " = value " + std::to_string(i) + "\n";
    ASSERT_GT(large.size(), 1999u);   // read through a heap buffer
    // Both rounds load into the same store. The second must drop what the first left, which is why
    // "small" has to be gone afterwards.
    for (const std::string& text : { std::string("small=1\n"), large })
    {
        FILE* file = fopen(path, "wb");
        fwrite(text.data(), 1, text.size(), file);
        fclose(file);
        EXPECT_TRUE(config.InitFromFileFormatted(arguments, 1, "%s", path));
        EXPECT_TRUE(config.HasKey("extra"));
    }
    EXPECT_EQ("'value 299'", ValueOrNull(config, "key299"));
    EXPECT_FALSE(config.HasKey("small"));
    unlink(path);

    // A file that cannot be opened leaves the store as it was.
    TestLogCapture log;
    // The log capture starts just before this call, so the count covers the failed open alone: a
    // missing file is reported by the return value, not by a message. key0 still comes from the
    // large file loaded above.
    EXPECT_FALSE(config.InitFromFile(arguments, 1, "/nonexistent/Data/boot.config"));
    EXPECT_TRUE(config.HasKey("key0"));
    EXPECT_EQ(0u, log.Count());
}

TEST(BootConfigDataTests, FilesThatCannotBeReadWholeLeaveTheStoreUnchanged)
{
    char directory[] = "/tmp/bootconfigdirXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(directory));
    // Both paths exist, unlike the missing file in the previous case, so the load has to notice
    // that it did not get a file's whole text.
    std::vector<std::string> paths = { directory, "/dev/null" };
    // A sparse file of 8 TiB costs no disk. Only the sanitizers' allocators refuse it for sure
    // (an overcommitting kernel might hand it out, and reading it would take hours).
    const std::string huge = std::string(directory) + "/huge.config";
#if defined(TRELM_ADDRESS_SANITIZER) || defined(TRELM_THREAD_SANITIZER)
    FILE* file = fopen(huge.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    // The cast comes before the shift because 1 << 43 does not fit an int. A file system that
    // refuses this size just leaves the path out of the list.
    if (ftruncate(fileno(file), off_t(1) << 43) == 0)
        paths.push_back(huge);
    fclose(file);
#endif
    const char* arguments[] = { "-extra" };
    for (const std::string& path : paths)
    {
        SCOPED_TRACE(path);
        // A new store for each path, holding one known value, shows that neither the file nor the
        // arguments were applied: "kept" stays and "extra" is not added.
        BootConfigData config;
        config.Set("kept", "1");
        EXPECT_FALSE(config.InitFromFile(arguments, 1, path.c_str()));
        EXPECT_EQ("'1'", ValueOrNull(config, "kept"));
        EXPECT_FALSE(config.HasKey("extra"));
    }
    // rmdir needs an empty directory, so the file goes first. Where it was never created, unlink
    // fails without effect.
    unlink(huge.c_str());
    rmdir(directory);
}

TEST(BootConfigDataTests, ParsingLogsNothingSoSecretsStayOutOfTheLog)
{
    TestLogCapture log;
    BootConfigData config;
    const char* arguments[] = { "-http-filesystem-apikey", "secret-from-args" };
    // The last line has no '=' and nothing after it, so malformed input is covered as well as
    // well-formed keys from both sources.
    config.InitFromText(arguments, 2, "http-filesystem-apikey=secret-from-file\nbroken line without value");
    EXPECT_EQ(0u, log.Count());
}

TEST(BootConfigParameterTests, TypedReads)
{
    BootConfigData config;
    // "last" ends the text without '=', so it is a key without value, while "empty" has an empty
    // string as its value.
    config.InitFromText(nullptr, 0,
        "yes=YES\nmaybe=maybe\noff=Off\nempty=\nnum=12ab\nletters=abc\nneg= -7\nbig=99999999999999999999\ntext=hello\nlast");

    struct BoolCase { const char* key; bool defaultValue; bool expected; };
    // "maybe" is listed with both defaults because an unknown word must return whichever default
    // was given. "empty" and "last" give true even against a default of false.
    const BoolCase bools[] =
    {
        { "yes", false, true }, { "maybe", false, false }, { "maybe", true, true }, { "off", true, false },
        { "empty", false, true }, { "last", false, true }, { "absent", true, true }, { "absent", false, false },
    };
    for (const BoolCase& c : bools)
        EXPECT_EQ(c.expected, BootConfigParameter<bool>(c.key, c.defaultValue, &config).Get()) << c.key;

    struct IntCase { const char* key; int32_t expected; };
    // "12ab" stops at the first non-digit and gives 12. "abc" has no digits and "last" has no
    // value, so both fall back to 5. The 20-digit number exceeds 64 bits and saturates.
    const IntCase ints[] = { { "num", 12 }, { "letters", 5 }, { "neg", -7 }, { "last", 5 }, { "absent", 5 }, { "big", INT32_MAX } };
    for (const IntCase& c : ints)
        EXPECT_EQ(c.expected, BootConfigParameter<int32_t>(c.key, 5, &config).Get()) << c.key;

    EXPECT_STREQ("hello", BootConfigParameter<const char*>("text", "d", &config).Get());
    EXPECT_STREQ("d", BootConfigParameter<const char*>("absent", "d", &config).Get());
    // The default stands in only for a missing key. "last" exists without a value, so the result
    // is null and not "d".
    EXPECT_EQ(nullptr, BootConfigParameter<const char*>("last", "d", &config).Get());
}

TEST(BootConfigParameterTests, DefaultStoreIsTheProcessWideOne)
{
    // Without a store argument the parameter looks up the process-wide store on every Get. The
    // same static object therefore goes from 10 to 3 and back to 10 as the store is filled and
    // cleared.
    static BootConfigParameter<int32_t> s_IdleLoops("max-num-loops-no-job-before-going-idle", 10);
    EXPECT_EQ(10, s_IdleLoops.Get());
    const char* arguments[] = { "-max-num-loops-no-job-before-going-idle", "3" };
    GetBootConfigData().InitFromArgs(arguments, 2);
    EXPECT_EQ(3, s_IdleLoops.Get());
    GetBootConfigData().Clear();
    EXPECT_EQ(10, s_IdleLoops.Get());
}
