/*
 * Draws mesh renderers through the meta passes of their materials into a temporary render target
 * and hands the pixels back. The public functions check the device first; then Render reads the
 * target back at once and post-processes the image, while Request leaves the texture with the
 * caller and starts an asynchronous readback. Both work through a MetaPassTarget, which prepares
 * the target and the device state, draws the list twice with DrawMetaPassObjects and puts the
 * state back. The shaders are steered by global properties that are set before the objects are
 * drawn and partly zeroed after them.
 */
#include "Runtime/GI/AlbedoRenderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/Rendering/RenderNodes/DynamicPropertySheet.h"
#include "Runtime/Rendering/Lights/LightmapSettings.h"
#include "Runtime/GI/TextureOperations.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/AsyncGPUReadback/AsyncGPUReadback.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Mesh/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTargetActivation.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <cstring>
#include <optional>

#define TRELM_LOG_SOURCE "./Runtime/GI/AlbedoRenderer"

namespace
{
    constexpr int32_t kLightModeMeta = 11;
    constexpr uint32_t kDefaultMaterialHideFlags = 61;
    // Four half floats per texel, the layout of the image Render reads into; values above 1 are
    // kept.
    constexpr uint32_t kEmissionGraphicsFormat = kFormatRGBA16_SFloat;
    constexpr float kMaxOutputValue = 0.97f;
    // "m_LightmapFlags" bits.
    constexpr uint32_t kLightmapRealtimeEmissive = 1u << 0;
    constexpr uint32_t kLightmapBakedEmissive = 1u << 1;
    constexpr uint32_t kLightmapEmissiveIsBlack = 1u << 2;

    // Looked up by name once. The first five are ids for a property sheet, the last two are
    // indices of built-in vectors, so the two kinds cannot be exchanged.
    struct Names
    {
        int32_t vertexControl = GetPropertyId("trelm_MetaVertexControl");
        int32_t fragmentControl = GetPropertyId("trelm_MetaFragmentControl");
        int32_t oneOverOutputBoost = GetPropertyId("trelm_OneOverOutputBoost");
        int32_t maxOutputValue = GetPropertyId("trelm_MaxOutputValue");
        int32_t useLinearSpace = GetPropertyId("trelm_UseLinearSpace");
        int lightmapST = BuiltinVectorParamIndex("trelm_LightmapST");
        int dynamicLightmapST = BuiltinVectorParamIndex("trelm_DynamicLightmapST");
    };
    const Names& GetNames()
    {
        // Filled on the first call rather than during static initialisation, and shared from then
        // on.
        static const Names names;
        return names;
    }

    // The hidden "Standard" material the objects without a meta pass of their own draw with,
    // made on first use and kept for the process.
    PPtr<Material> s_DefaultMaterial;
    // The cleanup clears only the reference; the material is not destroyed here, and the next use
    // makes a new one.
    RegisterRuntimeInitializeAndCleanup s_Cleanup(nullptr, [](void*) { s_DefaultMaterial = PPtr<Material>(); }, 0);

    Material* GetDefaultMaterial()
    {
        if (Material* material = s_DefaultMaterial)
        {
            if (material->GetShader() != nullptr)
                return material;
            // Its shader was unloaded (with the data that held it): made again from what the
            // mapper has now.
            Object::DestroyObject(material);
        }
        const ScriptMapper* mapper = GetScriptMapperPtr();
        Shader* shader = mapper != nullptr ? mapper->FindShader(core::string("Standard")) : nullptr;
        // The error shader stands in when there is no mapper or it has no "Standard". If that
        // shader has no meta pass, FindMetaPass gives -1 for the default material and DrawObject
        // reports the slots that needed it.
        if (shader == nullptr)
            shader = Shader::GetErrorShader();
        if (shader == nullptr)
            return nullptr;
        Material* material = Material::CreateMaterial(*shader, kDefaultMaterialHideFlags);
        s_DefaultMaterial = PPtr<Material>(material);
        return material;
    }

