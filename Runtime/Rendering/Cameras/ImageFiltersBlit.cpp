// Blits: one screen-filling quad of a material into the destination, every pass or one.
#include "Runtime/Rendering/Cameras/ImageFilters.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/StereoMatrixKind.h"
#include "Runtime/Graphics/Mesh/ScreenQuad.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureCameraHooks.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/RectInt.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywordMap.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/SubShader.h"

#include <algorithm>

// Draws a source texture into a destination as one quad, either over the whole target or between
// explicit corners. Blit chooses a built-in material and passes through BlitWithMaterial to
// BlitCore, which draws the material's passes with a temporary property sheet on top;
// BlitWithRects goes to DrawBlitQuad, which writes the source into the material itself and uses
// immediate mode. Both paths share the cached materials, the device state and the keywords of a
// pass context. The order is strict: stereo state and matrices first, then the target, then the
// flip decision and the draws, with the state put back in reverse.
#define TRELM_LOG_SOURCE "./Runtime/Camera/ImageFilters"

namespace ImageFiltersBlitDetail
{
    constexpr uint32_t kKeptHideFlags = 61;
    // Indexed by BuiltinBlitMaterial, so the order must match that enum. The array is sized by
    // kBlitMaterialCount: an enumerator added without a name here leaves a null pointer for
    // GetBlitMaterial to build a string from.
    const char* const kBlitShaderNames[kBlitMaterialCount] = {
        "Hidden/BlitCopy",
        "Hidden/VR/BlitTexArraySlice",
        "Hidden/BlitCopyDepth",
        "Hidden/ConvertTexture",
        "Hidden/BlitToDepth",
        "Hidden/BlitToDepth_MSAA",
        "Hidden/VR/BlitTexArraySliceToDepth",
        "Hidden/VR/BlitTexArraySliceToDepth_MSAA",
        "Hidden/VR/BlitFromTex2DToTexArraySlice",
    };
    // Filled one slot at a time by GetBlitMaterial on first demand; an empty slot simply means the
    // material is created on the next request.
    PPtr<Material> s_BlitMaterials[kBlitMaterialCount];

    struct BlitProperties
    {
        ShaderTexturePropertyName mainTex;
        // Scale and offset vectors of the camera depth textures. SetEyeProperties writes all four
        // for each eye it prepares, whether or not the shader uses them.
        int32_t depthST[4];
    };

    const BlitProperties& GetProperties()
    {
        // The ids are looked up on the first call and then kept, because a function-local static
        // is initialised once. Nothing is looked up while the program's globals are being
        // constructed.
        static const BlitProperties s_Properties = [] {
            BlitProperties p;
            p.mainTex.name = GetPropertyId("_MainTex");
            p.mainTex.scaleOffset = GetPropertyId("_MainTex_ST");
            p.mainTex.texelSize = GetPropertyId("_MainTex_TexelSize");
            p.mainTex.hdr = GetPropertyId("_MainTex_HDR");
            p.depthST[0] = GetPropertyId("_CameraDepthTexture_ST");
            p.depthST[1] = GetPropertyId("_CameraDepthNormalsTexture_ST");
            p.depthST[2] = GetPropertyId("_LastCameraDepthTexture_ST");
            p.depthST[3] = GetPropertyId("_LastCameraDepthNormalsTexture_ST");
            return p;
        }();
        return s_Properties;
    }

    // Maps a device stereo mode to its global keyword: 1 is side by side, 2 instancing, 3
    // multiview. Mode 0, a mode out of range and a missing keyword map give -1, which callers take
    // as "no keyword to switch".
    int32_t StereoModeKeyword(int mode)
    {
        static const char* const kNames[3] = { "TRELM_SINGLE_PASS_STEREO", "STEREO_INSTANCING_ON", "STEREO_MULTIVIEW_ON" };
        const ShaderGlobalKeywordMap* map = GetShaderGlobalKeywordMap();
        return mode >= 1 && mode <= 3 && map != nullptr ? map->Find(kNames[mode - 1]) : -1;
    }

