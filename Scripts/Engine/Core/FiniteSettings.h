#pragma once
// Setters that feed layout, physics, lighting or audio keep their old value when a script hands
// them NaN or an infinity: one warning per refused call, naming the setting (with the engine
// object as the message's context, or none), so one bad value cannot leave a view at NaN for good.
#include "Scripts/Engine/Core/VectorTypes.h"

namespace TrelmEngine
{
class Object;

// True when every component is finite; otherwise logs "<setting> was given a value that is not
// finite (NaN or infinity); it keeps its value." and answers false.
bool AcceptFinite(float value, const char* setting, Object* context);
bool AcceptFinite(Vector2 value, const char* setting, Object* context);
} // namespace TrelmEngine