    // The last pass of the shader's active sub-shader whose light mode is "META", or -1.
    int FindMetaPass(const Material* material, int& subShaderIndex)
    {
        const Shader* shader = material != nullptr ? material->GetShader() : nullptr;
        const ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
        if (impl == nullptr)
            return -1;
        // Before this line the out parameter is untouched, so callers give it a start value. It
        // means something only together with a pass of 0 or more: on -1 it may hold an index out
        // of range.
        subShaderIndex = shader->GetActiveSubShaderIndex();
        if (subShaderIndex < 0 || size_t(subShaderIndex) >= impl->subShaders.size())
            return -1;
        const dynamic_array<ShaderPass*>& passes = impl->subShaders[subShaderIndex]->passes;
        // The test comes before the decrement, so the unsigned index runs from size - 1 down to 0
        // and an empty list gives no turn.
        for (size_t i = passes.size(); i-- > 0;)
        {
            if (passes[i]->lightModeIndex == kLightModeMeta)
                return int(i);
        }
        return -1;
    }

    // Used for messages: a component goes by the name of its game object, other objects by their
    // own, and an id that no longer resolves gives "N/A".
    const char* ObjectName(int32_t instanceID)
    {
        const Object* object = Object::IDToPointer(instanceID);
        if (const Component* component = dynamic_cast<const Component*>(object))
        {
            if (const GameObject* owner = component->GetGameObjectPtr())
                return owner->GetName();
        }
        return object != nullptr ? object->GetName() : "N/A";
    }

    // Whether the emission render draws a material of these "m_LightmapFlags".
    bool DrawsEmissionOf(uint32_t flags, uint32_t lightmapFlags)
    {
        // The black bit wins over both emissive bits. Lightmap flags 5 (realtime and black) are
        // never drawn, 1 is drawn when realtime emission is asked for, and 3 is drawn for either
        // kind.
        if ((lightmapFlags & kLightmapEmissiveIsBlack) != 0)
            return false;
        return ((flags & kMetaPassRealtimeEmission) != 0 && (lightmapFlags & kLightmapRealtimeEmissive) != 0)
            || ((flags & kMetaPassBakedEmission) != 0 && (lightmapFlags & kLightmapBakedEmissive) != 0);
    }

    // Writes the switches the meta shaders read into the global property sheet. They stay there
    // for every later draw, so DrawMetaPassObjects pairs this call with ResetControls.
    void SetControls(uint32_t flags, bool emission)
    {
        ShaderPropertySheet& globals = GetDefaultPassContext().m_Properties;
        const Names& names = GetNames();
        const bool staticUVs = (flags & kMetaPassStaticLightmapUVs) != 0;
        // Exactly one of x (static lightmap UVs) and y (realtime UVs) is 1.
        globals.SetVector(names.vertexControl, staticUVs ? Vector4f(1, 0, 0, 0) : Vector4f(0, 1, 0, 0), 0);
        // Fragment control x asks for albedo and y for emission. The albedo render always has x
        // on, so flags 0 give (1, 0). In the emission render, flags 2 (realtime) give (0, 1), and
        // flags 3, which add albedo, give (1, 1).
        const bool albedo = !emission || (flags & kMetaPassEmissionWithAlbedo) != 0;
        const bool emissive = (flags & (kMetaPassRealtimeEmission | kMetaPassBakedEmission)) != 0;
        globals.SetVector(names.fragmentControl, Vector4f(albedo ? 1.0f : 0.0f, emissive ? 1.0f : 0.0f, 0, 0), 0);
        LightmapSettings* settings = GetLightmapSettingsPtr();
        const float boost = settings != nullptr ? settings->GetGISettings().m_AlbedoBoost : 1.0f;
        // The reciprocal is stored: a boost of 4 becomes 0.25, and without lightmap settings the
        // value is 1.
        globals.SetFloat(names.oneOverOutputBoost, 0, 1.0f / boost);
        globals.SetFloat(names.maxOutputValue, 0, kMaxOutputValue);
        globals.SetFloat(names.useLinearSpace, 0, GetActiveColorSpace() == ColorSpace::Linear ? 1.0f : 0.0f);
    }

