/*
 * Compares the cached host facts with direct system calls, and the derived values with worked
 * numbers and fixed reference identifiers. Memory and processor count live in process-wide caches,
 * so the tests pass -1 to the overrides before they expect a fresh reading and again after they
 * have planted a value. The identifier tests go from the shape of the text to its derivation from
 * the machine id.
 */
#include "Platform/DeviceInfo/DeviceInfo.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <sched.h>
#include <string>
#include <sys/utsname.h>
#include <utility>
#include <unistd.h>

TEST(DeviceInfoTests, HostValuesMatchSysconfAndTheAffinityMask)
{
    // Drops whatever an earlier test or query left in the caches, so the getters below really ask
    // the host.
    DeviceInfoOverride::SetPhysicalMemoryMB(-1);
    DeviceInfoOverride::SetProcessorCount(-1);
    long expectedMB = static_cast<long>((static_cast<unsigned long long>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE)) >> 20);
    EXPECT_EQ(IPhoneGetPhysicalMemoryMB(), expectedMB);
    cpu_set_t mask;
    ASSERT_EQ(0, sched_getaffinity(0, sizeof(mask), &mask));
    EXPECT_EQ(IPhoneGetProcessorCount(), CPU_COUNT(&mask));
}

TEST(DeviceInfoTests, APinnedProcessCountsOnlyItsProcessors)
{
    cpu_set_t saved;
    ASSERT_EQ(0, sched_getaffinity(0, sizeof(saved), &saved));
    // Processor 0 may be outside the allowed set, so the first permitted one is searched for. The
    // loop ends because a running thread has at least one processor in its mask.
    int first = 0;
    while (!CPU_ISSET(first, &saved))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(0, sched_setaffinity(0, sizeof(one), &one));
    // Without this the getter could return a count cached before the pinning.
    DeviceInfoOverride::SetProcessorCount(-1);
    const int pinned = IPhoneGetProcessorCount();
    // The mask is restored before the count is judged, so a wrong count does not leave the later
    // tests pinned to one processor.
    ASSERT_EQ(0, sched_setaffinity(0, sizeof(saved), &saved));
    // The pinned count of 1 is cached by now and has to be forgotten before the full mask is
    // compared.
    DeviceInfoOverride::SetProcessorCount(-1);
    EXPECT_EQ(1, pinned) << "pinned to one of " << sysconf(_SC_NPROCESSORS_ONLN) << " online processors";
    EXPECT_EQ(CPU_COUNT(&saved), IPhoneGetProcessorCount());
}

TEST(DeviceInfoTests, OverridesReplaceAndRestore)
{
    DeviceInfoOverride::SetPhysicalMemoryMB(1024);
    DeviceInfoOverride::SetProcessorCount(2);
    EXPECT_EQ(IPhoneGetPhysicalMemoryMB(), 1024);
    EXPECT_EQ(IPhoneGetProcessorCount(), 2);

    DeviceInfoOverride::SetPhysicalMemoryMB(-1);
    DeviceInfoOverride::SetProcessorCount(-1);
    // Only a positive value is asked for here; it shows that -1 cleared the override instead of
    // being stored as an answer.
    EXPECT_GT(IPhoneGetPhysicalMemoryMB(), 0);
    EXPECT_GT(IPhoneGetProcessorCount(), 0);
}

TEST(DeviceInfoTests, DeviceIdentifierIsStableAndNonEmpty)
{
    const char* first = IPhoneGetDeviceUniqueIdentifier();
    ASSERT_NE(first, nullptr);
    EXPECT_GT(std::strlen(first), 0u);
    // Compares addresses, not text: both calls must return the same static buffer.
    EXPECT_EQ(first, IPhoneGetDeviceUniqueIdentifier());
    EXPECT_EQ(std::strchr(first, '\n'), nullptr);
}

TEST(DeviceInfoTests, RecommendedMemoryIsAQuarterOfTheNextPowerOfTwo)
{
    // 3000 rounds up to 4096 and gives 1024, while 1024 is already a power of two and gives 256. 1
    // gives 0 because 1 / 4 truncates. The largest int rounds up to 2147483648, which needs a type
    // wider than int before the division.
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
        // The hyphens of the 8-4-4-4-12 layout fall at these indexes: 8, then 8 + 1 + 4 = 13, then
        // 18 and 23.
        if (i == 8 || i == 13 || i == 18 || i == 23)
            EXPECT_EQ(vendor[i], '-') << vendor;
        else
            EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(vendor[i])) && !std::islower(static_cast<unsigned char>(vendor[i]))) << vendor;
    }
    // Index 14 opens the third group and is the high digit of byte 6, which carries the version.
    EXPECT_EQ(vendor[14], '4');
    // Index 19 is the high digit of byte 8. Its top two bits are fixed to 10, which leaves 8, 9, A
    // or B.
    EXPECT_NE(std::strchr("89AB", vendor[19]), nullptr) << vendor;
    EXPECT_EQ(TrelmHostVendorIdentifier(), TrelmHostVendorIdentifier());
    EXPECT_STREQ(TrelmHostVendorIdentifier(), IPhoneGetDeviceUniqueIdentifier());
    // Neither hands out the machine id.
    std::ifstream file("/etc/machine-id");
    std::string machineId;
    // Skipped when the file is missing or its first line is empty, since the identifier then comes
    // from the "unknown-device" text.
    if (std::getline(file, machineId) && !machineId.empty())
    {
        std::string bare;
        // Hyphens and upper case are removed first; otherwise the formatting alone would make the
        // two texts differ.
        for (char c : vendor)
            if (c != '-')
                bare += char(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_NE(bare, machineId);
        // 36 characters and the terminator.
        char derived[37];
        FormatVendorIdentifier(machineId.c_str(), derived);
        EXPECT_EQ(vendor, derived);
    }
}

// Reference values computed with Python's hmac and hashlib: HMAC-SHA256 of the application id
// keyed by the machine id's 16 bytes (or by the text when it is not 32 hex digits), the first
// 16 bytes with the version-4 and variant bits set.
TEST(DeviceInfoTests, VendorIdentifierIsTheApplicationsHmacOfTheMachineId)
{
    // The first two ids differ only in letter case and decode to the same 16 key bytes, hence the
    // same identifier. The third is 14 characters long, so its text itself is the key.
    const struct { const char* machineId; const char* vendor; } cases[] = {
        { "0123456789abcdef0123456789abcdef", "2D4FE743-985C-4052-9CFB-02A244B3ECA1" },
        { "0123456789ABCDEF0123456789ABCDEF", "2D4FE743-985C-4052-9CFB-02A244B3ECA1" },
        { "unknown-device", "3BAE51DA-0C19-477E-9624-E7AE3099D337" },
    };
    for (const auto& c : cases)
    {
        char vendor[37];
        FormatVendorIdentifier(c.machineId, vendor);
        EXPECT_STREQ(c.vendor, vendor) << c.machineId;
    }
}

TEST(DeviceInfoTests, HostNameArchitectureAndLoadedImages)
{
    // Zero-filled and read with one byte less than its size, so even a truncated name stays
    // terminated.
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
    // Null is answered before the image list is walked, so it does not reach the substring search.
    EXPECT_FALSE(TrelmAnyLoadedImagePathContains(nullptr));
}
