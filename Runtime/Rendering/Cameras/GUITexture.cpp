/*
 * Draws a textured rectangle, as one quad or as a grid of nine slices, through the device's
 * dynamic vertex buffer. The two short entry points fill in defaults and forward to
 * DrawGUITexture, which snaps the rect to pixels, builds the geometry once, sets the material's
 * properties and then draws each chosen pass. Snapping depends on the matrices and screen size
 * stored here, so these must be set for the current target before a draw. The properties are
 * written to the material itself, so each draw sets all the values it depends on.
 */
#include "Runtime/Rendering/Cameras/GUITexture.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Rendering/Environment/ColorUVVertexFormat.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Camera/GUITexture"

namespace GUITextureInternal
{
    // The first matrix takes GUI points to clip space and the second must be its inverse, or
    // snapped points come back displaced. Nothing here checks the pair, so change both together.
    Matrix4x4f s_Matrix = Matrix4x4f::identity;
    Matrix4x4f s_InverseMatrix = Matrix4x4f::identity;
    // While either size is 0 or less, snapping is off and points pass through unchanged.
    float s_ScreenWidth = 0.0f, s_ScreenHeight = 0.0f;
    // The GUI layer's marker: registered with the others, no draw opens it.
    const ProfilerMarker s_RenderMarker(4, "GUITexture.Render");
    const ProfilerMarker s_DrawMarker(0, "GUITexture.Draw");
    const char* const kDefaultShaderName = "Hidden/Internal-GUITexture";
    constexpr uint32_t kKeptHideFlags = 61;
    constexpr int kTexture2DDimension = 2;
    // Lightmap-format kind whose textures keep scale 1.
    constexpr int kUnscaledKind = 6;
    // Filled at the first successful request; if the reference stops resolving, the next request
    // makes a new material.
    PPtr<Material> s_DefaultMaterial;

    // A power of two has a single bit set: 64 & 63 is 0, but 96 & 95 is 64. The first test keeps
    // out 0, which would pass the second.
    bool IsPowerOfTwoSize(int size) { return size > 0 && (size & (size - 1)) == 0; }

    // The part of the allocated side that the image fills after dropping reduction mip levels. An
    // image of 100 in 128 with a reduction of 1 gives 50 / 64 = 0.78125. Once the shift brings the
    // allocated side to 0, the result is 1 and nothing is divided by zero.
    float ReducedRatio(int image, int allocated, int reduction)
    {
        const int divisor = allocated >> reduction;
        return divisor < 1 ? 1.0f : float(image >> reduction) / float(divisor);
    }

    struct PropertyIDs
    {
        int32_t mainTexture, rect, borderWidths, cornerRadii, manualSRGB;
    };

    // The names are looked up once, on the first call, and the IDs kept from then on.
    const PropertyIDs& Properties()
    {
        static const PropertyIDs ids = {GetPropertyId("_MainTex"), GetPropertyId("_Rect"), GetPropertyId("_BorderWidths"), GetPropertyId("_CornerRadiuses"),
                                        GetPropertyId("_ManualTex2SRGB")};
        return ids;
    }

    Vector4f TransformPoint4(const Matrix4x4f& m, const Vector4f& p)
    {
        return Vector4f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3) * p.w,
                        m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3) * p.w,
                        m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3) * p.w,
                        m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3) * p.w);
    }

}

void SetGUIMatrices(const Matrix4x4f& matrix, const Matrix4x4f& inverse)
{
    GUITextureInternal::s_Matrix = matrix;
    GUITextureInternal::s_InverseMatrix = inverse;
}

void SetGUIScreenSize(float width, float height)
{
    GUITextureInternal::s_ScreenWidth = width;
    GUITextureInternal::s_ScreenHeight = height;
}