    // Only the two control vectors go back to zero. The boost, maximum and colour space values
    // stay in the sheet until the next SetControls writes them again.
    void ResetControls()
    {
        ShaderPropertySheet& globals = GetDefaultPassContext().m_Properties;
        globals.SetVector(GetNames().vertexControl, Vector4f(0, 0, 0, 0), 0);
        globals.SetVector(GetNames().fragmentControl, Vector4f(0, 0, 0, 0), 0);
    }

    // One draw: the slot's own material, null for an empty slot, and the index of the sub-mesh
    // within the whole mesh.
    struct MetaPassItem
    {
        Material* material;
        uint32_t subMesh;
    };

    // Draws one object, slot by slot. An id that no longer resolves, an object whose type is not
    // exactly MeshRenderer, or a renderer without a mesh is passed over silently. A slot that
    // cannot be drawn is reported and left out, and the other slots still draw.
    void DrawObject(GfxDevice& device, uint32_t flags, const MetaPassObject& object, bool emission, Material* defaultMaterial, int defaultPass,
                    int defaultSubShader)
    {
        Object* target = Object::IDToPointer(object.instanceID);
        if (target == nullptr || target->GetType() != MeshRenderer::GetTypeStatic())
            return;
        MeshRenderer* renderer = static_cast<MeshRenderer*>(target);
        Mesh* mesh = renderer->GetCachedMesh();
        if (mesh == nullptr)
            return;
        // Stays the identity for a renderer without a transform.
        Matrix4x4f world;
        world.SetIdentity();
        if (Transform* transform = renderer->GetStaticBatchOrRootTransform())
            transform->GetLocalToWorldMatrix(world);
        // A static batch's range of the combined mesh, else one sub-mesh per slot; slots past
        // the range repeat its last sub-mesh.
        const uint32_t first = renderer->GetFirstSubMesh();
        const uint32_t count = renderer->GetSubMeshCount();
        dynamic_array<MetaPassItem> items(kMemTempAlloc);
        for (int32_t slot = 0; slot < renderer->GetMaterialCount(); ++slot)
        {
            // With first 5 and count 2, slots 0, 1 and 2 give sub-meshes 5, 6 and 6. Count 0 means
            // no batch range, and the slot number is used as it is; testing it first also keeps
            // count - 1 from wrapping.
            const uint32_t index = count == 0 || uint32_t(slot) < count ? uint32_t(slot) : count - 1;
            items.push_back({renderer->GetMaterial(slot), first + index});
        }
        if (items.empty())
            return;

        BuiltinOverrideWriter builtins(device, kMemTempAlloc);
        // Both built-ins get the same scale and offset, so the object lands in the same rectangle
        // whichever UV set the vertex control picks.
        builtins.SetBuiltinVector(GetNames().lightmapST, object.lightmapST);
        builtins.SetBuiltinVector(GetNames().dynamicLightmapST, object.lightmapST);
        Mesh* additional = renderer->GetCachedAdditionalMesh();
        const ShaderPropertySheet* properties = renderer->GetCustomProperties();
        for (const MetaPassItem& item : items)
        {
            int subShader = 0;
            Material* material = item.material;
            int pass = FindMetaPass(material, subShader);
            // Material, pass and sub-shader are replaced together, since a pass index is valid
            // only within its own shader. The item keeps the slot's own material for the filter
            // and the message below.
            if (pass < 0)
            {
                material = defaultMaterial;
                pass = defaultPass;
                subShader = defaultSubShader;
            }
            // The filter looks at the slot's own material even when the default one would draw. An
            // empty slot counts as flags 0 and so is left out of the emission render. As this
            // comes before the check below, a filtered slot prints nothing.
            if (emission && !DrawsEmissionOf(flags, item.material != nullptr ? item.material->GetLightmapFlags() : 0))
                continue;
            // The pass is still negative here only when the default material has no meta pass
            // either.
            if (pass < 0 || material == nullptr)
            {
                printf_console("GI: material '%s' does not have Meta pass, and could not find default material. Object '%s' will not be affecting GI.\n",
                               item.material != nullptr ? item.material->GetName() : "N/A", ObjectName(object.instanceID));
                continue;
            }
            // A negative result means the pass could not be set up. Drawing on would use whatever
            // shader state was there before, so the slot is left out.
            if (material->SetPassWithShader(pass, GetDefaultPassContext(), subShader) < 0)
            {
                TRELM_ERROR("GI: Setting up material '%s' failed. Does your shader have compilation errors? Object '%s' will not be affecting GI.",
                            material->GetName(), ObjectName(object.instanceID));
                continue;
            }
            if (properties != nullptr)
                device.SetShaderProperties(*properties);
            device.SetWorldMatrix(world);
            DrawUtil::DrawMesh(~0u, *mesh, item.subMesh, additional);
        }
    }

