// Texture conversion: the source drawn into a temporary render texture of the destination's
// format by the built-in blit shaders ("Hidden/BlitCopy" for 2-D sources, over the blit quad;
// "Hidden/ConvertTexture" for cube faces, over a clip-space quad), which the device then copies
// into the destination.
#include "Runtime/Graphics/CopyTexture/CopyTexture.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexChannelsInfo.h"
#include "Runtime/Graphics/CopyTexture/CopyTextureChecks.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/ScreenQuad.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Texture/CubemapArray.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture2DArray.h"
#include "Runtime/Graphics/Texture/Texture3D.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>
#include <cstring>

// ConvertTexture checks the device and both objects, has ConvertTextureToTemporary draw the
// source, copies the result into the destination level by level, and returns the temporary to its
// pool. The active target and the sRGB write state are changed only around the draw and put back
// whether or not it succeeded. The blit materials are shared by all calls, so the source texture
// and the face number must be set before each draw applies its pass. Failures along the way come
// back as null or false.
#define TRELM_LOG_SOURCE "Runtime/Graphics/CopyTexture"

namespace ConvertTextureDetail
{
    // Bit of GraphicsCaps::copyTextureSupport: copies from a render texture to a texture.
    constexpr int32_t kCopyFromRenderTexture = 16;
    constexpr uint32_t kKeptHideFlags = 61;
    constexpr int kDimension2D = 2, kDimensionCube = 4, kDimensionCubeArray = 6;

    // Indexes both the shader names and the cached materials below, so a new entry needs its
    // shader name at the same position, before the count.
    enum BlitMaterial
    {
        kBlitCopy,
        kBlitConvert,
        kBlitMaterialCount
    };
    const char* const kBlitShaderNames[kBlitMaterialCount] = {"Hidden/BlitCopy", "Hidden/ConvertTexture"};
    PPtr<Material> s_BlitMaterials[kBlitMaterialCount];

    // The built-in material of a blit shader, made once; null (logged) while the shader is missing.
    Material* GetBlitMaterial(BlitMaterial index)
    {
        // A filled entry is returned at once. A failed lookup stores nothing, so a call made
        // before the shader is available does not stop a later one from succeeding.
        if (Material* material = s_BlitMaterials[index])
            return material;
        const ScriptMapper* mapper = GetScriptMapperPtr();
        Shader* shader = mapper != nullptr ? mapper->FindShader(core::string(kBlitShaderNames[index])) : nullptr;
        if (shader == nullptr)
        {
            TRELM_ERROR("Unable to blit. Shader is not yet initialized!");
            return nullptr;
        }
        Material* material = Material::CreateMaterial(*shader, kKeptHideFlags);
        s_BlitMaterials[index] = PPtr<Material>(material);
        return material;
    }

    // Clip-space corners; the cube shader derives its coordinates from them.
    struct QuadVertex
    {
        float x, y, z;
    };

    // The copy shader's first pass over the whole of target: the 0..1 box through an
    // orthographic projection, as blits draw it; the device's matrices are put back.
    void DrawBlitQuadInto(Material& material, RenderTexture& target)
    {
        // Made active before the flip state is read further down, so that state is the one in
        // force for this target. Only the matrices are restored here; the previous target is the
        // caller's to put back.
        RenderTexture::SetActive(&target, 0, -1);
        GfxDevice& device = GetGfxDevice();
        // Taken as copies, because the setters below overwrite what the device holds. The world
        // matrix is saved along with them although this method sets no world matrix of its own.
        const Matrix4x4f world = device.GetWorldMatrix(), view = device.GetViewMatrix(), projection = device.GetProjectionMatrix();
        Matrix4x4f ortho;
        // Maps 0..1 to the full clip range in x and y: 0 becomes -1, 0.5 becomes 0 and 1 becomes
        // 1, so the unit box covers the target exactly.
        ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
        device.SetProjectionMatrix(ortho);
        device.SetViewMatrix(Matrix4x4f::identity);
        // A flipped projection turns the box upside down; the coordinates turn with it, so
        // texel rows land where the clip-space draw puts them.
        if (material.SetPassWithShader(0, GetDefaultPassContext(), 0) >= 0
            && FillScreenQuad(device, device.GetBuiltinState().invertProjection, Rectf(0.0f, 0.0f, 1.0f, 1.0f)))
            DrawScreenQuad(device);
        // Also reached when the pass could not be set or the quad not filled, so later drawing
        // never runs with the blit's projection.
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(view);
        device.SetWorldMatrix(world);
    }

