/*
 * Pins the numeric values of the renderer and API codes at compile time, turns raw integers into
 * those enums only when they match a listed value, and derives primitive counts from vertex or
 * index counts.
 */
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// Build settings, plug-ins and the shader blob's table hold these numbers.
static_assert(int32_t(GfxDeviceRenderer::kNull) == 4);
static_assert(int32_t(GfxDeviceRenderer::kOpenGLES20) == 8);
static_assert(int32_t(GfxDeviceRenderer::kOpenGLES3x) == 11);
static_assert(int32_t(GfxDeviceRenderer::kMetal) == 16);
static_assert(int32_t(GfxDeviceRenderer::kOpenGLCore) == 17);
static_assert(int32_t(GfxRenderingAPI::kNone) == 0);
static_assert(int32_t(GfxRenderingAPI::kOpenGLES2) == 2);
static_assert(int32_t(GfxRenderingAPI::kOpenGLES3) == 3);
static_assert(int32_t(GfxRenderingAPI::kMetal) == 4);

bool GfxDeviceRendererFromCode(int32_t code, GfxDeviceRenderer& renderer)
{
    // The enum's fixed underlying type makes the cast defined for every int32_t. A code such as 5
    // matches no case, so it leaves renderer unwritten; a new renderer needs its own case here to
    // be accepted.
    switch (GfxDeviceRenderer(code))
    {
    case GfxDeviceRenderer::kNull:
    case GfxDeviceRenderer::kOpenGLES20:
    case GfxDeviceRenderer::kOpenGLES3x:
    case GfxDeviceRenderer::kMetal:
    case GfxDeviceRenderer::kOpenGLCore:
        renderer = GfxDeviceRenderer(code);
        return true;
    }
    return false;
}

bool GfxRenderingAPIFromCode(int32_t code, GfxRenderingAPI& api)
{
    switch (GfxRenderingAPI(code))
    {
    case GfxRenderingAPI::kNone:
    case GfxRenderingAPI::kOpenGLES2:
    case GfxRenderingAPI::kOpenGLES3:
    case GfxRenderingAPI::kMetal:
        api = GfxRenderingAPI(code);
        return true;
    }
    return false;
}

uint64_t GfxPrimitiveCount(int topology, uint64_t n)
{
    switch (topology)
    {
    // Integer division drops an incomplete primitive: 8 vertices give 2 triangles.
    case kPrimitiveTriangles: return n / 3;
    // Without the guard the unsigned subtraction would wrap for 0 or 1 vertices; 5 vertices give
    // 3.
    case kPrimitiveTriangleStrip: return n >= 2 ? n - 2 : 0;
    case kPrimitiveQuads: return n / 4;
    case kPrimitiveLines: return n / 2;
    case kPrimitiveLineStrip: return n >= 1 ? n - 1 : 0;
    case kPrimitivePoints: return n;
    default: return 0;
    }
}
