/*
 * Refuses work on threads other than the main one, turns failed kit results into log lines and
 * hashes a type's text into the tag its user data carries; the helpers share no state, so they can
 * be called in any order.
 */
#include "Modules/Audio/Public/sound/SoundLayerChecks.h"

#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/CRC32.h"

#include <csignal>
#include <cstdio>
#include <cstring>

#define TRELM_LOG_SOURCE "Modules/Audio/Public/sound/SoundManager"

namespace
{
#ifndef NDEBUG
    // On Linux the kernel lists the tracing process's id after TracerPid, or 0 when nothing
    // traces; a status file that cannot be opened counts as no debugger.
    bool IsDebuggerAttached()
    {
        FILE* status = std::fopen("/proc/self/status", "r");
        if (status == nullptr)
            return false;
        char line[128];
        int tracer = 0;
        while (std::fgets(line, sizeof(line), status) != nullptr)
            if (std::sscanf(line, "TracerPid: %d", &tracer) == 1)
                break;
        std::fclose(status);
        return tracer != 0;
    }
#endif
}

bool CheckSoundMainThread(const char* signature)
{
    if (IsMainThread())
        return true;
    // Another thread would race the main thread's lists: said and refused, not a stop of the
    // process.
    TRELM_ERROR("Function %s may only be called from main thread!", signature);
#ifndef NDEBUG
    if (IsDebuggerAttached())
        std::raise(SIGTRAP);
#endif
    return false;
}

void LogSoundCallError(AudioKit::Result result, const char* call, const char* file, int line)
{
    if (result == AudioKit::ResultOk)
        return;
    DebugStringToFileFormat(file, line, LogMode::kError, 0, "%s(%d) : Error executing %s (%s)", file, line, call, AudioKit::ResultText(result));
}

uint32_t SoundUserDataTag(const char* typeText)
{
    // The terminating zero is left out, so just the characters of the text decide the tag.
    return CRC32::End(CRC32::UpdateBytes(CRC32::Begin(), typeText, std::strlen(typeText)));
}