    // Null and textures that are not render textures count as usage 0, so callers can pass either
    // side of a blit unchecked.
    int VRUsage(const Texture* texture)
    {
        if (texture == nullptr || !texture->IsDerivedFrom(RenderTexture::GetTypeStatic()))
            return 0;
        return static_cast<const RenderTexture*>(texture)->GetDesc().vrUsage;
    }

    RenderTexture* AsRenderTexture(Texture* texture)
    {
        return texture != nullptr && texture->IsDerivedFrom(RenderTexture::GetTypeStatic()) ? static_cast<RenderTexture*>(texture) : nullptr;
    }

    bool IsEyeTexture(const RenderTexture* rt) { return rt != nullptr && rt->GetDesc().Has(kRTFlagEyeTexture); }

    // The 0..1 box (near -1, far 100) as each eye's projection, with no view.
    void LoadFullScreenOrthoMatrixPerEye(GfxDevice& device)
    {
        // With this projection, quad corners given in 0..1 span the whole target, whatever its
        // size in pixels.
        Matrix4x4f projection;
        projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
        for (int eye = 0; eye < 2; ++eye)
        {
            device.SetStereoMatrix(eye, kStereoMatrixProjection, projection);
            device.SetStereoMatrix(eye, kStereoMatrixView, Matrix4x4f::identity);
        }
    }

    // The device's stereo state for one blit: off unless the destination renders stereo (VR
    // usage 2), then with each eye's projection; restored with its keyword and eye matrices at
    // the end.
    class StereoBlitScope
    {
    public:
        StereoBlitScope(GfxDevice& device, ShaderPassContext& context, const Texture* source, const RenderTexture* destination)
            : m_Device(device), m_Context(context), m_EntryMode(device.GetStereoMode())
        {
            // Without a VR device only the destination's usage asks for stereo.
            (void)source;
            // A destination with VR usage 2 and a volume depth of 2 gives mode 2 (one slice per
            // eye), while a depth of 1 gives mode 1 (both eyes side by side in one image). A null
            // destination has usage 0, so it is not dereferenced and the mode stays 0.
            if (VRUsage(destination) == 2)
                m_Mode = destination->GetVolumeDepth() > 1 ? 2 : 1;
            // The old mode's keyword goes off before the new one goes on, so the two are not
            // enabled together. Coming from or going to mode 0, that half of the switch does
            // nothing.
            if (m_EntryMode != m_Mode)
            {
                SwitchKeyword(m_EntryMode, false);
                m_Device.SetStereoMode(m_Mode);
                SwitchKeyword(m_Mode, true);
            }
            // Leaving here means no matrices were pushed; the destructor tests the same m_Mode
            // before it pops, which keeps push and pop balanced.
            if (m_Mode == 0)
                return;
            m_Device.PushStereoMatrices();
            LoadFullScreenOrthoMatrixPerEye(m_Device);
            // Read before BlitCore activates the destination, so the destructor returns to the
            // value from before the blit and not to one set by the activation.
            m_EntryInvertProjection = m_Device.GetBuiltinState().invertProjection;
            m_EyeTextureDestination = IsEyeTexture(destination);
        }
        // Undoes the constructor in reverse: the eye matrices are popped while the scope's own
        // mode is still set, and only then do the mode and its keyword go back to the entry state.
        ~StereoBlitScope()
        {
            if (m_RestoreInvertProjection)
                m_Device.SetInvertProjectionMatrix(m_EntryInvertProjection);
            if (m_Mode != 0)
                m_Device.PopStereoMatrices();
            if (m_EntryMode != m_Mode)
            {
                SwitchKeyword(m_Mode, false);
                m_Device.SetStereoMode(m_EntryMode);
                SwitchKeyword(m_EntryMode, true);
            }
        }
        // A copy would pop the matrices and switch the mode back a second time.
        StereoBlitScope(const StereoBlitScope&) = delete;
        StereoBlitScope& operator=(const StereoBlitScope&) = delete;

