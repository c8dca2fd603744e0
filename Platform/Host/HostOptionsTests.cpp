/*
 * Runs command lines through TakeHostOptions and checks the parsed fields, the error text and the
 * arguments left over. The tests go through one helper, Take, which builds a main-style argv from
 * strings and returns the outcome as one value. The cases cover a full command line, the defaults,
 * refused values and unknown names. The last test holds the usage text against the parser in both
 * directions, so an option added to one and not the other can show up here.
 */
#include "Platform/Host/HostOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // The outcome of one parse, holding its own copies: the argv pointers lead into strings that
    // die when Take returns.
    struct Parsed
    {
        bool ok;
        std::vector<std::string> rest;
        HostOptions options;
        std::string error;
    };

    // Takes the strings by value, so argv can point at writable buffers that belong to this call
    // alone. The vector must not grow once the pointers are taken, since moving its strings could
    // leave them dangling.
    Parsed Take(std::vector<std::string> arguments)
    {
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        // As in main, a null follows the last argument and is not counted in argc: one argument
        // makes two pointers and an argc of 1.
        argv.push_back(nullptr);
        int argc = static_cast<int>(arguments.size());
        Parsed parsed;
        // The parser also changes argc: after { "p", "--headless" } it goes from 2 to 1, and the
        // loop below copies just what was left in place.
        parsed.ok = TakeHostOptions(argc, argv.data(), parsed.options, parsed.error);
        for (int i = 0; i < argc; ++i)
            parsed.rest.push_back(argv[i]);
        // The shortened argv must end in a null at its new length, for later code that walks it by
        // the terminator.
        EXPECT_EQ(nullptr, argv[argc]);
        return parsed;
    }
}

TEST(HostOptionsTests, HostOptionsLeaveArgvAndTheRestStaysInOrder)
{
    // Boot arguments stand between the host options on purpose. "-x" follows the value of --bundle
    // and "last" follows the value of --log-cpu, so an option that took one argument too few or
    // too many would change the rest.
    const Parsed parsed = Take({ "player", "-batchmode", "--headless", "--bundle", "/tmp/b", "-x", "--frames", "12", "--screen", "414x896@3",
        "--safe-area", "44,34,0,0", "--capture", "/tmp/frames", "--device", "iPad6,7", "--log-urls", "--log-draws", "--log-scenes", "--orientation", "3", "--seed", "4294967295", "--alert-delay", "7",
        "--renderer", "metal", "--p3-screen", "--log-surface", "--log-cpu", "60-660", "last" });
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ((std::vector<std::string>{ "player", "-batchmode", "-x", "last" }), parsed.rest);
    EXPECT_TRUE(parsed.options.headless);
    EXPECT_EQ("/tmp/b", parsed.options.bundle);
    EXPECT_EQ(12, parsed.options.frames);
    EXPECT_TRUE(parsed.options.screenGiven);
    EXPECT_EQ(414, parsed.options.screenWidth);
    EXPECT_EQ(896, parsed.options.screenHeight);
    EXPECT_EQ(3, parsed.options.screenScale);
    // The first two numbers of "44,34,0,0" are the top and the bottom, in that order.
    EXPECT_EQ(44, parsed.options.safeArea.top);
    EXPECT_EQ(34, parsed.options.safeArea.bottom);
    EXPECT_EQ("/tmp/frames", parsed.options.capture);
    EXPECT_EQ("iPad6,7", parsed.options.device);
    EXPECT_EQ("metal", parsed.options.renderer);
    EXPECT_TRUE(parsed.options.logURLs);
    EXPECT_TRUE(parsed.options.logDraws);
    EXPECT_TRUE(parsed.options.logScenes);
    EXPECT_TRUE(parsed.options.p3Screen);
    EXPECT_TRUE(parsed.options.logSurface);
    EXPECT_EQ(3, parsed.options.orientation);
    EXPECT_TRUE(parsed.options.seedGiven);
    // The largest 32-bit unsigned value: reading it through a signed 32-bit integer would lose it.
    EXPECT_EQ(4294967295u, parsed.options.seed);
    EXPECT_EQ(7, parsed.options.alertDelay);
    // One argument fills two fields: "60-660" splits at the dash into 60 and 660.
    EXPECT_EQ(60, parsed.options.logCpuFrom);
    EXPECT_EQ(660, parsed.options.logCpuTo);
}

