/*
 * Sorts the physics kit's reports by code into dropped, plain and error log entries, giving each
 * the same prefix.
 */
#include "Modules/Physics/ErrorStream.h"

#include "Runtime/Logging/LogTiers.h"

#include <cstdio>

#define TRELM_LOG_SOURCE "Modules/Physics/PhysicsManager"

void ErrorStream::ReportError(int32_t code, const char* message, const char* file, int line)
{
    if (code == PhysicsKit::kDebugWarning || code == PhysicsKit::kPerfWarning)
        return;
    // On the stack, so reports from several threads share no buffer.
    char text[kBufferSize];
    std::snprintf(text, sizeof text, "[Physics.PhysX] %s", message ? message : "");
    if (code == PhysicsKit::kDebugInfo)
        TRELM_LOG_AT_LINE(190, 0, "%s", text);
    else
        DebugStringToFile(text, file ? file : "", line, LogMode::kError);
}
