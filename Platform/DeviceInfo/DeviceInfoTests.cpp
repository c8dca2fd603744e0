#include "Platform/DeviceInfo/DeviceInfo.h"

#include <gtest/gtest.h>

#include <cstring>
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
