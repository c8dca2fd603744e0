#include "Platform/DeviceInfo/DeviceInfo.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <link.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace
{
    // -1 = not read yet.
    int s_PhysicalMemoryMB = -1;
    int s_ProcessorCount = -1;

    int ReadPhysicalMemoryMB()
    {
        long pages = sysconf(_SC_PHYS_PAGES);
        long pageSize = sysconf(_SC_PAGESIZE);
        if (pages <= 0 || pageSize <= 0)
        {
            // Fall back to what the host still reports as available.
            pages = sysconf(_SC_AVPHYS_PAGES);
            if (pages <= 0 || pageSize <= 0)
                return 0;
        }
        return static_cast<int>((static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize)) >> 20);
    }

    int ReadProcessorCount()
    {
        long count = sysconf(_SC_NPROCESSORS_ONLN);
        return count > 0 ? static_cast<int>(count) : 0;
    }
}

namespace
{
    char s_DeviceIdentifier[64];
    std::once_flag s_DeviceIdentifierRead;

    void ReadDeviceIdentifier()
    {
        std::strcpy(s_DeviceIdentifier, "unknown-device");
        FILE* file = std::fopen("/etc/machine-id", "r");
        if (file == nullptr)
            return;
        char line[sizeof(s_DeviceIdentifier)];
        if (std::fgets(line, sizeof(line), file) != nullptr)
        {
            line[std::strcspn(line, "\r\n")] = '\0';
            if (line[0] != '\0')
                std::strcpy(s_DeviceIdentifier, line);
        }
        std::fclose(file);
    }
}

int IPhoneGetPhysicalMemoryMB()
{
    if (s_PhysicalMemoryMB < 0)
        s_PhysicalMemoryMB = ReadPhysicalMemoryMB();
    return s_PhysicalMemoryMB;
}

int IPhoneGetProcessorCount()
{
    if (s_ProcessorCount < 0)
        s_ProcessorCount = ReadProcessorCount();
    return s_ProcessorCount;
}

const char* IPhoneGetDeviceUniqueIdentifier()
{
    std::call_once(s_DeviceIdentifierRead, ReadDeviceIdentifier);
    return s_DeviceIdentifier;
}

namespace DeviceInfoOverride
{
    void SetPhysicalMemoryMB(int megabytes) { s_PhysicalMemoryMB = megabytes < 0 ? -1 : megabytes; }
    void SetProcessorCount(int count) { s_ProcessorCount = count < 0 ? -1 : count; }
}

int RecommendedMemoryMBFor(int physicalMB)
{
    if (physicalMB <= 0)
        return 0;
    unsigned long long power = 1;
    while (power < static_cast<unsigned long long>(physicalMB))
        power <<= 1;
    return static_cast<int>(power / 4);
}

int IPhoneGetRecommendedMemoryMB()
{
    return RecommendedMemoryMBFor(IPhoneGetPhysicalMemoryMB());
}

namespace
{
    char s_VendorIdentifier[37];
    std::once_flag s_VendorIdentifierMade;

    // splitmix64's finaliser (Steele, Lea, Flood: "Fast splittable pseudorandom number
    // generators", 2014): every input bit reaches every output bit.
    uint64_t Mix(uint64_t value)
    {
        value += 0x9e3779b97f4a7c15ull;
        value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ull;
        value = (value ^ (value >> 27)) * 0x94d049bb133111ebull;
        return value ^ (value >> 31);
    }

    void MakeVendorIdentifier()
    {
        uint64_t high = 0x7472656c6d2d7665ull; // distinct seeds: the halves differ
        uint64_t low = 0x6e646f722d696421ull;
        for (const char* c = IPhoneGetDeviceUniqueIdentifier(); *c != '\0'; ++c)
        {
            high = Mix(high ^ static_cast<unsigned char>(*c));
            low = Mix(low ^ (static_cast<uint64_t>(static_cast<unsigned char>(*c)) << 8));
        }
        // Version 4 and the RFC 4122 variant, as a random UUID has them.
        high = (high & ~0xf000ull) | 0x4000ull;
        low = (low & ~(0xc000ull << 48)) | (0x8000ull << 48);
        std::snprintf(s_VendorIdentifier, sizeof(s_VendorIdentifier), "%08llX-%04llX-%04llX-%04llX-%012llX",
                      static_cast<unsigned long long>(high >> 32), static_cast<unsigned long long>((high >> 16) & 0xffff),
                      static_cast<unsigned long long>(high & 0xffff), static_cast<unsigned long long>(low >> 48),
                      static_cast<unsigned long long>(low & 0xffffffffffffull));
    }

    char s_HostName[256];
    bool s_HostNameKnown = false;
    std::once_flag s_HostNameRead;

    void ReadHostName()
    {
        // gethostname may leave a truncated name unterminated.
        if (gethostname(s_HostName, sizeof(s_HostName) - 1) == 0)
        {
            s_HostName[sizeof(s_HostName) - 1] = '\0';
            s_HostNameKnown = s_HostName[0] != '\0';
        }
    }

    struct utsname s_Uname;
    bool s_UnameKnown = false;
    std::once_flag s_UnameRead;

    void ReadUname()
    {
        s_UnameKnown = uname(&s_Uname) == 0 && s_Uname.machine[0] != '\0';
    }

    int CheckImagePath(struct dl_phdr_info* info, size_t, void* data)
    {
        return info->dlpi_name != nullptr && std::strstr(info->dlpi_name, static_cast<const char*>(data)) != nullptr ? 1 : 0;
    }
}

const char* TrelmHostVendorIdentifier()
{
    std::call_once(s_VendorIdentifierMade, MakeVendorIdentifier);
    return s_VendorIdentifier;
}

const char* TrelmHostDeviceName()
{
    std::call_once(s_HostNameRead, ReadHostName);
    return s_HostNameKnown ? s_HostName : nullptr;
}

const char* TrelmHostProcessorArchName()
{
    std::call_once(s_UnameRead, ReadUname);
    return s_UnameKnown ? s_Uname.machine : nullptr;
}

bool TrelmAnyLoadedImagePathContains(const char* text)
{
    if (text == nullptr)
        return false;
    return dl_iterate_phdr(&CheckImagePath, const_cast<char*>(text)) != 0;
}