// Moves the point to clip space, rounds it to a pixel there and moves it back, so the result is
// still in GUI units but lies on a pixel boundary. There is no divide by w, so this suits matrices
// that leave w at 1, such as orthographic ones. The optional pixel output gets the rounded
// position in pixels.
Vector2f SnapGUIPoint(const Vector2f& point, Vector2f* pixel)
{
    using namespace GUITextureInternal;
    if (s_ScreenWidth <= 0.0f || s_ScreenHeight <= 0.0f)
    {
        if (pixel != nullptr)
            *pixel = point;
        return point;
    }
    const Vector4f clip = TransformPoint4(s_Matrix, Vector4f(point.x, point.y, 0.0f, 1.0f));
    // Clip -1 to 1 maps to 0 to the screen size. Adding 0.48 instead of 0.5 sends exact halves
    // down: on a width of 200, clip x 0.105 is 110.5 and gives 110, while 0.106 is 110.6 and gives
    // 111.
    const float px = std::floor(s_ScreenWidth * (clip.x + 1.0f) * 0.5f + 0.48f);
    const float py = std::floor(s_ScreenHeight * (clip.y + 1.0f) * 0.5f + 0.48f);
    if (pixel != nullptr)
        *pixel = Vector2f(px, py);
    const Vector4f back = TransformPoint4(s_InverseMatrix, Vector4f(px / s_ScreenWidth * 2.0f - 1.0f, py / s_ScreenHeight * 2.0f - 1.0f, clip.z, 1.0f));
    return Vector2f(back.x, back.y);
}

Rectf SnapGUIRect(const Rectf& rect, Rectf* pixelRect)
{
    Vector2f firstPixel, secondPixel;
    const Vector2f first = SnapGUIPoint(Vector2f(rect.x, rect.y), &firstPixel);
    const Vector2f second = SnapGUIPoint(Vector2f(rect.x + rect.width, rect.y + rect.height), &secondPixel);
    if (pixelRect != nullptr)
        *pixelRect = Rectf(firstPixel.x, firstPixel.y, secondPixel.x - firstPixel.x, secondPixel.y - firstPixel.y);
    return Rectf(first.x, first.y, second.x - first.x, second.y - first.y);
}

Material* GetDefaultGUITextureMaterial()
{
    using namespace GUITextureInternal;
    if (Material* material = s_DefaultMaterial)
        return material;
    const ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(core::string(kDefaultShaderName)) : nullptr;
    // A failed search is not remembered, so a call made before the shader can be found does not
    // stop a later one from succeeding.
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(*shader, kKeptHideFlags);
    s_DefaultMaterial = PPtr<Material>(material);
    return material;
}

Vector2f ReducedImageScale(int imageWidth, int imageHeight, int allocatedWidth, int allocatedHeight, int reduction)
{
    using namespace GUITextureInternal;
    return Vector2f(ReducedRatio(imageWidth, allocatedWidth, reduction), ReducedRatio(imageHeight, allocatedHeight, reduction));
}

// False means the texture needs no reduced scale, and leaves the output untouched. One side that
// is not a power of two is enough to go on to the remaining tests.
bool GetReducedMainTextureScale(const Texture& texture, Vector2f& scale)
{
    using namespace GUITextureInternal;
    const int width = texture.GetDataWidth(), height = texture.GetDataHeight();
    if (texture.GetDimension() != kTexture2DDimension || (IsPowerOfTwoSize(width) && IsPowerOfTwoSize(height)) || texture.IsNonPowerOfTwoUsable() ||
        texture.GetLightmapFormat() == kUnscaledKind)
        return false;
    // The mip limit applies just to textures with mips; others are measured at full size.
    const int reduction = texture.HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
    scale = ReducedImageScale(width, height, texture.GetGPUWidth(), texture.GetGPUHeight(), reduction);
    return true;
}