TEST(HostOptionsTests, NoOptionsGiveTheHeadlessDefaults)
{
    const Parsed parsed = Take({ "player" });
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ((std::vector<std::string>{ "player" }), parsed.rest);
    EXPECT_FALSE(parsed.options.headless);
    EXPECT_FALSE(parsed.options.logURLs);
    EXPECT_EQ(0, parsed.options.frames);
    EXPECT_EQ(1, parsed.options.alertDelay);
    // The flag tells a seed given on the command line from the field's default, which the value
    // alone could not do.
    EXPECT_FALSE(parsed.options.seedGiven);
    EXPECT_EQ(375, parsed.options.screenWidth);
    EXPECT_EQ(667, parsed.options.screenHeight);
    EXPECT_EQ(2, parsed.options.screenScale);
    EXPECT_EQ("", parsed.options.renderer) << "the data's graphics-API list";
}

TEST(HostOptionsTests, BadValuesAreRefusedWithTheirOption)
{
    // In each row the option at fault is element 1, which the loop relies on. The rows sit on the
    // edges: "5-5" shows that a range must end after it starts, "4294967296" is one past the
    // largest seed, and "33" catches a parser that reads one digit. "5x" and "375x667@2junk" catch
    // one that stops at the first bad character, and "nan" and "inf" catch a number reader that
    // takes them as valid.
    const std::vector<std::vector<std::string>> bad = {
        { "p", "--frames" }, { "p", "--frames", "0" }, { "p", "--frames", "-3" }, { "p", "--frames", "5x" }, { "p", "--log-cpu", "5-5" }, { "p", "--log-cpu", "0-3" }, { "p", "--log-cpu", "9-3" }, { "p", "--log-cpu", "7" }, { "p", "--log-cpu", "-3" }, { "p", "--log-cpu", "2-3x" }, { "p", "--alert-delay", "0" }, { "p", "--alert-delay" }, { "p", "--screen", "375x667" },
        { "p", "--screen", "0x667@2" }, { "p", "--screen", "375x667@2junk" }, { "p", "--safe-area", "1,2,3" }, { "p", "--safe-area", "1,2,3,-4" }, { "p", "--safe-area", "nan,0,0,0" },
        { "p", "--safe-area", "0,inf,0,0" },
        { "p", "--bundle", "" }, { "p", "--capture", "" }, { "p", "--capture" },
        { "p", "--device", "" }, { "p", "--device", "iPad 6,7" }, { "p", "--device", std::string(65, 'x') },
        { "p", "--orientation", "0" }, { "p", "--orientation", "5" }, { "p", "--orientation", "33" }, { "p", "--orientation" },
        { "p", "--renderer" }, { "p", "--renderer", "gles" }, { "p", "--renderer", "Metal" },
        { "p", "--seed" }, { "p", "--seed", "-1" }, { "p", "--seed", "4294967296" }, { "p", "--seed", "12x" }, { "p", "--seed", "" },
    };
    for (const std::vector<std::string>& arguments : bad)
    {
        const Parsed parsed = Take(arguments);
        EXPECT_FALSE(parsed.ok) << arguments[1];
        // The message has to name the option, so that a user with a long command line can find the
        // bad value.
        EXPECT_NE(std::string::npos, parsed.error.find(arguments[1])) << parsed.error;
    }
}

