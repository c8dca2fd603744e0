#pragma once
// The pieces of the components' text forms: one labelled line per value, objects by their own
// text form ("Null" for none or a destroyed one).
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorTypes.h"

#include <string>

namespace CanvasUI
{
std::string Describe(TrelmEngine::Object* object);
std::string Describe(float value);
std::string Describe(int32_t value);
std::string Describe(bool value);
std::string Describe(TrelmEngine::Vector2 value);
std::string Describe(TrelmEngine::Vector3 value);
// "<label>: <value>\n".
void AppendLine(std::string& text, const char* label, const std::string& value);
} // namespace CanvasUI