// The arrays need room for the larger case: 16 vertices and 54 indices, six for each of nine
// cells. A plain quad uses 4 and 6. The result is the vertex count. A border counts both as GUI
// units on the rect and as texels in the texture, so a border of 10 shows 10 texels over about 10
// units.
int BuildGUITextureGeometry(const Rectf& snapped, const Rectf& uv, const GUITextureBorders& borders, float texelWidth, float texelHeight,
                            const uint8_t color[4], GUITextureVertex* vertices, uint16_t* indices, int* indexCount)
{
    const float x = snapped.x, y = snapped.y, w = snapped.width, h = snapped.height;
    const float uL = uv.x, uR = uv.x + uv.width, vB = uv.y, vT = uv.y + uv.height;
    auto vertex = [&](float vx, float vy, float u, float v) {
        GUITextureVertex out = {vx, vy, 0.0f, {color[0], color[1], color[2], color[3]}, u, v};
        return out;
    };
    if (borders.left == 0 && borders.right == 0 && borders.top == 0 && borders.bottom == 0)
    {
        // v runs against y: the edge at y + h gets the lowest v, which keeps the image upright
        // where y grows downwards.
        vertices[0] = vertex(x, y + h, uL, vB);
        vertices[1] = vertex(x + w, y + h, uR, vB);
        vertices[2] = vertex(x, y, uL, vT);
        vertices[3] = vertex(x + w, y, uR, vT);
        const uint16_t quad[6] = {0, 2, 1, 1, 2, 3};
        std::memcpy(indices, quad, sizeof(quad));
        *indexCount = 6;
        return 4;
    }
    // The inner corners land on pixels too, so a slice keeps its width whatever the rect's place.
    const Vector2f lowerLeft = SnapGUIPoint(Vector2f(x + borders.left, y + h - borders.bottom));
    const Vector2f upperRight = SnapGUIPoint(Vector2f(x + w - borders.right, y + borders.top));
    // Four grid lines each way, with rows starting at y + h to follow v. At one unit per pixel, x
    // 0, width 100 and borders of 10 left and 20 right give columns 0, 10, 80, 100. On a full
    // texture 64 wide, the matching u values are 0, 0.15625, 0.6875 and 1.
    const float columns[4] = {x, lowerLeft.x, upperRight.x, x + w};
    const float us[4] = {uL, uL + borders.left * texelWidth, uR - borders.right * texelWidth, uR};
    const float rows[4] = {y + h, lowerLeft.y, upperRight.y, y};
    const float vs[4] = {vB, vB + borders.bottom * texelHeight, vT - borders.top * texelHeight, vT};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            vertices[row * 4 + column] = vertex(columns[column], rows[row], us[column], vs[row]);
    int count = 0;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            const uint16_t a = uint16_t(row * 4 + column);
            // a + 1 is the next column and a + 4 the next row. The cell at row 1, column 2 has a =
            // 6 and gives 6, 10, 7 and 7, 10, 11, the same winding as the plain quad.
            for (uint16_t index : {a, uint16_t(a + 4), uint16_t(a + 1), uint16_t(a + 1), uint16_t(a + 4), uint16_t(a + 5)})
                indices[count++] = index;
        }
    *indexCount = count;
    return 16;
}

