#pragma once
// Render surfaces of the OpenGL ES device: the texture entry behind a surface, its GL storage
// (a texture, or renderbuffers for a surface without one), and its destruction. Copies of a
// surface share one count, so their GL texture lives until the last copy goes.
// A surface to be allocated with the VR device takes the device's texture when it hands one
// over. Thread of the device.

#include <cstdint>

class GfxDeviceGLES;
struct RenderSurfaceGLES;

// Surface flags the OpenGL ES back end reads (beside RenderSurface.h's).
constexpr uint32_t kSurfaceShadowMap = 0x8;             // depth comparison sampling
constexpr uint32_t kSurfaceSuppliedByVRDevice = 0x400;  // to be allocated with the VR device
constexpr uint32_t kSurfaceMultisampledTexture = 0x4000; // a multisampled texture target

// format: graphics format. True when the surface has native storage.
bool CreateColorSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceGLES& surface, uint32_t format);
// depthKind 0 none, 1 16-bit, 2 24-bit with stencil.
bool CreateDepthSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceGLES& surface, int depthKind);
// Drops the surface's share: the last one deletes the texture and the renderbuffers; others
// only remove this identifier's entry.
void DestroyRenderSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceGLES& surface);
// One more owner of owner's GL texture; its entry is cloned to toID when that is not 0.
void AddTextureReferenceGLES(GfxDeviceGLES& device, RenderSurfaceGLES& owner, uint32_t toID);
