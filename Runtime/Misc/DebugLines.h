#pragma once
// The debug lines scripts drew this frame (Debug.DrawLine and DrawRay). This player renders
// none of them; it keeps them, as drawn, until the player loop's "EarlyUpdate/ClearLines" cell
// starts the next frame, so they can be read (a line lasts that one frame whatever its
// duration). Thread-safe.
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

struct DebugLine
{
    Vector3f start;
    Vector3f end;
    ColorRGBAf colour;
    // Seconds, as the script passed it.
    float duration;
    bool depthTest;
};

namespace DebugLines
{
void Add(const DebugLine& line);
// A copy of this frame's lines, in the order they were drawn.
dynamic_array<DebugLine> GetLines();
void Clear();
} // namespace DebugLines
