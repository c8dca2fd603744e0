/*
 * Turns a machine name into a numeric generation code by a table search, then reads density,
 * orientation mask and stylus support off that code. The queries pull lazily: density asks for the
 * generation, the generation asks for the name, and the name comes from the environment unless the
 * host has set one. Name, generation and density sit in unguarded statics, so a change of name has
 * to clear the two derived values with it.
 */
#include "Platform/DeviceInfo/DeviceGeneration.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
    const char* const kReferenceMachine = "iPhone10,3";

    enum class DeviceKind { kNone, kIPhone, kIPad, kIPod, kAppleTV };

    struct GenerationRow
    {
        DeviceKind kind;
        int major;
        int minorFirst;
        int minorLast;
        int code;
    };

    // Searched in this order, the first match wins (several majors appear twice).
    const GenerationRow kGenerationRows[] = {
        { DeviceKind::kIPhone, 2, 1, 1, 3 },      { DeviceKind::kIPhone, 3, 1, 3, 8 },      { DeviceKind::kIPhone, 4, 1, 1, 11 },
        { DeviceKind::kIPhone, 5, 3, 4, 17 },     { DeviceKind::kIPhone, 5, 1, 2, 13 },     { DeviceKind::kIPhone, 6, 1, 2, 18 },
        { DeviceKind::kIPhone, 7, 2, 2, 21 },     { DeviceKind::kIPhone, 7, 1, 1, 22 },     { DeviceKind::kIPhone, 8, 1, 1, 25 },
        { DeviceKind::kIPhone, 8, 2, 2, 26 },     { DeviceKind::kIPhone, 8, 4, 4, 29 },     { DeviceKind::kIPhone, 9, 1, 1, 31 },
        { DeviceKind::kIPhone, 9, 3, 3, 31 },     { DeviceKind::kIPhone, 9, 2, 2, 32 },     { DeviceKind::kIPhone, 9, 4, 4, 32 },
        { DeviceKind::kIPhone, 10, 1, 1, 37 },    { DeviceKind::kIPhone, 10, 4, 4, 37 },    { DeviceKind::kIPhone, 10, 2, 2, 38 },
        { DeviceKind::kIPhone, 10, 5, 5, 38 },    { DeviceKind::kIPhone, 10, 3, 3, 39 },    { DeviceKind::kIPhone, 10, 6, 6, 39 },
        { DeviceKind::kIPhone, 11, 8, 8, 42 },    { DeviceKind::kIPhone, 11, 2, 2, 40 },    { DeviceKind::kIPhone, 11, 4, 4, 41 },
        { DeviceKind::kIPhone, 11, 6, 6, 41 },    { DeviceKind::kIPod, 4, 1, 1, 9 },        { DeviceKind::kIPod, 5, 1, 1, 14 },
        { DeviceKind::kIPod, 7, 1, 1, 33 },       { DeviceKind::kIPad, 2, 5, 7, 15 },       { DeviceKind::kIPad, 4, 4, 6, 20 },
        { DeviceKind::kIPad, 4, 7, 9, 23 },       { DeviceKind::kIPad, 5, 1, 2, 28 },       { DeviceKind::kIPad, 2, 1, 4, 10 },
        { DeviceKind::kIPad, 3, 1, 3, 12 },       { DeviceKind::kIPad, 3, 4, 6, 16 },       { DeviceKind::kIPad, 6, 11, 12, 34 },
        { DeviceKind::kIPad, 4, 1, 3, 19 },       { DeviceKind::kIPad, 5, 3, 4, 24 },       { DeviceKind::kIPad, 6, 7, 8, 27 },
        { DeviceKind::kIPad, 7, 1, 2, 35 },       { DeviceKind::kIPad, 6, 3, 4, 30 },       { DeviceKind::kIPad, 7, 3, 4, 36 },
        { DeviceKind::kIPad, 8, 1, 4, 43 },       { DeviceKind::kIPad, 8, 5, 8, 44 },       { DeviceKind::kAppleTV, 5, 3, 3, 1001 },
        { DeviceKind::kAppleTV, 6, 2, 2, 1002 },
    };
    static_assert(sizeof(kGenerationRows) / sizeof(kGenerationRows[0]) == 46, "the model table has 46 rows");

    // The longest list holds 19 codes, so 20 slots still leave it the zero that ends it.
    struct DPIRow
    {
        float dpi;
        int codes[20];
    };
    // Code lists end at the first 0 (no listed code is 0).
    const DPIRow kDPIRows[] = {
        { 163, { 3, 15 } },
        { 132, { 10 } },
        { 264, { 12, 16, 19, 24, 27, 30, 34, 35, 36, 43, 44, 10002 } },
        { 326, { 8, 9, 11, 13, 14, 17, 18, 20, 21, 23, 25, 28, 29, 31, 33, 37, 42, 10001, 10003 } },
        { 401, { 22, 26, 32, 38 } },
        { 458, { 39, 40, 41 } },
    };

    // No prefix here begins another, so their order does not matter. The fallback answers for a
    // name of the right kind whose numbers are malformed or unlisted; 10001 to 10003 also appear
    // in kDPIRows, so such a device still gets a density.
    struct KindPrefix
    {
        const char* prefix;
        DeviceKind kind;
        int fallback;
    };
    const KindPrefix kKindPrefixes[] = {
        { "iPhone", DeviceKind::kIPhone, 10001 },
        { "iPad", DeviceKind::kIPad, 10002 },
        { "iPod", DeviceKind::kIPod, 10003 },
        { "AppleTV", DeviceKind::kAppleTV, 0 },
    };

    // Rewritten in place, so a pointer obtained earlier from TrelmGetDeviceModel shows the new
    // text after a change of name.
    char s_MachineName[kMaxMachineNameLength + 1];
    bool s_MachineNameRead = false;
    int s_Generation = 0;     // 0: not computed (also a real answer, then recomputed: cheap)
    // Negative means not computed, because 0 is a real answer, for instance for AppleTV5,3.
    float s_ScreenDPI = -1.0f;

    void ReadMachineName()
    {
        const char* fromEnvironment = std::getenv("TRELM_DEVICE");
        const char* name = kReferenceMachine;
        if (fromEnvironment != nullptr)
        {
            if (IsAcceptableMachineName(fromEnvironment))
                name = fromEnvironment;
            else
                std::fprintf(stderr, "TRELM_DEVICE is not a machine name (1 to %d printable characters without blanks); playing %s\n",
                             kMaxMachineNameLength, kReferenceMachine);
        }
        // Both candidates fit the buffer: the environment's text has passed the length check and
        // the reference name is short.
        std::strcpy(s_MachineName, name);
        s_MachineNameRead = true;
    }

    // The density is derived from the generation, so both go together; clearing the generation
    // alone would keep the previous device's density.
    void ForgetAnswers()
    {
        s_Generation = 0;
        s_ScreenDPI = -1.0f;
    }
}