    // The temporary target the meta pass draws into, and what it changed on the device.
    class MetaPassTarget
    {
    public:
        // The texture is asked for first. When there is none, the constructor returns before it
        // changes the device: m_Matrices stays empty, m_BeganFrame stays false, and the destructor
        // has nothing to undo. Callers must test GetTexture before they draw.
        MetaPassTarget(int32_t width, int32_t height, bool emission)
            : m_Device(GetGfxDevice())
        {
            const GraphicsCaps& caps = GetGraphicsCaps();
            const bool linear = GetActiveColorSpace() == ColorSpace::Linear;
            uint32_t format = kEmissionGraphicsFormat;
            // Albedo takes the default LDR format of the active colour space, or the general
            // default format where that entry is 0.
            if (!emission)
                format = caps.defaultLDRFormat[linear ? 1 : 0] != 0 ? caps.defaultLDRFormat[linear ? 1 : 0] : caps.defaultFormat;
            m_Texture = GetRenderBufferManager().GetTempBuffer(width, height, kRTDepthNone, int(format), 0, 1);
            if (m_Texture == nullptr)
                return;
            // A frame is begun only when the caller is not inside one already, and the destructor
            // ends only a frame begun here.
            m_BeganFrame = !m_Device.IsInsideFrame();
            if (m_BeganFrame)
                m_Device.BeginFrame();
            // The old setting is kept for Restore. Conversion on write is switched on only for an
            // albedo target in an sRGB format; emission is written unconverted.
            m_SRGBWrite = m_Device.GetSRGBWrite();
            m_Device.SetSRGBWrite(!emission && IsSRGBFormat(format));
            RenderTexture::SetActive(m_Texture);
            // Texels that no object covers keep this colour: alpha 0 in the albedo image, opaque
            // black in the emission image.
            ClearActiveRenderTarget(7, emission ? ColorRGBAf(0, 0, 0, 1) : ColorRGBAf(0, 0, 0, 0), 1.0f, 0, nullptr);
            // Made before the matrices are replaced below. Its presence also tells Restore that
            // there is device state to put back.
            m_Matrices.emplace(m_Device);
            m_Device.SetInvertProjectionMatrix(false);
            LoadFullScreenOrthoMatrix(m_Device, -1.0f, 1.0f);
            Matrix4x4f identity;
            identity.SetIdentity();
            m_Device.SetWorldMatrix(identity);
        }
        // Restore does nothing when Draw has already called it; it matters for a target dropped
        // before that. The texture is null after Take, so it goes back to the pool only when
        // nobody took it. The frame ends last, after all other work on the device.
        ~MetaPassTarget()
        {
            Restore();
            if (m_Texture != nullptr)
                GetRenderBufferManager().ReleaseTempBuffer(m_Texture);
            if (m_BeganFrame)
                m_Device.EndFrame();
        }
        MetaPassTarget(const MetaPassTarget&) = delete;
        MetaPassTarget& operator=(const MetaPassTarget&) = delete;

