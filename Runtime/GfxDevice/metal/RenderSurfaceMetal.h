#pragma once
// The Metal device's render-surface record: the shared surface description with the texture it
// renders into and the texture its samples resolve into.

#include "Platform/Metal/MTLResource.h"
#include "Runtime/GfxDevice/RenderSurface.h"

struct RenderSurfaceMetal : RenderSurfaceBase
{
    MTLRef<MTLTexture> texture;
    MTLRef<MTLTexture> resolveTexture;
};
