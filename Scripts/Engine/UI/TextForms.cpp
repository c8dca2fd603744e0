/*
 * Turns single values into UTF-8 text, one overload per type, and joins them with labels into the
 * lines of a longer text form.
 */
#include "Scripts/Engine/UI/TextForms.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/InvariantText.h"

namespace CanvasUI
{
// The liveness test comes first, so ToString is not called on a null or destroyed object.
std::string Describe(TrelmEngine::Object* object)
{
    if (!TrelmEngine::Object::op_Implicit(object))
        return "Null";
    return Tarnix::Utf8Of(object->ToString());
}

// std::to_string would print six decimals, 0.5 as 0.500000.
std::string Describe(float value)
{
    return Tarnix::Utf8Of(TrelmEngine::InvariantText::Format("{0}", {Tarnix::Box(value)}));
}

std::string Describe(int32_t value)
{
    return std::to_string(value);
}

std::string Describe(bool value)
{
    return value ? "True" : "False";
}

std::string Describe(TrelmEngine::Vector2 value)
{
    return Tarnix::Utf8Of(value.ToString());
}

std::string Describe(TrelmEngine::Vector3 value)
{
    return Tarnix::Utf8Of(value.ToString());
}

void AppendLine(std::string& text, const char* label, const std::string& value)
{
    text += label;
    text += ": ";
    text += value;
    text += '\n';
}
} // namespace CanvasUI