    // The material's first pass over the whole of face of the cube target.
    void DrawInto(Material& material, RenderTexture& target, int face)
    {
        RenderTexture::SetActive(&target, 0, face);
        GfxDevice& device = GetGfxDevice();
        DynamicVBO* vbo = device.GetDynamicVBO();
        if (vbo == nullptr || material.SetPassWithShader(0, GetDefaultPassContext(), 0) < 0)
            return;
        static const QuadVertex kCorners[4] = {{-1.0f, -1.0f, 0.0f}, {1.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {-1.0f, 1.0f, 0.0f}};
        // Two triangles that share the diagonal from corner 0 to corner 2, so four vertices are
        // enough for six indices.
        static const uint16_t kIndices[6] = {0, 1, 2, 0, 2, 3};
        void* vertices = nullptr;
        void* indices = nullptr;
        if (!vbo->GetChunk(sizeof(QuadVertex), 4, 6, kPrimitiveTriangles, &vertices, &indices))
            return;
        std::memcpy(vertices, kCorners, sizeof(kCorners));
        std::memcpy(indices, kIndices, sizeof(kIndices));
        // The chunk's memory is written before this call and drawn after it; the pointers must not
        // be used any more from here on. The counts are those asked for above, 4 vertices and 6
        // indices.
        vbo->ReleaseChunk(4, 6);
        VertexChannelsInfo channels = {};
        channels.channels[0] = {0, 0, 0, 3};
        vbo->DrawChunk(device.GetVertexDeclaration(channels));
    }

    // The format a texture's pixels have on the device (sRGB where it samples as sRGB); 0 for
    // kinds without one.
    uint32_t GetTextureGraphicsFormat(const Texture& texture)
    {
        // Render textures are sorted out first and report the colour format they resolved to; the
        // other kinds store theirs in different ways, hence a branch for each.
        if (texture.IsDerivedFrom(RenderTexture::GetTypeStatic()))
            return uint32_t(static_cast<const RenderTexture&>(texture).GetResolvedColorFormat());
        if (texture.IsDerivedFrom(Texture2DArray::GetTypeStatic()) || texture.IsDerivedFrom(Texture3D::GetTypeStatic())
            || texture.IsDerivedFrom(CubemapArray::GetTypeStatic()))
            return static_cast<const PixelBufferTexture&>(texture).GetGraphicsFormat();
        if (!texture.IsDerivedFrom(Texture2D::GetTypeStatic()))
            return 0;
        const int textureFormat = static_cast<const Texture2D&>(texture).GetTextureFormat();
        // The sRGB format is looked up only when the texture is sampled as sRGB. 0 stands for no
        // such format, and the plain one is used then, so a format without an sRGB form still
        // gives a result.
        const uint32_t srgb = texture.GetActiveTextureColorSpace() == 1 ? uint32_t(GetGraphicsFormat(textureFormat, true)) : 0;
        return srgb != 0 ? srgb : uint32_t(GetGraphicsFormat(textureFormat, false));
    }

    // Draws src into the temporary; false (logged) when the pairing has no draw or the shader is missing.
    bool DrawSource(Texture& src, int srcElement, const Texture& dst, RenderTexture& target)
    {
        const int srcDimension = src.GetDimension(), dstDimension = dst.GetDimension();
        // A cube can be drawn only into a cube or a cube array, so source 4 with destination 6
        // passes and source 4 with destination 2 is refused. A 2-D source is let through for any
        // destination dimension.
        const bool cubeInto = srcDimension == kDimensionCube && (dstDimension == kDimensionCube || dstDimension == kDimensionCubeArray);
        if (srcDimension != kDimension2D && !cubeInto)
        {
            TRELM_ERROR_OBJECT(src.GetInstanceID(), "Graphics.ConvertTexture called with unsupported source and destination texture types (src=%i dst=%i)", srcDimension,
                               dstDimension);
            return false;
        }
        Material* material = GetBlitMaterial(srcDimension == kDimension2D ? kBlitCopy : kBlitConvert);
        if (material == nullptr)
            return false;
        static const int32_t mainTexture = GetPropertyId("_MainTex");
        material->SetTexture(mainTexture, &src);
        if (srcDimension == kDimension2D)
        {
            DrawBlitQuadInto(*material, target);
            return true;
        }
        static const int32_t faceIndex = GetPropertyId("_faceIndex");
        // A cube destination gets all six faces, whatever srcElement is. For a cube array only the
        // requested face is drawn: srcElement 2 runs the loop once, for face 2, which is also the
        // element ConvertTexture then copies out.
        const int firstFace = dstDimension == kDimensionCube ? 0 : srcElement;
        const int endFace = dstDimension == kDimensionCube ? 6 : srcElement + 1;
        for (int face = firstFace; face < endFace; ++face)
        {
            // DrawInto applies the pass with this same context, so the face number has to be in
            // place before the call.
            GetDefaultPassContext().m_Properties.SetFloat(faceIndex, 0, float(face));
            DrawInto(*material, target, face);
        }
        return true;
    }

    // On success the caller owns the returned temporary and must give it back with
    // ReleaseTempBuffer. On null there is nothing to release. Elements and format are checked
    // before the temporary is requested, so those refusals need no cleanup.
    RenderTexture* ConvertTextureToTemporary(Texture* src, int srcElement, Texture* dst, int dstElement)
    {
        if (!CopyTextureDetail::ValidateElements(src, srcElement, 0, dst, dstElement, 0))
            return nullptr;
        const uint32_t format = GetTextureGraphicsFormat(*dst);
        if (!GetGraphicsCaps().IsFormatSupported(format, kFormatUsageRender))
        {
            TRELM_ERROR_OBJECT(src->GetInstanceID(),
                               "Unsupported destination format in Graphics.ConvertTexture (%i). This is likely because the device does not support this format as a "
                               "rendertarget format.",
                               int(format));
            return nullptr;
        }
        uint32_t flags = kTempBufferCreatedFromScript | kTempBufferNoAutoMips;
        // The same pairing that DrawSource accepts for cubes. A cube source with any other
        // destination gets a plain temporary here and is refused there.
        if (src->GetDimension() == kDimensionCube && (dst->GetDimension() == kDimensionCube || dst->GetDimension() == kDimensionCubeArray))
            flags |= kTempBufferCube;
        // Only makes room for the levels. Automatic generation is off, so they stay unfilled until
        // ConvertTexture calls GenerateMips after the draw.
        if (dst->HasMipMap())
            flags |= kTempBufferMipMap;
        RenderTexture* target = GetRenderBufferManager().GetTempBuffer(dst->GetDataWidth(), dst->GetDataHeight(), 0, int(format), flags, 1, 0);
        if (target == nullptr)
            return nullptr;

        GfxDevice& device = GetGfxDevice();
        RenderTexture* previous = RenderTexture::GetActive();
        const bool srgbWrite = device.GetSRGBWrite();
        // Lets the device encode the shader's output when the format is sRGB, and leaves the
        // values as they are otherwise.
        device.SetSRGBWrite(IsSRGBFormat(format));
        const bool drawn = DrawSource(*src, srcElement, *dst, *target);
        device.SetSRGBWrite(srgbWrite);
        RenderTexture::SetActive(previous);
        if (drawn)
            return target;
        // The caller only sees null and could not return the temporary itself.
        GetRenderBufferManager().ReleaseTempBuffer(target);
        return nullptr;
    }
}

bool ConvertTexture(Texture* src, int srcElement, Texture* dst, int dstElement)
{
    using namespace ConvertTextureDetail;
    if ((GetGraphicsCaps().copyTextureSupport & kCopyFromRenderTexture) == 0)
    {
        TRELM_ERROR("Graphics.ConvertTexture is not supported on the target device.");
        return false;
    }
    // Both pointers may still be null here, as ValidateObjects runs only afterwards; hence the
    // test on dst and the ID of 0 for a missing src.
    if (dst != nullptr && dst->IsDerivedFrom(RenderTexture::GetTypeStatic()))
    {
        TRELM_ERROR_OBJECT(src != nullptr ? src->GetInstanceID() : 0,
                           "Graphics.ConvertTexture called with a RenderTexture destination.  Please use Graphics.Blit instead.");
        return false;
    }
    if (!CopyTextureDetail::ValidateObjects(src, dst))
        return false;
    RenderTexture* converted = ConvertTextureToTemporary(src, srcElement, dst, dstElement);
    if (converted == nullptr)
        return false;
    if (dst->HasMipMap())
    {
        // Only level 0 has been drawn, so the smaller levels are derived from it before any of
        // them is copied.
        converted->GenerateMips();
        // A destination with a shorter chain takes the levels it has.
        const int levels = std::min(converted->GetMipmapCount(), dst->GetMipmapCount());
        // If the temporary has 9 levels (256 wide) and the destination 5, levels 0 to 4 are
        // copied.
        for (int mip = 0; mip < levels; ++mip)
            CopyTextureDetail::DeviceCopyElement(*converted, srcElement, mip, *dst, dstElement, mip);
    }
    else
        CopyTextureDetail::DeviceCopyElement(*converted, srcElement, 0, *dst, dstElement, 0);
    GetRenderBufferManager().ReleaseTempBuffer(converted);
    return true;
}
