#pragma once
// The process-wide default-cursor record the player settings fill from "defaultCursor" and
// "cursorHotspot". Created on first use and kept for the process. Main thread.

#include "Runtime/Math/Vector2.h"

#include <cstdint>

class Texture2D;

namespace Cursor
{
    struct CursorImage
    {
        int32_t reserved;
        int32_t textureInstanceID;
        Vector2f hotspot;
    };

    struct CursorState
    {
        CursorImage defaultCursor;
        CursorImage currentCursor;
        int32_t mode; // 1 once a default is stored
    };

    // With a texture: default and current cursor become {0, its ID, hotspot}, mode 1. Null
    // changes nothing. Answers the record either way.
    CursorState& SetDefaultCursor(Texture2D* texture, const Vector2f& hotspot);
    // The record (created when missing).
    CursorState& GetCursorState();
}