        int GetMode() const { return m_Mode; }
        // After the destination's activation: the device's eye textures are drawn upright.
        void KeepEyeTextureUpright()
        {
            // Does nothing for ordinary targets, or when the device does not invert the
            // projection. It has to follow the activation because it looks at the device's state
            // at that point.
            if (!m_EyeTextureDestination || !m_Device.GetBuiltinState().invertProjection)
                return;
            m_RestoreInvertProjection = true;
            m_Device.SetInvertProjectionMatrix(false);
        }

    private:
        void SwitchKeyword(int mode, bool on)
        {
            const int32_t keyword = StereoModeKeyword(mode);
            if (keyword < 0)
                return;
            if (on)
                m_Context.m_Keywords.Enable(keyword);
            else
                m_Context.m_Keywords.Disable(keyword);
        }

        GfxDevice& m_Device;
        ShaderPassContext& m_Context;
        int m_EntryMode;
        int m_Mode = 0;
        bool m_EyeTextureDestination = false;
        bool m_EntryInvertProjection = false;
        // Set only once KeepEyeTextureUpright has changed the device, so that the destructor
        // leaves the projection setting alone in every other case.
        bool m_RestoreInvertProjection = false;
    };

    // The slice a destination binds: its own for arrays (-1 all), cube arrays and volumes.
    int BoundSlice(const RenderTexture* destination, int slice)
    {
        // Slice 3 stays 3 for a 2D array but becomes 0 for a plain 2D target, and -1 passes
        // through for an array as "all slices". The back buffer has no slices and gets 0.
        if (destination == nullptr)
            return 0;
        const int dimension = destination->GetDimension();
        if (dimension == kRTDimension2DArray || dimension == kRTDimensionCubeArray || dimension == kRTDimension3D)
            return slice;
        return 0;
    }

    bool IsMultisampled(const RenderTexture* rt) { return rt != nullptr && rt->GetAntiAliasing() > 1; }

    // Whether the blit flips v: a negative texel height flips, unless a VR device is there and a
    // side is an eye texture: the device's eye textures are drawn upright, and a source marked
    // flipped is turned back.
    bool BlitFlips(Texture* source, const RenderTexture* destination)
    {
        // Cases with a VR device present: into an eye texture there is no flip; from an eye
        // texture into an ordinary target, the source's flipped mark decides. With no device or no
        // eye texture involved, the sign of the texel height decides, for example -1/512 flips and
        // 1/512 does not.
        if (source == nullptr)
            return false;
        const RenderTexture* sourceRT = AsRenderTexture(source);
        if (GetIVRDevice() != nullptr && (IsEyeTexture(sourceRT) || IsEyeTexture(destination)))
            return !IsEyeTexture(destination) && sourceRT != nullptr && sourceRT->IsVerticallyFlipped();
        return source->GetTexelSizeY() < 0.0f;
    }

    // The "_ST" of every texture of the material's sheet but the main texture (which keeps the
    // caller's scale and offset) set to st.
    void SetMaterialTextureScaleOffsets(ShaderPropertySheet& properties, const ShaderPropertySheet& material, const Vector4f& st)
    {
        const int32_t mainTex = GetProperties().mainTex.name;
        // A texture value stores the position of its scale and offset relative to the first vector
        // of the sheet. If vectors start at entry 4 and scaleOffsetIndex is 2, the name to set is
        // that of entry 6. A negative index means the texture has no such vector. The result goes
        // into the blit's own sheet, so the material's shared data stays as it is.
        const int32_t vectors = material.GetKindStart(kShaderPropVector);
        const int32_t first = material.GetKindStart(kShaderPropTexture);
        const int32_t end = first + material.GetKindCount(kShaderPropTexture);
        for (int32_t entry = first; entry < end; ++entry)
        {
            if (material.GetName(entry) == mainTex)
                continue;
            const ShaderTextureValue* value = material.GetTextureValue(int32_t(ShaderPropertySheet::GetOffset(material.GetDesc(entry))));
            if (value->scaleOffsetIndex >= 0)
                properties.SetVector(material.GetName(vectors + value->scaleOffsetIndex), st, 0);
        }
    }