        RenderTexture* GetTexture() const { return m_Texture; }
        // Solid, then again in wireframe so that charts thinner than a texel still cover it.
        void Draw(uint32_t flags, const dynamic_array<MetaPassObject>& objects, bool emission)
        {
            DrawMetaPassObjects(flags, objects, emission);
            // The caller's setting is put back rather than simply switched off.
            const bool wireframe = m_Device.GetWireframe();
            m_Device.SetWireframe(true);
            DrawMetaPassObjects(flags, objects, emission);
            m_Device.SetWireframe(wireframe);
            // The sRGB setting and the matrices go back now, before the callers start their
            // readback. The texture stays the active target, which ReadPixels needs.
            Restore();
        }
        // The caller takes the texture (the asynchronous form): it is not given back here.
        RenderTexture* Take()
        {
            RenderTexture* texture = m_Texture;
            m_Texture = nullptr;
            return texture;
        }
        // Called once the readback is made or requested, and before the destructor may give the
        // texture to the pool, so that a pooled texture does not stay the active target.
        void EndOnBackBuffer() { RenderTexture::SetActive(nullptr); }

    private:
        void Restore()
        {
            // Resetting the optional at the end makes any later call return here, so both Draw and
            // the destructor may call this.
            if (!m_Matrices)
                return;
            m_Device.SetSRGBWrite(m_SRGBWrite);
            m_Matrices.reset();
        }

        GfxDevice& m_Device;
        RenderTexture* m_Texture = nullptr;
        std::optional<ScopedDeviceMatrices> m_Matrices;
        bool m_BeganFrame = false;
        bool m_SRGBWrite = false;
    };

    bool HasRenderingDevice()
    {
        // The null renderer counts as no device, although it is a valid one, because it draws
        // nothing that could be read back.
        if (IsGfxDeviceValid() && GetGfxDevice().GetRenderer() != GfxDeviceRenderer::kNull)
            return true;
        TRELM_ERROR("Error: Global Illumination requires a graphics device to render albedo.");
        return false;
    }

    bool RenderAndReadBack(int32_t width, int32_t height, const dynamic_array<MetaPassObject>& objects, uint32_t flags, bool emission, Image& image)
    {
        MetaPassTarget target(width, height, emission);
        if (target.GetTexture() == nullptr)
            return false;
        target.Draw(flags, objects, emission);
        // No source is passed: the pixels come from the active target, so this must run after Draw
        // and before EndOnBackBuffer.
        const bool read = GetGfxDevice().ReadPixels(&image, 0, 0, width, height, 0, 0);
        target.EndOnBackBuffer();
        return read;
    }

    bool Render(int32_t width, int32_t height, const dynamic_array<MetaPassObject>& objects, void* destination, int downsampleCount, int dilationPasses,
                uint32_t flags, bool postProcess, const uint32_t* chartIds, bool emission)
    {
        if (width <= 0 || height <= 0 || destination == nullptr)
            return false;
        // The format fixes the texel size that the post-processing relies on: 8 bytes for emission
        // and 4 for albedo, so an 8 × 8 render takes 512 or 256 bytes.
        Image image(width, height, emission ? kTexFormatRGBA16Float : kTexFormatRGBA8, kMemTempAlloc);
        // A failed allocation is caught before anything is drawn. On any failure the destination
        // is left as it was.
        if (image.GetImageData() == nullptr || !RenderAndReadBack(width, height, objects, flags, emission, image))
            return false;
        if (emission)
            PostProcessEmission(image.GetImageData(), width, height, destination, downsampleCount, dilationPasses, postProcess, chartIds);
        else
            PostProcessAlbedo(image.GetImageData(), width, height, destination, downsampleCount, dilationPasses, postProcess, chartIds);
        return true;
    }

    bool Request(int32_t width, int32_t height, const dynamic_array<MetaPassObject>& objects, uint32_t flags, bool emission, AsyncReadbackRequest* request,
                 RenderTexture*& texture)
    {
        if (width <= 0 || height <= 0 || request == nullptr)
            return false;
        MetaPassTarget target(width, height, emission);
        // Up to here a failure leaves the texture of an earlier request in the caller's slot.
        if (target.GetTexture() == nullptr)
            return false;
        target.Draw(flags, objects, emission);
        // A texture of an earlier request goes back to the pool rather than being lost; the
        // readback from it was recorded before anything can draw into it again.
        GetRenderBufferManager().ReleaseTempBuffer(texture);
        // Taken before the request is made, so the caller holds the texture even when the request
        // is refused, and the target's destructor leaves it alone.
        texture = target.Take();
        const int32_t status = request->RequestTextureWhole(texture, 0);
        target.EndOnBackBuffer();
        return status != kReadbackStatusInvalid;
    }
}

