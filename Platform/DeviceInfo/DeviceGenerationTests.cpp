/*
 * Checks the lookup chain from machine name to derived answers, the refusal of bad names and the
 * choice between environment and reference phone. The tests share the process-wide name and
 * caches, so the fixture resets them after each test, and the environment test also resets after
 * each change of the variable.
 */
#include "Platform/DeviceInfo/DeviceGeneration.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace
{
    class DeviceGenerationTests : public ::testing::Test
    {
    protected:
        // Runs even when a failed ASSERT leaves the test body early, so a name set there does not
        // reach the next test.
        void TearDown() override { DeviceInfoHost::ResetMachineName(); }
    };
}

// The codes and densities of the model and DPI tables for machine names the host may play.
TEST_F(DeviceGenerationTests, MachineNamesGiveTheirTableAnswers)
{
    struct Case { const char* machine; int generation; float dpi; int mask; bool stylus; };
    const Case cases[] = {
        { "iPhone10,3", 39, 458, 26, false }, // the reference phone
        { "iPhone10,4", 37, 326, 30, false },
        { "iPad6,7", 27, 264, 30, true },
        { "iPad7,5", 10002, 264, 30, false }, // no row: the tablet fallback
        { "iPhone12,1", 10001, 326, 30, false },
        { "AppleTV5,3", 1001, 0, 30, false },
        { "x86_64", 0, 0, 30, false },         // the simulator's name
        { "iPhone9,1b", 10001, 326, 30, false }, // trailing text
        { "iPhone11,8", 42, 326, 26, false },
        { "iPhone11,6", 41, 458, 26, false },
        { "iPad6,12", 34, 264, 30, false },
        { "iPad7,3", 36, 264, 30, true },
        { "iPod7,1", 33, 326, 30, false },
        { "iPod9,1", 10003, 326, 30, false },
        { "iPhone2,1", 3, 163, 30, false },
        { "iPad2,3", 10, 132, 30, false },      // after 2,5-7: the first match wins, not the first major
        { "iPhone", 10001, 326, 30, false },    // no numbers
        { "iPhone10", 10001, 326, 30, false },  // no minor
        { "iPhone99999999999999999999,3", 10001, 326, 30, false }, // out of range: no row
        { "AppleTV6,2", 1002, 0, 30, false },
    };
    for (const Case& c : cases)
    {
        // Setting the name also drops the cached answers, so each case is computed afresh. A
        // refusal ends the test, because the checks below would otherwise judge the previous
        // case's device.
        ASSERT_TRUE(DeviceInfoHost::SetMachineName(c.machine)) << c.machine;
        EXPECT_STREQ(TrelmGetDeviceModel(), c.machine);
        EXPECT_EQ(TrelmDeviceGeneration(), c.generation) << c.machine;
        // Exact comparison holds: the densities are whole numbers copied from the table, with no
        // arithmetic on them.
        EXPECT_EQ(TrelmGetScreenDPI(), c.dpi) << c.machine;
        EXPECT_EQ(TrelmAllowedOrientationMaskForDevice(), c.mask) << c.machine;
        EXPECT_EQ(TrelmDeviceSupportsStylus(), c.stylus) << c.machine;
    }
}

// Every row of the DPI table, and codes of no screen.
TEST_F(DeviceGenerationTests, EveryListedCodeHasItsDensity)
{
    // Written out by hand rather than taken from the source table, so a code moved or dropped
    // there shows up here. The last row mixes unlisted numbers with 1001 and 1002, which the model
    // table gives but no density row lists.
    const std::pair<float, std::vector<int>> rows[] = {
        { 163.0f, { 3, 15 } },
        { 132.0f, { 10 } },
        { 264.0f, { 12, 16, 19, 24, 27, 30, 34, 35, 36, 43, 44, 10002 } },
        { 326.0f, { 8, 9, 11, 13, 14, 17, 18, 20, 21, 23, 25, 28, 29, 31, 33, 37, 42, 10001, 10003 } },
        { 401.0f, { 22, 26, 32, 38 } },
        { 458.0f, { 39, 40, 41 } },
        { 0.0f, { 0, 1, 2, 4, 5, 6, 7, 45, 1001, 1002, 9999, -1 } },
    };
    for (const auto& [dpi, codes] : rows)
        for (int code : codes)
            EXPECT_EQ(TrelmScreenDPIForGeneration(code), dpi) << code;
}

TEST_F(DeviceGenerationTests, UnacceptableNamesAreRefusedAndChangeNothing)
{
    ASSERT_TRUE(DeviceInfoHost::SetMachineName("iPad6,7"));
    const std::string tooLong(kMaxMachineNameLength + 1, 'i');
    // Blank and newline fail the lower bound; 0x7f is the first value past '~' and fails the upper
    // one.
    for (const char* name : { "", "iPhone 10,3", "iPhone\n10,3", "\x7f", tooLong.c_str() })
        EXPECT_FALSE(DeviceInfoHost::SetMachineName(name)) << name;
    // Kept out of the loop, which streams the name into its failure message; a null char pointer
    // must not be streamed.
    EXPECT_FALSE(DeviceInfoHost::SetMachineName(nullptr));
    EXPECT_STREQ(TrelmGetDeviceModel(), "iPad6,7");
    // The limit itself is accepted: 64 characters pass where 65 were refused above.
    EXPECT_TRUE(DeviceInfoHost::SetMachineName(std::string(kMaxMachineNameLength, 'i').c_str()));
}

TEST_F(DeviceGenerationTests, TheEnvironmentOrTheReferencePhoneWhenTheHostSetsNone)
{
    ASSERT_EQ(setenv("TRELM_DEVICE", "iPad8,6", 1), 0);
    DeviceInfoHost::ResetMachineName();
    EXPECT_STREQ(TrelmGetDeviceModel(), "iPad8,6");
    EXPECT_EQ(TrelmDeviceGeneration(), 44);

    ASSERT_EQ(setenv("TRELM_DEVICE", "bad name", 1), 0);
    DeviceInfoHost::ResetMachineName();
    // Capture has to start before the next query, because the message is printed during that lazy
    // read and not by the reset.
    testing::internal::CaptureStderr();
    EXPECT_STREQ(TrelmGetDeviceModel(), "iPhone10,3");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("TRELM_DEVICE is not a machine name"), std::string::npos);

    ASSERT_EQ(unsetenv("TRELM_DEVICE"), 0);
    DeviceInfoHost::ResetMachineName();
    EXPECT_STREQ(TrelmGetDeviceModel(), "iPhone10,3");
    EXPECT_EQ(TrelmGetScreenDPI(), 458.0f);
}