    // Prepares the sheet and, side by side, the device's target eye for one eye. BlitCore calls it
    // before that eye's passes, reusing one sheet, so every value that depends on the eye must be
    // written again here.
    void SetEyeProperties(ShaderPropertySheet& properties, const ShaderPropertySheet& material, const Texture* source, uint32_t flags,
                          const Vector2f& scale, const Vector2f& offset, int stereoMode, int eye, GfxDevice& device)
    {
        const BlitProperties& names = GetProperties();
        Vector2f eyeScale(1.0f, 1.0f), eyeOffset(0.0f, 0.0f);
        if (stereoMode == 1)
        {
            // Each eye's quad goes to its own half alone.
            device.SetStereoTargetEye(1 << eye);
            // Eye 0 gets scale 0.5 and offset 0, the left half; eye 1 gets scale 0.5 and offset
            // 0.5, the right half. In the other modes the values stay 1 and 0, which changes
            // nothing.
            eyeScale.x *= 0.5f;
            eyeOffset.x = float(eye) * 0.5f;
        }
        if ((flags & kBlitSetMainTexture) != 0)
        {
            Vector4f st(scale.x, scale.y, offset.x, offset.y);
            // Only a source that itself holds both eyes is narrowed to a half; any other source is
            // shown whole to each eye. For eye 1 with scale.x 0.5 and offset.x 0.25 this gives
            // 0.25 and 0.5 * 0.25 + 0.5 = 0.625, so u from 0 to 1 samples 0.625 to 0.875, the
            // middle half of the right image.
            if (VRUsage(source) != 0)
                st = Vector4f(scale.x * eyeScale.x, scale.y * eyeScale.y, eyeScale.x * offset.x + eyeOffset.x, eyeScale.y * offset.y + eyeOffset.y);
            properties.SetVector(names.mainTex.scaleOffset, st, 0);
        }
        const Vector4f eyeST(eyeScale.x, eyeScale.y, eyeOffset.x, eyeOffset.y);
        // Side by side, each eye samples the material's textures in its own half; other blits
        // keep the material's own tiling.
        if (stereoMode == 1)
            SetMaterialTextureScaleOffsets(properties, material, eyeST);
        for (int32_t id : names.depthST)
            properties.SetVector(id, eyeST, 0);
    }

    // Stored padded to the device size (a texture of lightmap format 6), the image covers only
    // its first width x height texels; other textures fill theirs (scaled when they had to be).
    constexpr int kPaddedStorageFormat = 6;
    // An image of 100 x 60 texels stored in 128 x 64 gives a width of 0.78125 and a height of
    // 0.9375, which keeps the padding out of the picture. A device size of 0 leaves that side at 1
    // instead of dividing by zero.
    Rectf SourceImageRect(const Texture* source)
    {
        Rectf uv(0.0f, 0.0f, 1.0f, 1.0f);
        if (source == nullptr || source->GetLightmapFormat() != kPaddedStorageFormat)
            return uv;
        if (source->GetGPUWidth() > 0)
            uv.width = float(source->GetDataWidth()) / float(source->GetGPUWidth());
        if (source->GetGPUHeight() > 0)
            uv.height = float(source->GetDataHeight()) / float(source->GetGPUHeight());
        return uv;
    }