bool RenderAlbedo(int32_t width, int32_t height, const dynamic_array<MetaPassObject>& objects, void* destination, int downsampleCount, int dilationPasses,
                  uint32_t flags, bool postProcess, const uint32_t* chartIds)
{
    // The device is checked before the size and the destination, so a missing device is logged
    // even when those are unusable too.
    return HasRenderingDevice() && Render(width, height, objects, destination, downsampleCount, dilationPasses, flags, postProcess, chartIds, false);
}

bool RenderEmission(int32_t width, int32_t height, const dynamic_array<MetaPassObject>& objects, void* destination, int downsampleCount,
                    int dilationPasses, uint32_t flags, bool postProcess, const uint32_t* chartIds)
{
    // Without a device this returns false and logs nothing.
    return IsGfxDeviceValid() && Render(width, height, objects, destination, downsampleCount, dilationPasses, flags, postProcess, chartIds, true);
}

void PostProcessAlbedo(const void* image, int32_t width, int32_t height, void* destination, int downsampleCount, int dilationPasses, bool postProcess,
                       const uint32_t* chartIds)
{
    // Without postProcess the counts and chart ids are ignored, and the destination needs room for
    // width × height × 4 bytes.
    if (postProcess)
        DilateAndDownsample(static_cast<const ColorRGBA32*>(image), width, height, downsampleCount, dilationPasses, static_cast<ColorRGBA32*>(destination), chartIds);
    else
        std::memcpy(destination, image, size_t(width) * size_t(height) * 4);
}

void PostProcessEmission(const void* image, int32_t width, int32_t height, void* destination, int downsampleCount, int dilationPasses, bool postProcess,
                         const uint32_t* chartIds)
{
    // Each texel is four 16-bit halves, so the plain copy takes 8 bytes per texel: 64 × 32 texels
    // are 16384 bytes.
    if (postProcess)
        DilateAndDownsampleHalf(static_cast<const uint16_t*>(image), width, height, downsampleCount, dilationPasses, static_cast<uint16_t*>(destination), chartIds);
    else
        std::memcpy(destination, image, size_t(width) * size_t(height) * 8);
}

bool RequestAlbedoReadback(int32_t width, int32_t height, const dynamic_array<MetaPassObject>& objects, uint32_t flags, MetaPassReadback& readback)
{
    return HasRenderingDevice() && Request(width, height, objects, flags, false, readback.albedo, readback.albedoTexture);
}

bool RequestEmissionReadback(int32_t width, int32_t height, const dynamic_array<MetaPassObject>& objects, uint32_t flags, MetaPassReadback& readback)
{
    return IsGfxDeviceValid() && Request(width, height, objects, flags, true, readback.emission, readback.emissionTexture);
}

// Sets only the control properties. The target, its clear, the projection and the wireframe mode
// are the caller's business, as MetaPassTarget arranges them.
void DrawMetaPassObjects(uint32_t flags, const dynamic_array<MetaPassObject>& objects, bool emission)
{
    Material* defaultMaterial = GetDefaultMaterial();
    // Without a default material nothing is drawn, and the controls have not been touched yet, so
    // there is nothing to reset.
    if (defaultMaterial == nullptr)
        return;
    int defaultSubShader = 0;
    // Looked up once for the whole list. A result of -1 is allowed here and matters only to slots
    // without a meta pass of their own.
    const int defaultPass = FindMetaPass(defaultMaterial, defaultSubShader);
    GfxDevice& device = GetGfxDevice();
    SetControls(flags, emission);
    for (const MetaPassObject& object : objects)
        DrawObject(device, flags, object, emission, defaultMaterial, defaultPass, defaultSubShader);
    ResetControls();
}
