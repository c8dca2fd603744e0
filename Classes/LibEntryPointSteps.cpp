#include "Classes/LibEntryPointSteps.h"

#include "Modules/TrelmAnalytics/CrashReporting/CrashReporter.h"
#include "Platform/Foundation/FoundationPaths.h"
#include "Platform/Foundation/NSAssertionHandler.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/UIKit/UIDevice.h"
#include "PlatformDependent/iPhonePlayer/CrashReporterGlue.h"
#include "PlatformDependent/iPhonePlayer/MotionSensors.h"
#include "PlatformDependent/iPhonePlayer/PlatformCallsIPhone.h"
#include "PlatformDependent/iPhonePlayer/SettingsBundleDefaults.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Core/BootConfig/BootConfigData.h"
#include "Runtime/Threads/ThreadStackTop.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/TrelmVersion.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

bool TrelmStylusDataEnabled = false;

namespace
{
    bool s_IsIOS91OrLater = false;
    bool s_IsIOS11OrLater = false;
    void (*s_PlayerStaticInitialize)() = nullptr;
    bool s_StaticInitialized = false;
    const int kRegisteredModulesMarker = 0;

    // Engine log lines through the platform log; 0: the default print is not wanted.
    int PrintThroughNSLog(int, const char* format, va_list args)
    {
        NSLogv(format, args);
        return 0;
    }

    long NextVersionPart(const char*& text)
    {
        char* end = nullptr;
        const long part = std::strtol(text, &end, 10);
        // A part that is no number ("b2" in "11.0b2") counts as 0 and is skipped whole.
        if (end == text)
            while (*end != '\0' && *end != '.')
                ++end;
        text = end;
        if (*text == '.')
            ++text;
        return part;
    }
}

bool TrelmSystemVersionAtLeast(const char* version, const char* minimum)
{
    while (*version != '\0' || *minimum != '\0')
    {
        const long have = *version != '\0' ? NextVersionPart(version) : 0;
        const long want = *minimum != '\0' ? NextVersionPart(minimum) : 0;
        if (have != want)
            return have > want;
    }
    return true;
}

int TrelmIsIOS91OrLater() { return s_IsIOS91OrLater ? 1 : 0; }
int TrelmIsIOS11OrLater() { return s_IsIOS11OrLater ? 1 : 0; }

const void* TrelmRegisteredModulesMarker()
{
    return &kRegisteredModulesMarker;
}

bool isDebuggerAttachedToConsole()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
    {
        NSAssertionHandler::currentHandler().handleFailureInMethod("isDebuggerAttachedToConsole", "PlatformDependent/iPhonePlayer/LibEntryPoint", __LINE__, "junk == 0");
        return false;
    }
    char line[256];
    long tracer = 0;
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::strncmp(line, "TracerPid:", 10) == 0)
        {
            tracer = std::strtol(line + 10, nullptr, 10);
            break;
        }
    std::fclose(status);
    return tracer != 0;
}

void TrelmInitPlatformLayer()
{
    // First of all, so a crash anywhere later is reported; the engine's crash reporting sends
    // the previous run's report when it starts. The compatibility fallbacks are not needed:
    // this platform's classes have every method.
    StartCrashReporter();
    CrashReporter::SetNativeReportSource(&IPhoneCrashReporterInit);
    const char* version = UIDevice::currentDevice().systemVersion().c_str();
    s_IsIOS91OrLater = TrelmSystemVersionAtLeast(version, "9.1");
    s_IsIOS11OrLater = TrelmSystemVersionAtLeast(version, "11.0");
    // Under a debugger the engine's own printer stays, so its console shows the lines.
    if (!isDebuggerAttachedToConsole())
        SetConsoleHooks({&PrintThroughNSLog});
    InstallIPhonePlatformHooks();
}

void SetPlayerStaticInitialize(void (*initialize)())
{
    s_PlayerStaticInitialize = initialize;
}

void TrelmInitRuntime(int argc, char** argv)
{
    int stackMarker = 0;
    SetCurrentThreadStackTop(&stackMarker);
    NSLog("Built from '%s' branch, Version '%s', Build type '%s', Scripting Backend '%s'", GetTrelmBuildBranch(), GetCurrentTrelmVersionText(), "Release",
          "tarnix");
    // Before the boot configuration: a preference the player never changed reads its default.
    RegisterSettingsBundleDefaults();

    const char* bundle = TrelmBundlePath();
    const char* const* arguments = argc >= 2 ? argv + 1 : nullptr;
    const int argumentCount = argc >= 2 ? argc - 1 : 0;
    BootConfigData& boot = GetBootConfigData();
    if (!boot.InitFromFileFormatted(arguments, argumentCount, "%s/%s/%s", bundle != nullptr ? bundle : "", "Data", "boot.config"))
    {
        LogRecord record = {};
        record.message = "no boot config - using default values";
        record.exceptionClassName = "";
        record.stackTrace = "";
        record.file = "PlatformDependent/iPhonePlayer/LibEntryPoint";
        record.line = 178;
        record.mode = 2;
        record.forwardToCallbacks = true;
        LogDebugRecord(record);
        boot.InitFromArgs(arguments, argumentCount);
    }
    InitializeArguments(argc, argv);

    if (s_PlayerStaticInitialize != nullptr && !s_StaticInitialized)
    {
        s_StaticInitialized = true;
        s_PlayerStaticInitialize();
    }
}

void TrelmRegisterModules() {}

void TrelmRegisterFeatures()
{
    TrelmGyroscopeEnabled = false;
    TrelmStylusDataEnabled = false;
}
