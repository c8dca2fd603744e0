#pragma once
// PersistentShadowMaps: a camera's table of the shadow maps its lights already rendered during
// the current render, so later passes of the same camera reuse them instead of rendering again.
// The table owns the cached render textures until it is cleared. One per camera; used only by
// the thread that drives the camera's rendering.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

class RenderTexture;
struct PersistentShadowMaps;

// One light's rendered shadows as the shadow code fills them, copied by value.
struct CachedShadowMap
{
    RenderTexture* shadowMap = nullptr;
    Matrix4x4f worldToShadow[4];
    Vector4f shadowParams = Vector4f(0, 0, 0, 0);
    int32_t cascadeCount = 0;
    float cascadeParams[16] = {};
    int32_t shadowFlags = 0;
};

PersistentShadowMaps* CreatePersistentShadowMaps();
// Frees the table; the render textures are not released here. Null is ignored.
void DestroyPersistentShadowMaps(PersistentShadowMaps* table);
// Returns every cached render texture to the temporary pool, then empties the table.
void ClearPersistentShadowMaps(PersistentShadowMaps& table);
// The record of the light (the instance ID owning its shared data), or null.
const CachedShadowMap* FindPersistentShadowMap(const PersistentShadowMaps& table, int32_t lightInstanceID);
// A copy under the light's ID, unless the light has one already: then the old record stays
// and the new one's render texture stays with the caller.
void AddPersistentShadowMap(PersistentShadowMaps& table, const CachedShadowMap& record, int32_t lightInstanceID);
size_t GetPersistentShadowMapCount(const PersistentShadowMaps& table);
