#include "Runtime/Misc/Cursor.h"

#include "Runtime/Misc/PendingAssetClasses.h"

namespace Cursor
{
    CursorState& GetCursorState()
    {
        // Zero-initialised at load time with a trivial destructor: valid during static clean-up.
        static constinit CursorState s_State {};
        return s_State;
    }

    CursorState& SetDefaultCursor(Texture2D* texture, const Vector2f& hotspot)
    {
        CursorState& state = GetCursorState();
        if (texture == nullptr)
            return state;
        state.defaultCursor = CursorImage{ 0, texture->GetInstanceID(), hotspot };
        state.currentCursor = state.defaultCursor;
        state.mode = 1;
        return state;
    }
}