// The source rect is in fractions of the image, with 0, 0, 1, 1 for all of it. A null material
// selects the default one, and a negative pass draws every pass of the material.
void DrawGUITexture(const Rectf& rect, Texture* texture, const Rectf& source, const GUITextureBorders& borders, const uint8_t color[4],
                    const GUITextureShape& shape, Material* material, int pass)
{
    using namespace GUITextureInternal;
    Material* defaultMaterial = GetDefaultGUITextureMaterial();
    TRELM_ERROR_FAIL_COND(texture == nullptr, "DrawGUITexture: texture is null");
    if (material == nullptr)
        material = defaultMaterial;
    TRELM_ERROR_FAIL_COND(material == nullptr, "DrawGUITexture: material is null");
    const int passCount = material->GetPassCount();
    // Just the upper end is tested, since a negative pass is a valid request. A material with 3
    // passes accepts up to 2.
    TRELM_ERROR_FAIL_COND(pass >= passCount, "Invalid pass number (%d) for Graphics.DrawTexture. Material=%s, npasses=%d", pass,
                            material->GetName(), passCount);
    if (!IsGfxDeviceValid())
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO* vbo = device.GetDynamicVBO();
    if (vbo == nullptr)
        return;

    const float texelWidth = texture->GetTexelSizeX(), texelHeight = texture->GetTexelSizeY();
    // Converts image fractions to texture coordinates, for an image that may fill just part of its
    // texture: a texel size of 1/128 and an image 100 wide give 0.78125, so a full source ends
    // there and not at 1.
    const float su = texelWidth * float(texture->GetDataWidth()), sv = texelHeight * float(texture->GetDataHeight());
    const Rectf snapped = SnapGUIRect(rect);
    const Rectf uv(su * source.x, sv * source.y, su * source.width, sv * source.height);
    GUITextureVertex vertices[16];
    uint16_t indices[54];
    int indexCount = 0;
    const int vertexCount = BuildGUITextureGeometry(snapped, uv, borders, texelWidth, texelHeight, color, vertices, indices, &indexCount);

    const PropertyIDs& ids = Properties();
    material->SetTexture(ids.mainTexture, texture);
    Vector2f reducedScale;
    // The material may still hold the scale of a texture drawn earlier, so the plain case has to
    // write 1 and 0 back.
    if (GetReducedMainTextureScale(*texture, reducedScale))
        material->SetTextureScale(ids.mainTexture, reducedScale);
    else
        material->SetTextureScaleAndOffset(ids.mainTexture, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    material->SetFloat(ids.manualSRGB, GetActiveColorSpace() == ColorSpace::Linear ? 1.0f : 0.0f);
    const float w = snapped.width, h = snapped.height;
    material->SetVector(ids.rect, Vector4f(snapped.x, snapped.y, std::max(w, 0.0f), std::max(h, 0.0f)));
    // No radius may exceed half the shorter side: a rect of 40 by 20 limits each to 10. The floor
    // at 0 matters for rects of negative size, because std::clamp needs its upper bound to be no
    // less than its lower one.
    const float m = std::max(std::min(w * 0.5f, h * 0.5f), 0.0f);
    float radii[4];
    for (int i = 0; i < 4; ++i)
        radii[i] = std::clamp(shape.cornerRadii[i], 0.0f, m);
    material->SetVector(ids.cornerRadii, Vector4f(radii[0], radii[1], radii[2], radii[3]));
    const float* widths = shape.borderWidths;
    // With all four widths zero, the full width and height are passed as borders, so the border
    // covers the whole rect. A single non-zero width switches to the clamped values, where the
    // other sides stay 0.
    const bool noWidths = widths[0] == 0.0f && widths[1] == 0.0f && widths[2] == 0.0f && widths[3] == 0.0f;
    // The clamps' upper ends never fall below 0, so a radius wider than the rect cannot invert them.
    material->SetVector(ids.borderWidths, noWidths ? Vector4f(w, h, w, h)
                                                   : Vector4f(std::clamp(widths[0], 0.0f, std::max(w - radii[0], 0.0f)),
                                                              std::clamp(widths[1], 0.0f, std::max(h - radii[1], 0.0f)),
                                                              std::clamp(widths[2], 0.0f, std::max(w - radii[2], 0.0f)),
                                                              std::clamp(widths[3], 0.0f, std::max(h - radii[3], 0.0f))));

    VertexDeclaration* declaration = GetColorUVVertexDeclaration(device);
    ShaderPassContext& context = GetDefaultPassContext();
    // With 3 passes, -1 runs 0 to 2 and 1 runs just itself.
    const int firstPass = pass < 0 ? 0 : pass;
    const int endPass = pass < 0 ? passCount : pass + 1;
    for (int p = firstPass; p < endPass; ++p)
    {
        // A pass that cannot be set is skipped, and the ones after it still get their turn.
        if (material->SetPassWithShader(p, context, 0) < 0)
            continue;
        ProfilerMarkerScope marker(s_DrawMarker);
        void* vertexOut = nullptr;
        void* indexOut = nullptr;
        // Each pass takes its own chunk and copies the same geometry into it. If none is available
        // the draw ends here, without the remaining passes.
        if (!vbo->GetChunk(sizeof(GUITextureVertex), uint32_t(vertexCount), uint32_t(indexCount), kPrimitiveTriangles, &vertexOut, &indexOut))
            return;
        std::memcpy(vertexOut, vertices, sizeof(GUITextureVertex) * size_t(vertexCount));
        std::memcpy(indexOut, indices, sizeof(uint16_t) * size_t(indexCount));
        // Both copies must be finished by now: the chunk is given back with the counts written,
        // and then drawn.
        vbo->ReleaseChunk(uint32_t(vertexCount), uint32_t(indexCount));
        vbo->DrawChunk(declaration);
    }
}

void DrawGUITextureSimple(const Rectf& rect, Texture* texture, const uint8_t color[4], Material* material, int pass)
{
    DrawGUITexture(rect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), GUITextureBorders(), color, GUITextureShape(), material, pass);
}

// The whole image in nine slices; if all four borders are 0 it becomes the plain quad.
void DrawGUITextureWithBorders(const Rectf& rect, Texture* texture, const GUITextureBorders& borders, const uint8_t color[4], Material* material,
                               int pass)
{
    DrawGUITexture(rect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), borders, color, GUITextureShape(), material, pass);
}
