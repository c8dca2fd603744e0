#pragma once
// Debug drawing for the GI views: a system's image as a screen overlay, a renderer's lightmap
// UV layout, a box outline. Hidden materials made on first use from their shaders by name
// ("Hidden/GIDebug/TextureUV", "Unlit/Color", "Hidden/GIDebug/UV1sAsPositions") and kept; with
// a shader missing its pass function answers -1 and nothing is drawn. Main thread.

#include "Runtime/GI/GITextureType.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class Object;
class Renderer;
class Texture;
struct AABB;

// What the texture view shader is given for a kind.
struct GITextureViewParameters
{
    Vector4f decodeHDR;
    float convertToLinearSpace;
    float staticUV1;
};
GITextureViewParameters GetGITextureViewParameters(int kind, bool deviceSamplesRGB9e5, bool gammaColorSpace, const Vector4f& bakedDecode);
// 0: the static lightmap UVs (the baked kinds), 1: the realtime ones.
int GetGITextureUVSet(int kind);
// The overlay's size in pixels: the texture's, or fitted to the screen less a margin by scale.
void ComputeGITextureOverlaySize(int textureWidth, int textureHeight, float displayScale, int screenWidth, int screenHeight, int& width, int& height);
// The 24 line vertices of a box grown by 1 % of its extents: the bottom face's 4 edges, the
// top face's 4, then the 4 vertical edges.
void BuildGIBoundsOutline(const AABB& bounds, Vector3f vertices[24]);

extern const ColorRGBAf kGIOutlineColor;
extern const ColorRGBAf kGIHighlightedLayoutColor;

int SetTextureViewPass(Texture* texture, int kind, const Vector4f& lightmapST, const Vector4f& decodeHDR, float exposure);
int SetColorPass(const ColorRGBAf& color);
// -1 also for uvSet -1.
int SetUVLayoutPass(const ColorRGBAf& color, const Vector4f& lightmapST, int uvSet);
void DrawGITextureOverlay(Texture* texture, int kind, Object* owner, float displayScale);
// Draws a terrain's layout; no object is a terrain without a terrain module, so nothing is drawn.
void DrawUVLayout(int kind, Renderer* renderer, bool highlight);
void DrawBoundsOutline(const AABB& bounds);
