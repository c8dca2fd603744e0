#pragma once
// Screen-space GUI drawing: one textured quad, optionally nine-sliced, snapped to device pixels
// through the GUI matrices and screen size the immediate-mode GUI stores before it draws. The
// quad's corners are in GUI points (y down); the stored matrix takes them to clip space. Main
// thread.

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

#include <cstdint>

class Material;
class Texture;
struct Matrix4x4f;

// The material a null material stands for: made on first use from the "Hidden/Internal-GUITexture"
// shader the script mapper names (kept, hide flags 61), made again once destroyed; null while no
// such shader is mapped.
Material* GetDefaultGUITextureMaterial();

void SetGUIMatrices(const Matrix4x4f& matrix, const Matrix4x4f& inverse);
// In pixels; (0, 0), the start, turns snapping off.
void SetGUIScreenSize(float width, float height);

// The point moved to where its pixel's corner lies (0.48 pixel rounding), and that pixel.
Vector2f SnapGUIPoint(const Vector2f& point, Vector2f* pixel = nullptr);
// Both corners snapped; the pixel rect is the first corner's pixel and the corners' distance.
Rectf SnapGUIRect(const Rectf& rect, Rectf* pixelRect = nullptr);

struct GUITextureBorders
{
    int32_t left = 0, right = 0, top = 0, bottom = 0;
};

struct GUITextureShape
{
    float borderWidths[4] = {0, 0, 0, 0};
    float cornerRadii[4] = {0, 0, 0, 0};
};

// rect in GUI points; source in texture UV (0, 0, 1, 1 is the whole image); colour RGBA bytes;
// a null material takes the default GUI texture material; pass -1 draws every pass. A null
// texture or material, an out-of-range pass or a device without dynamic geometry draws nothing
// (the first three logged).
void DrawGUITexture(const Rectf& rect, Texture* texture, const Rectf& source, const GUITextureBorders& borders, const uint8_t color[4],
                    const GUITextureShape& shape, Material* material, int pass);
void DrawGUITextureSimple(const Rectf& rect, Texture* texture, const uint8_t color[4], Material* material, int pass);
void DrawGUITextureWithBorders(const Rectf& rect, Texture* texture, const GUITextureBorders& borders, const uint8_t color[4], Material* material,
                               int pass);
// The geometry DrawGUITexture writes: 4 vertices and 6 indices, or 16 and 54 with any border.
struct GUITextureVertex
{
    float x, y, z;
    uint8_t color[4];
    float u, v;
};
// The "_MainTex" scale of a 2-D texture the device samples at its allocated size: image over
// allocated size per axis, both reduced by reduction (the mip levels the texture quality skips);
// a component whose reduced allocated size is below 1 is 1.
Vector2f ReducedImageScale(int imageWidth, int imageHeight, int allocatedWidth, int allocatedHeight, int reduction);
// True for a 2-D texture whose image is not a power of two in both sizes, which the device cannot
// sample at that size and which is not of kind 6: scale is then its ReducedImageScale, reduced by
// the texture quality's mip reduction when it has mip maps. Other textures draw unscaled.
bool GetReducedMainTextureScale(const Texture& texture, Vector2f& scale);
int BuildGUITextureGeometry(const Rectf& snapped, const Rectf& uv, const GUITextureBorders& borders, float texelWidth, float texelHeight,
                            const uint8_t color[4], GUITextureVertex* vertices, uint16_t* indices, int* indexCount);
