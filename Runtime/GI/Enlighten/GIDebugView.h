#pragma once
// The GI texture debug view: one image of one renderer's GI system (the irradiance unless asked
// otherwise) shown over the picture after a camera rendered, with the renderer's bounds
// outlined; optionally cycling through the scene mapping's renderers. One record for the
// process; main thread.

#include "Runtime/GI/GITextureType.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

class EnlightenRuntimeManager;
class Texture2D;

struct GIDebugViewRecord
{
    int32_t renderer = 0;            // instance ID; 0 draws nothing
    int32_t imageKind = kGITextureTypeIrradiance;
    Hash128 systemGuid;
    Hash128 textureKey;
    Texture2D* texture = nullptr;    // owned
    int32_t filterMode = 0;
    bool cycling = false;
    bool paused = false;
    int32_t index = 0;
    float interval = 2.0f;
    double nextSwitch = 0.0;
};

struct GIDebugRenderer
{
    int32_t renderer;
    Hash128 systemGuid;
};

GIDebugViewRecord& GetGIDebugViewRecord();
// Destroys the held texture.
void ClearGIDebugView(GIDebugViewRecord& record);

// The lightmap settings' mapping's renderers, a terrain split into chunks once.
void BuildGIDebugRendererList(dynamic_array<GIDebugRenderer>& out);
// Moves the index by step through the list, wrapping, and takes that renderer when it exists.
void SelectNextGIDebugRenderer(GIDebugViewRecord& record, int step);
void SelectNextGIDebugRenderer(GIDebugViewRecord& record, int step, const dynamic_array<GIDebugRenderer>& renderers);
// While the world plays and the manager exists: cycles, refreshes the texture when its key
// changed, outlines the renderer and draws the texture over the picture. now: seconds since
// start-up.
void DrawGIDebugView(GIDebugViewRecord& record, EnlightenRuntimeManager* manager, double now);
