#pragma once
// The halo manager: the halo entries lights keep while "m_DrawHalo" is set. It exists from the
// render manager's creation to its destruction. Halos are not drawn yet, so it gives no entry:
// AddHalo answers 0 and a light keeps no halo (it asks again at its next update). Main thread.

#include "Runtime/Math/Color.h"

#include <cstdint>

class Object;
class Transform;

class HaloManager
{
public:
    // A new entry's handle (never 0), or 0 when none is given.
    int32_t AddHalo();
    // Sets the entry's transform, colour (halo strength folded in), layer mask (1 << layer),
    // owner and radius in world units; a handle no entry carries is ignored.
    void UpdateHalo(int32_t handle, Transform* transform, ColorRGBA32 color, uint32_t layerMask, Object* owner, float size);
    // Removes the entry; a handle no entry carries is ignored.
    void DeleteHalo(int32_t handle);
};

void CreateHaloManager();
void DestroyHaloManager();
// Null outside the render manager's lifetime.
HaloManager* GetHaloManagerPtr();
