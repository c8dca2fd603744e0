#include "Modules/Physics/ErrorStream.h"

#include "Runtime/Logging/LogAssert.h"

#include <cstdio>

void ErrorStream::ReportError(int32_t code, const char* message, const char* file, int line)
{
    if (code == PhysicsKit::kDebugWarning || code == PhysicsKit::kPerfWarning)
        return;
    char text[kBufferSize];
    std::snprintf(text, sizeof text, "[Physics.PhysX] %s", message ? message : "");
    if (code == PhysicsKit::kDebugInfo)
        DebugStringToFile(text, "Modules/Physics/PhysicsManager", 190, LogMode::kLog);
    else
        DebugStringToFile(text, file ? file : "", line, LogMode::kError);
}
