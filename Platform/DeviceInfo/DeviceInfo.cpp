#include "Platform/DeviceInfo/DeviceInfo.h"

#include <cstdio>
#include <cstring>
#include <mutex>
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