bool IsAcceptableMachineName(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return false;
    // A character at index 64 is the 65th, so 64 pass and 65 fail. Bytes above 0x7F fail either
    // way: as negative values where char is signed, as values above '~' where it is not.
    for (int i = 0; name[i] != '\0'; ++i)
        if (i >= kMaxMachineNameLength || name[i] <= ' ' || name[i] > '~')
            return false;
    return true;
}

const char* TrelmGetDeviceModel()
{
    if (!s_MachineNameRead)
        ReadMachineName();
    return s_MachineName;
}

int TrelmDeviceGenerationForMachine(const char* machine)
{
    if (machine == nullptr)
        return 0;
    DeviceKind kind = DeviceKind::kNone;
    int fallback = 0;
    const char* rest = machine;
    for (const KindPrefix& prefix : kKindPrefixes)
    {
        const size_t length = std::strlen(prefix.prefix);
        if (std::strncmp(machine, prefix.prefix, length) == 0)
        {
            kind = prefix.kind;
            fallback = prefix.fallback;
            rest = machine + length;
            break;
        }
    }
    if (kind == DeviceKind::kNone)
        return 0;
    // The numbers are compared as long: a huge one matches no row instead of wrapping into one.
    char* end = nullptr;
    const long major = std::strtol(rest, &end, 10);
    // Also taken for a bare "iPhone": strtol finds no digits and leaves end at the terminator.
    // Past this check end points at a character, so end + 1 still lies within the string.
    if (*end == '\0')
        return fallback; // no separator and minor
    char* minorEnd = nullptr;
    const long minor = std::strtol(end + 1, &minorEnd, 10);
    // Text after the minor rejects the numbers: "iPhone9,1b" stops at the 'b' and gives 10001, not
    // the 31 of iPhone9,1. An empty minor parses as 0, which no row covers.
    if (*minorEnd != '\0')
        return fallback;
    // iPad2,3 passes over the row for minors 5 to 7 and matches the later one for 1 to 4, giving
    // 10. iPhone8,3 lies between the listed minors 2 and 4 and ends at the fallback 10001.
    for (const GenerationRow& row : kGenerationRows)
        if (row.kind == kind && row.major == major && minor >= row.minorFirst && minor <= row.minorLast)
            return row.code;
    return fallback;
}

float TrelmScreenDPIForGeneration(int generation)
{
    if (generation == 0)
        return 0.0f;
    for (const DPIRow& row : kDPIRows)
        for (int code : row.codes)
        {
            // Leaves only this row's list; the search goes on with the next row.
            if (code == 0)
                break;
            if (code == generation)
                return row.dpi;
        }
    return 0.0f;
}

int TrelmDeviceGeneration()
{
    if (s_Generation == 0)
        s_Generation = TrelmDeviceGenerationForMachine(TrelmGetDeviceModel());
    return s_Generation;
}

float TrelmGetScreenDPI()
{
    if (s_ScreenDPI < 0.0f)
        s_ScreenDPI = TrelmScreenDPIForGeneration(TrelmDeviceGeneration());
    return s_ScreenDPI;
}

int TrelmAllowedOrientationMaskForDevice()
{
    const int generation = TrelmDeviceGeneration();
    // 26 is 2 + 8 + 16, and 30 adds the 4 of upside down. The test is on the code number, so 0 and
    // the fallback codes get 30.
    return generation >= 39 && generation <= 42 ? 26 : 30;
}

bool TrelmDeviceSupportsStylus()
{
    const int generation = TrelmDeviceGeneration();
    return generation == 27 || generation == 30 || generation == 35 || generation == 36;
}

namespace DeviceInfoHost
{
    bool SetMachineName(const char* name)
    {
        // Checked before anything is written, so a refused name keeps both the current name and
        // its cached answers.
        if (!IsAcceptableMachineName(name))
            return false;
        std::strcpy(s_MachineName, name);
        s_MachineNameRead = true;
        ForgetAnswers();
        return true;
    }

    void ResetMachineName()
    {
        // Only the flag is dropped here; the environment is read again at the next query that
        // needs the name.
        s_MachineNameRead = false;
        ForgetAnswers();
    }
}
