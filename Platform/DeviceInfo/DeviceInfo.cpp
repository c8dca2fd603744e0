#include "Platform/DeviceInfo/DeviceInfo.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <link.h>
#include <nettle/hmac.h>
#include <sched.h>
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

    // The processors this process may run on: a process pinned to some cores (taskset, a
    // container's cpuset) gets no more threads than those. The online count only where the
    // mask cannot be read.
    int ReadProcessorCount()
    {
        for (size_t processors = CPU_SETSIZE; processors <= (size_t(1) << 16); processors *= 2)
        {
            cpu_set_t* mask = CPU_ALLOC(processors);
            if (mask == nullptr)
                break;
            const size_t bytes = CPU_ALLOC_SIZE(processors);
            const int result = sched_getaffinity(0, bytes, mask);
            const int count = result == 0 ? CPU_COUNT_S(bytes, mask) : 0;
            CPU_FREE(mask);
            if (result == 0)
                return count;
            // A mask smaller than the kernel's: ask again with a larger one.
            if (errno != EINVAL)
                break;
        }
        long count = sysconf(_SC_NPROCESSORS_ONLN);
        return count > 0 ? static_cast<int>(count) : 0;
    }
}

namespace
{
    char s_MachineId[64];
    std::once_flag s_MachineIdRead;

    // Never handed out as it stands: identifiers are derived from it (FormatVendorIdentifier).
    void ReadMachineId()
    {
        std::strcpy(s_MachineId, "unknown-device");
        FILE* file = std::fopen("/etc/machine-id", "r");
        if (file == nullptr)
            return;
        char line[sizeof(s_MachineId)];
        if (std::fgets(line, sizeof(line), file) != nullptr)
        {
            line[std::strcspn(line, "\r\n")] = '\0';
            if (line[0] != '\0')
                std::strcpy(s_MachineId, line);
        }
        std::fclose(file);
    }

    // This application's own id: the key's message, so other programs on the host that derive
    // identifiers from the machine id the same way get other identifiers.
    const uint8_t kApplicationId[16] = { 0xa5, 0xa8, 0x98, 0xf8, 0x03, 0x80, 0x47, 0xe6, 0x83, 0x11, 0x67, 0xec, 0x14, 0x8a, 0x5f, 0xc3 };

    int HexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }
}

void FormatVendorIdentifier(const char* machineId, char out[37])
{
    // The machine id's 16 bytes when it is the usual 32 hex digits, else its text.
    uint8_t key[16];
    const void* keyBytes = machineId;
    size_t keySize = std::strlen(machineId);
    bool hex = keySize == 2 * sizeof(key);
    for (size_t i = 0; hex && i < sizeof(key); ++i)
    {
        const int high = HexDigit(machineId[2 * i]), low = HexDigit(machineId[2 * i + 1]);
        hex = high >= 0 && low >= 0;
        key[i] = uint8_t(high << 4 | low);
    }
    if (hex)
    {
        keyBytes = key;
        keySize = sizeof(key);
    }
    uint8_t mac[SHA256_DIGEST_SIZE];
    hmac_sha256_ctx hmac;
    hmac_sha256_set_key(&hmac, keySize, static_cast<const uint8_t*>(keyBytes));
    hmac_sha256_update(&hmac, sizeof(kApplicationId), kApplicationId);
    hmac_sha256_digest(&hmac, sizeof(mac), mac);
    // Version 4 and the RFC 4122 variant, as a random UUID has them.
    mac[6] = uint8_t((mac[6] & 0x0f) | 0x40);
    mac[8] = uint8_t((mac[8] & 0x3f) | 0x80);
    char* at = out;
    for (int i = 0; i < 16; ++i)
    {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            *at++ = '-';
        at += std::snprintf(at, 3, "%02X", mac[i]);
    }
    *at = '\0';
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
    return TrelmHostVendorIdentifier();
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

    void MakeVendorIdentifier()
    {
        std::call_once(s_MachineIdRead, ReadMachineId);
        FormatVendorIdentifier(s_MachineId, s_VendorIdentifier);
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