// A misspelt host option must not become a boot option: "--frame 5" would leave a headless run
// without its frame limit. Boot options keep their one dash.
TEST(HostOptionsTests, UnknownDoubleDashOptionsAreRefusedByName)
{
    // A value is a separate argument, so "--frames=5" is unknown as a whole, and a bare "--" is no
    // end-of-options marker.
    const std::vector<std::vector<std::string>> bad = {
        { "p", "--headless", "--frame", "5" }, { "p", "--Headless" }, { "p", "--frames=5" }, { "p", "-batchmode", "--" },
    };
    for (const std::vector<std::string>& arguments : bad)
    {
        const Parsed parsed = Take(arguments);
        EXPECT_FALSE(parsed.ok) << arguments.back();
        // The four-argument row has its unknown option at index 2, before the "5"; in the shorter
        // rows it is the last argument.
        const std::string& unknown = arguments.size() == 4 ? arguments[2] : arguments.back();
        EXPECT_NE(std::string::npos, parsed.error.find("unknown option '" + unknown + "'")) << parsed.error;
        // A refusal leaves argc and argv as they were, even when a good option came first:
        // "--headless" is still there in the first row. A parser that removed options as it went
        // would fail here.
        EXPECT_EQ(arguments, parsed.rest) << "argv changed by a refusal";
    }
    // "-frame" with one dash and a lone "-" both pass through with their order kept, while
    // --headless is still taken out.
    const Parsed boot = Take({ "p", "-frame", "5", "-logFile", "-", "--headless" });
    ASSERT_TRUE(boot.ok) << boot.error;
    EXPECT_EQ((std::vector<std::string>{ "p", "-frame", "5", "-logFile", "-" }), boot.rest);
}

TEST(HostOptionsTests, HelpIsTakenOutAndTheUsageListsEveryOptionTheParserTakes)
{
    // "-h" is a host option despite its single dash, so it too must leave argv.
    for (const char* help : { "--help", "-h" })
    {
        const Parsed parsed = Take({ "p", "-batchmode", help, "--headless" });
        ASSERT_TRUE(parsed.ok) << parsed.error;
        EXPECT_TRUE(parsed.options.help) << help;
        EXPECT_EQ((std::vector<std::string>{ "p", "-batchmode" }), parsed.rest);
    }
    EXPECT_FALSE(Take({ "p" }).options.help);

    // Each "  --name [value]" line of the usage names an option the parser knows: given a value
    // where the line shows one, it is never refused as unknown.
    const std::string usage = HostOptionsUsage("player");
    EXPECT_EQ(0u, usage.find("usage: player ")) << usage;
    EXPECT_NE(std::string::npos, usage.find("Boot options take one dash")) << usage;
    size_t listed = 0;
    for (size_t at = usage.find("\n  --"); at != std::string::npos; at = usage.find("\n  --", at + 1))
    {
        // Skips the newline and the two spaces: a match at 10 puts the first dash of the name at
        // 13.
        const size_t nameStart = at + 3;
        const size_t nameEnd = usage.find(' ', nameStart);
        const std::string name = usage.substr(nameStart, nameEnd - nameStart);
        // One space after the name is followed by the value's placeholder, two by the description.
        // The character after the first space therefore tells them apart, and the usage layout has
        // to keep to this.
        const bool takesValue = usage[nameEnd + 1] != ' ';
        // "1" need not be a good value: --screen refuses it for its format. The checks below fail
        // just for an unknown name or a value reported as missing.
        const Parsed parsed = takesValue ? Take({ "p", name, "1" }) : Take({ "p", name });
        EXPECT_EQ(std::string::npos, parsed.error.find("unknown option")) << name << ": " << parsed.error;
        EXPECT_EQ(std::string::npos, parsed.error.find("needs a value")) << name << ": " << parsed.error;
        ++listed;
    }
    // The other direction: these names must each start a usage line. The space added to the name
    // keeps a longer option with the same beginning from matching.
    for (const char* option : { "--headless", "--bundle", "--frames", "--screen", "--safe-area", "--orientation", "--seed", "--record", "--replay", "--capture",
                                "--alert-delay", "--device", "--log-urls", "--log-draws", "--help" })
        EXPECT_NE(std::string::npos, usage.find(std::string("\n  ") + option + ' ')) << option << " missing from:\n" << usage;
    // Guards the loop above, which would pass without testing anything if the usage layout changed
    // and nothing matched. The list just above has 15 names.
    EXPECT_GE(listed, 15u);
}