    // Returns null when the shader has no implementation or its active index is out of range;
    // BlitCore then counts zero passes.
    SubShader* ActiveSubShader(const Shader& shader)
    {
        ShaderImpl* impl = shader.GetShaderImpl();
        const int32_t index = shader.GetActiveSubShaderIndex();
        if (impl == nullptr || index < 0 || size_t(index) >= impl->subShaders.size())
            return nullptr;
        return impl->subShaders[size_t(index)];
    }
}

namespace ImageFilterFunctions
{
    // Each material is created once and then shared by all blits that ask for its index, so a
    // property set on it remains until someone sets it again. A failed lookup is not remembered:
    // the next call searches for the shader again. An index out of range gives null without a
    // message.
    Material* GetBlitMaterial(int index)
    {
        using namespace ImageFiltersBlitDetail;
        if (index < 0 || index >= kBlitMaterialCount)
            return nullptr;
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

    // Only the references are cleared here; nothing is destroyed. A later GetBlitMaterial would
    // create the materials afresh.
    void CleanupBlitMaterials()
    {
        for (PPtr<Material>& material : ImageFiltersBlitDetail::s_BlitMaterials)
            material = PPtr<Material>();
    }

    void RestoreWireframeMode(bool wireframe)
    {
        GetGfxDevice().SetWireframe(wireframe);
    }

    int GetQualityAntiAliasing()
    {
        const GraphicsCaps& caps = GetGraphicsCaps();
        // Two samples is the smallest multisampled count, so no support for it in the default
        // format rules out anti-aliasing altogether.
        if (caps.GetMultisampleSupport(caps.defaultFormat, 2) == 0)
            return 1;
        const QualitySettings* quality = GetQualitySettingsPtr();
        const int samples = quality != nullptr ? quality->GetCurrent().antiAliasing : 1;
        // A setting of 0 becomes 1 and a setting of 16 becomes 8, so the result can be used
        // directly as a sample count.
        return std::clamp(samples, 1, 8);
    }

    void Blit(ShaderPassContext& context, Texture* source, RenderTexture* destination, int sourceSlice, int destinationSlice, const Vector2f& scale,
              const Vector2f& offset, uint32_t flags)
    {
        using namespace ImageFiltersBlitDetail;
        // Two nulls are equal as well, so the null-source branch below can rely on a destination
        // that is not null.
        if (source == destination)
            return;
        if (source == nullptr)
        {
            // A grab of the back buffer over the current camera's pixel rect. It keeps the back
            // buffer's rows, top first where textures run top down: marked flipped as grab
            // passes mark theirs, so that a blit out of it turns it upright.
            RectInt rect{ 0, 0, destination->GetDataWidth(), destination->GetDataHeight() };
            // The whole destination size is only the fallback: the camera's rect replaces it when
            // the hook is installed and reports one.
            const RenderTextureCameraHooks& hooks = GetRenderTextureCameraHooks();
            RectInt cameraRect{};
            if (hooks.currentCameraPixelRect != nullptr && hooks.currentCameraPixelRect(cameraRect))
                rect = cameraRect;
            destination->GrabPixels(rect.x, rect.y, rect.width, rect.height);
            destination->SetFlipSign(false);
            return;
        }
        const int sourceDimension = source->GetDimension();
        const bool depthSource = source->IsDerivedFrom(RenderTexture::GetTypeStatic()) && static_cast<RenderTexture*>(source)->HasDepthColorFormat();
        // Slice 0 is left out on purpose of this test: a 2D source for slice 2 of an array takes
        // the slice material, for slice 0 the plain copy. A null destination qualifies too.
        const bool intoSlice = sourceDimension == kRTDimension2D && destinationSlice >= 1
                               && (destination == nullptr || destination->GetDimension() == kRTDimension2DArray);
        // The first match wins: a depth source takes the depth copy even when a slice is asked
        // for, then comes a 2D source going into a slice, then one slice of an array source.
        // Everything else uses the plain copy.
        int index = kBlitMaterialCopy;
        bool setSlice = false;
        if (depthSource)
            index = kBlitMaterialCopyDepth;
        else if (intoSlice)
        {
            index = kBlitMaterialTex2DToTexArraySlice;
            setSlice = true;
        }
        else if (sourceDimension == kRTDimension2DArray && sourceSlice >= 0)
        {
            // Reached for a 2D array source with a chosen slice; a negative sourceSlice falls
            // through to the plain copy.
            index = kBlitMaterialTexArraySlice;
            setSlice = true;
        }
        Material* material = GetBlitMaterial(index);
        if (material == nullptr)
            return;
        if (setSlice)
            material->SetFloat(GetPropertyId("_ArraySliceIndex"), float(sourceSlice));
        BlitWithMaterial(context, source, destination, destinationSlice, *material, -1, flags, -1, scale, offset);
    }

    void BlitWithMaterial(ShaderPassContext& context, Texture* source, RenderTexture* destination, int destinationSlice, Material& material, int pass,
                          uint32_t flags, int destinationFace, const Vector2f& scale, const Vector2f& offset)
    {
        (void)destinationFace;
        Shader* shader = material.GetShader();
        if (shader == nullptr)
            return;
        // Callers need not ask for the main texture: having the property is enough. If the
        // material lacks it and the flag is not given, the source is not bound and affects only
        // the orientation and the image rect of the quad.
        if (material.HasProperty(ImageFiltersBlitDetail::GetProperties().mainTex.name))
            flags |= kBlitSetMainTexture;
        // The acquired reference keeps the data alive through BlitCore and must be matched by the
        // release below, so an early return added in between would leak it. The name is held in a
        // local string because BlitCore receives only a pointer to its characters.
        SharedMaterialData* data = material.AcquireSharedMaterialData();
        const core::string name(material.GetName());
        BlitCore(context, source, destination, destinationSlice, *data, name.c_str(), *shader, pass, flags, scale, offset);
        SharedObject::Release(data);
    }

    void BlitCore(ShaderPassContext& context, Texture* source, RenderTexture* destination, int slice, const SharedMaterialData& data, const char* materialName,
                  Shader& shader, int pass, uint32_t flags, const Vector2f& scale, const Vector2f& offset)
    {
        using namespace ImageFiltersBlitDetail;
        // Without a usable subshader the pass count is 0: a blit of every pass then draws nothing,
        // and an explicit pass is reported as invalid. The loop below therefore dereferences
        // subShader only when it exists.
        SubShader* subShader = ActiveSubShader(shader);
        const int passCount = subShader != nullptr ? int(subShader->passes.size()) : 0;
        int firstPass = 0, endPass = passCount;
        if (pass != -1)
        {
            // With 3 passes, pass 1 gives the range from 1 up to but not including 2, and pass 3
            // is an error. The check comes before any device change, so returning here leaves
            // nothing to restore.
            if (pass < 0 || pass >= passCount)
            {
                TRELM_ERROR("Invalid pass number (%d) for Graphics.Blit (Material \"%s\" with %d passes)", pass, materialName, passCount);
                return;
            }
            firstPass = pass;
            endPass = pass + 1;
        }
        GfxDevice& device = GetGfxDevice();
        // Declared outside the inner block so that it outlives the stereo scope: the stereo state
        // is undone first and the ordinary matrices last.
        ScopedDeviceMatrices matrices(device);
        // Wireframe is switched off for the blit, since the quad would otherwise be drawn as lines
        // and not fill the target.
        const bool wireframe = device.GetWireframe();
        device.SetWireframe(false);
        {
            StereoBlitScope stereo(device, context, source, destination);
            LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
            // Without the flag the quad normally goes to whatever target is already bound, so the
            // caller must have bound the destination. A multisampled active target or bound
            // random-write targets force the activation regardless.
            RenderTexture* active = RenderTexture::GetActive();
            if ((flags & kBlitSetActiveTarget) != 0 || IsMultisampled(active) || device.HasRandomWriteTargets())
                RenderTexture::SetActive(destination, 0, -1, BoundSlice(destination, slice), (flags & kBlitTargetFlag) != 0 ? 0x1u : 0u);
            stereo.KeepEyeTextureUpright();
            const bool flip = BlitFlips(source, destination);
            // Copied out of an eye texture, the picture keeps the orientation it was drawn in.
            if (GetIVRDevice() != nullptr && IsEyeTexture(AsRenderTexture(source)) && destination != nullptr && !IsEyeTexture(destination))
                destination->SetVerticallyFlipped(flip);
            const Rectf uv = SourceImageRect(source);

            // Saved after the stereo scope has switched its keyword and put back before that scope
            // ends. The copy therefore includes the stereo keyword, and the scope's destructor can
            // still remove it; restoring later would bring it back.
            const ShaderKeywordSet savedKeywords = context.m_Keywords;
            context.m_Keywords |= data.m_Keywords;
            ShaderPropertySheet properties(kMemTempAlloc);
            properties.Reserve(8);
            if ((flags & kBlitSetMainTexture) != 0)
                properties.SetTextureWithDimension(GetProperties().mainTex, source);
            // If the quad cannot be filled nothing is drawn, yet the keywords, stereo state and
            // wireframe are still restored below.
            if (FillScreenQuad(device, flip, uv))
            {
                // Only side-by-side stereo needs a draw for each eye; in mode 2 a single draw
                // serves both. Eyes form the outer loop, so all passes of eye 0 finish before eye
                // 1 is selected.
                const int eyes = stereo.GetMode() == 1 ? 2 : 1;
                // SetEyeProperties narrows the target eye to a single one, so the mask in force
                // before the loop is kept and set again afterwards.
                const int eyeMask = device.GetStereoState();
                for (int eye = 0; eye < eyes; ++eye)
                {
                    SetEyeProperties(properties, data.m_Properties, source, flags, scale, offset, stereo.GetMode(), eye, device);
                    for (int p = firstPass; p < endPass; ++p)
                    {
                        // A negative result skips this pass only; later passes are still tried.
                        if (ApplySharedMaterialPass(data, context, &shader, *subShader->passes[size_t(p)], nullptr) < 0)
                            continue;
                        // The sheet follows the material's pass, and is set again for every pass,
                        // so that the blit's source and scales are applied after the material's
                        // own values.
                        device.SetShaderProperties(properties);
                        DrawScreenQuad(device);
                    }
                }
                if (eyes == 2)
                    device.SetStereoTargetEye(eyeMask);
            }
            context.m_Keywords = savedKeywords;
        }
        RestoreWireframeMode(wireframe);
    }

    void DrawBlitQuad(Texture* source, const Vector2f& uvA, const Vector2f& uvB, RenderTexture* destination, const Vector2f& positionA,
                      const Vector2f& positionB, Material* material, bool toDepth, int destinationSlice)
    {
        using namespace ImageFiltersBlitDetail;
        if (material == nullptr)
            return;
        GfxDevice& device = GetGfxDevice();
        ShaderPassContext& context = GetDefaultPassContext();
        // The target is bound on every call, unlike in BlitCore, and the slice is handed over
        // unchanged, so it must suit the destination's dimension.
        RenderTexture::SetActive(destination, 0, -1, destinationSlice);
        const int32_t mainTex = GetProperties().mainTex.name;
        const bool hasMainTex = material->HasProperty(mainTex);
        // The source is written into the material itself, with its tiling reset so that the corner
        // coordinates are used as given. With a null source the material draws with the texture it
        // already has.
        if (hasMainTex && source != nullptr)
        {
            material->SetTexture(mainTex, source);
            material->SetTextureScaleAndOffset(mainTex, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
        }
        (void)toDepth;
        // Flipping swaps only the v coordinates; the positions stay. With v from 0 to 1, the edge
        // at positionA.y then samples v = 1 instead of 0.
        float v0 = uvA.y, v1 = uvB.y;
        if (BlitFlips(source, destination))
            std::swap(v0, v1);
        const int32_t stereoKeyword = StereoModeKeyword(2);
        const int entryMode = device.GetStereoMode();
        // A negative slice stands for all slices: the quad is drawn in instanced stereo, with the
        // same full-screen projection for both eyes.
        if (destinationSlice < 0)
        {
            device.SetStereoMode(2);
            if (stereoKeyword >= 0)
                context.m_Keywords.Enable(stereoKeyword);
            device.PushStereoMatrices();
            LoadFullScreenOrthoMatrixPerEye(device);
        }
        {
            // The inner block ends this scope before the eye matrices are popped below, so the two
            // kinds of saved matrices unwind in reverse order.
            ScopedDeviceMatrices matrices(device);
            LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
            const int passCount = material->GetPassCount();
            for (int p = 0; p < passCount; ++p)
            {
                // An active subshader index of -1 is raised to 0. The result is either negative,
                // which skips the pass, or the set of vertex channels that ImmediateBegin needs.
                const int32_t channels = material->SetPassWithShader(p, context, std::max(material->GetShader()->GetActiveSubShaderIndex(), 0));
                if (channels < 0)
                    continue;
                device.ImmediateBegin(kPrimitiveQuads, channels);
                // The corners run around the rectangle, as a quad requires. From (0,0) to (1,1)
                // they are (0,0), (0,1), (1,1), (1,0); listing them in rows would make the quad
                // cross itself.
                const float corners[4][4] = {
                    { positionA.x, positionA.y, uvA.x, v0 },
                    { positionA.x, positionB.y, uvA.x, v1 },
                    { positionB.x, positionB.y, uvB.x, v1 },
                    { positionB.x, positionA.y, uvB.x, v0 },
                };
                for (const auto& corner : corners)
                {
                    // Colour and texture coordinates precede the position because in immediate
                    // mode a vertex takes the attributes current when it is issued.
                    device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
                    device.ImmediateTexCoordAll(corner[2], corner[3], 0.0f);
                    device.ImmediateVertex(corner[0], corner[1], 0.1f);
                }
                device.ImmediateEnd();
            }
        }
        if (destinationSlice < 0)
        {
            device.PopStereoMatrices();
            device.SetStereoMode(entryMode);
            if (stereoKeyword >= 0)
                context.m_Keywords.Disable(stereoKeyword);
        }
        // Empties the slot so that a long-lived material does not keep pointing at the source.
        // This happens even when source was null, so a caller that put its own texture there has
        // to set it again before the next use.
        if (hasMainTex)
            material->SetTexture(mainTex, nullptr);
    }

    void BlitWithRects(Texture* source, const Vector2f& uvA, const Vector2f& uvB, RenderTexture* destination, const Vector2f& positionA,
                       const Vector2f& positionB, int builtinMaterial, int arraySlice, int destinationSlice)
    {
        Material* material = GetBlitMaterial(builtinMaterial);
        if (material == nullptr)
            return;
        // Only the materials that sample an array need the slice. It is written on each call
        // because the cached material still holds the value of its last use.
        if (builtinMaterial == kBlitMaterialTexArraySlice || builtinMaterial == kBlitMaterialTexArraySliceToDepth
            || builtinMaterial == kBlitMaterialTexArraySliceToDepthMSAA)
            material->SetFloat(GetPropertyId("_ArraySliceIndex"), float(arraySlice));
        // A range test over indices 4 to 7, which relies on the depth materials staying next to
        // each other in the enum.
        const bool toDepth = builtinMaterial >= kBlitMaterialToDepth && builtinMaterial <= kBlitMaterialTexArraySliceToDepthMSAA;
        DrawBlitQuad(source, uvA, uvB, destination, positionA, positionB, material, toDepth, destinationSlice);
    }
}
