/*
 * Tests components with std::isfinite and falls through || to a shared helper only on failure; the
 * helper logs and returns false, so one expression both reports and answers.
 */
#include "Scripts/Engine/Core/FiniteSettings.h"

#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/EngineObjects.h"

#include <cmath>
#include <string>

namespace TrelmEngine
{
namespace
{
bool Refuse(const char* setting, Object* context)
{
    const std::string message = std::string(setting) + " was given a value that is not finite (NaN or infinity); it keeps its value.";
    Debug::LogWarning(Tarnix::String::New(message.c_str()), context);
    return false;
}
} // namespace

bool AcceptFinite(float value, const char* setting, Object* context)
{
    return std::isfinite(value) || Refuse(setting, context);
}

bool AcceptFinite(Vector2 value, const char* setting, Object* context)
{
    // Both components must pass: (1, NaN) is refused whole, with one warning.
    return (std::isfinite(value.x) && std::isfinite(value.y)) || Refuse(setting, context);
}
} // namespace TrelmEngine
