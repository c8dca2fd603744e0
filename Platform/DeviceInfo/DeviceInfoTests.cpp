#include "Platform/DeviceInfo/DeviceInfo.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <sys/utsname.h>
#include <utility>
#include <unistd.h>

TEST(DeviceInfoTests, HostValuesMatchSysconf)
{
    DeviceInfoOverride::SetPhysicalMemoryMB(-1);
    DeviceInfoOverride::SetProcessorCount(-1);
    long expectedMB = static_cast<long>((static_cast<unsigned long long>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE)) >> 20);
    EXPECT_EQ(IPhoneGetPhysicalMemoryMB(), expectedMB);
    EXPECT_EQ(IPhoneGetProcessorCount(), sysconf(_SC_NPROCESSORS_ONLN));
}

TEST(DeviceInfoTests, OverridesReplaceAndRestore)
{
    DeviceInfoOverride::SetPhysicalMemoryMB(1024);
    DeviceInfoOverride::SetProcessorCount(2);
    EXPECT_EQ(IPhoneGetPhysicalMemoryMB(), 1024);
    EXPECT_EQ(IPhoneGetProcessorCount(), 2);

    DeviceInfoOverride::SetPhysicalMemoryMB(-1);
    DeviceInfoOverride::SetProcessorCount(-1);
    EXPECT_GT(IPhoneGetPhysicalMemoryMB(), 0);
    EXPECT_GT(IPhoneGetProcessorCount(), 0);
}

TEST(DeviceInfoTests, DeviceIdentifierIsStableAndNonEmpty)
{
    const char* first = IPhoneGetDeviceUniqueIdentifier();
    ASSERT_NE(first, nullptr);
    EXPECT_GT(std::strlen(first), 0u);
    EXPECT_EQ(first, IPhoneGetDeviceUniqueIdentifier());
    EXPECT_EQ(std::strchr(first, '\n'), nullptr);
}

TEST(DeviceInfoTests, RecommendedMemoryIsAQuarterOfTheNextPowerOfTwo)
{
    const std::pair<int, int> cases[] = { { 3000, 1024 }, { 1024, 256 }, { 1025, 512 }, { 1, 0 }, { 0, 0 }, { -5, 0 },
                                          { 2147483647, 536870912 } };
    for (const auto& [physical, recommended] : cases)
        EXPECT_EQ(RecommendedMemoryMBFor(physical), recommended) << physical;
    DeviceInfoOverride::SetPhysicalMemoryMB(3000);
    EXPECT_EQ(IPhoneGetRecommendedMemoryMB(), 1024);
    DeviceInfoOverride::SetPhysicalMemoryMB(-1);
}

TEST(DeviceInfoTests, VendorIdentifierIsAStableUUIDNotTheMachineId)
{
    const std::string vendor = TrelmHostVendorIdentifier();
    ASSERT_EQ(vendor.size(), 36u);
    for (size_t i = 0; i < vendor.size(); ++i)
    {
        if (i == 8 || i == 13 || i == 18 || i == 23)
            EXPECT_EQ(vendor[i], '-') << vendor;
        else
            EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(vendor[i])) && !std::islower(static_cast<unsigned char>(vendor[i]))) << vendor;
    }
    EXPECT_EQ(vendor[14], '4');
    EXPECT_NE(std::strchr("89AB", vendor[19]), nullptr) << vendor;
    EXPECT_EQ(TrelmHostVendorIdentifier(), TrelmHostVendorIdentifier());
    std::string bare;
    for (char c : vendor)
        if (c != '-')
            bare += char(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(bare, IPhoneGetDeviceUniqueIdentifier());
}

TEST(DeviceInfoTests, HostNameArchitectureAndLoadedImages)
{
    char expected[256] = {};
    ASSERT_EQ(gethostname(expected, sizeof(expected) - 1), 0);
    ASSERT_NE(TrelmHostDeviceName(), nullptr);
    EXPECT_STREQ(TrelmHostDeviceName(), expected);

    struct utsname host;
    ASSERT_EQ(uname(&host), 0);
    EXPECT_STREQ(TrelmHostProcessorArchName(), host.machine);

    // Every program of this build links the C library; none loads a framework of that name.
    EXPECT_TRUE(TrelmAnyLoadedImagePathContains("libc.so"));
    EXPECT_FALSE(TrelmAnyLoadedImagePathContains("ARKit"));
    EXPECT_FALSE(TrelmAnyLoadedImagePathContains(nullptr));
}
