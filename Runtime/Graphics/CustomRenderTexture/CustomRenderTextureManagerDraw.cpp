// CustomRenderTextureManager: drawing initialisations (a material, a texture or a colour over the
// whole target) and updates (the material's passes over the texture's zone batches), face by
// face or slice by slice. Per-draw values go to the device with the pass, never into the
// materials: a write there would change their state and queue the texture again.
#include "Runtime/Graphics/CustomRenderTexture/CustomRenderTextureManager.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/CustomRenderTexture/CustomRenderTexture.h"
#include "Runtime/Graphics/Mesh/ScreenQuad.h"
#include "Runtime/Graphics/RenderTexture/RenderTargetActivation.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureDesc.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/RectInt.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <cmath>

namespace CustomRenderTextureManagerDrawDetail
{
    // The shader arrays of one draw: sized once to the most zones a batch holds.
    constexpr int kZoneArraySize = CustomRenderTexture::kMaxZonesPerBatch;

    // An ID of 0 means no material. An ID whose object is gone or is not a Material also gives
    // null, so the cast is reached only after the type check.
    Material* ResolveMaterial(int32_t id)
    {
        Object* object = id != 0 ? Object::IDToPointer(id) : nullptr;
        return object != nullptr && object->IsDerivedFrom(Material::GetTypeStatic()) ? static_cast<Material*>(object) : nullptr;
    }

    RenderTexture* ResolveRenderTexture(int32_t id)
    {
        Object* object = id != 0 ? Object::IDToPointer(id) : nullptr;
        return object != nullptr && object->IsDerivedFrom(RenderTexture::GetTypeStatic()) ? static_cast<RenderTexture*>(object) : nullptr;
    }

    // The render texture active before a list is drawn, made active again after it (the back
    // buffer when it went meanwhile).
    class ActiveTargetScope
    {
    public:
        // Keeps the ID and not the pointer, because the draws inside the scope may destroy the
        // texture that was active.
        ActiveTargetScope()
        {
            RenderTexture* active = RenderTexture::GetActive();
            m_Active = active != nullptr ? active->GetInstanceID() : 0;
        }
        ~ActiveTargetScope()
        {
            // Restores only after Drew(), so a list that bound no target leaves the active one as
            // it was.
            if (m_Drew)
                RenderTexture::SetActive(ResolveRenderTexture(m_Active), 0, -1);
        }
        ActiveTargetScope(const ActiveTargetScope&) = delete;
        ActiveTargetScope& operator=(const ActiveTargetScope&) = delete;
        void Drew() { m_Drew = true; }

    private:
        int32_t m_Active;
        bool m_Drew = false;
    };

    // A pass number is a face for a cube and a slice for a 3-D texture. Pass 3 gives face 3, slice
    // 0 on a cube; face -1, slice 3 on a 3-D texture; any other dimension gives face -1, slice 0.
    int FaceOf(const RenderTextureDesc& desc, int pass) { return desc.dimension == kRTDimensionCube ? pass : -1; }
    int SliceOf(const RenderTextureDesc& desc, int pass) { return desc.dimension == kRTDimension3D ? pass : 0; }

    // "CustomRenderTextureParameters" and "_CustomRenderTextureInfo" of pass p.
    void SetPassParameters(ShaderPropertySheet& sheet, int32_t parametersID, int32_t infoID, const CustomRenderTexture& texture, int pass)
    {
        const RenderTextureDesc& desc = texture.GetDesc();
        const float depth = float(desc.volumeDepth);
        const bool is3D = desc.dimension == kRTDimension3D;
        // x tells pixel zones (1) from normalised ones (0), y is the pass as a fraction of the
        // depth and z flags 3-D. Slice 12 of 32 gives y = 0.375; the test on depth avoids a
        // division by zero.
        sheet.SetVector(parametersID,
                        Vector4f(texture.GetUpdateZoneSpace() == kCustomRenderTextureZoneSpacePixel ? 1.0f : 0.0f, depth > 0.0f ? float(pass) / depth : 0.0f,
                                 is3D ? 1.0f : 0.0f, 0.0f),
                        0);
        sheet.SetVector(infoID, Vector4f(float(desc.width), float(desc.height), depth, float(pass)), 0);
    }

    ShaderTexturePropertyName TextureName(int32_t id)
    {
        ShaderTexturePropertyName name;
        name.name = id;
        return name;
    }

    // The slices a 3-D texture's zones cover, within the texture; false when none (or a zone
    // is not a finite box).
    bool ZoneSliceRange(const CustomRenderTexture& texture, int& first, int& end)
    {
        const int depth = texture.GetDesc().volumeDepth;
        const dynamic_array<CustomRenderTextureUpdateZone>& zones = texture.GetUpdateZones();
        if (zones.empty())
        {
            // Without zones the whole depth is covered, and the return is still false for a depth
            // of 0.
            first = 0;
            end = depth;
            return first < end;
        }
        // Normalised zones are scaled by the depth to get slices; pixel zones are in slices
        // already.
        const float scale = texture.GetUpdateZoneSpace() == kCustomRenderTextureZoneSpacePixel ? 1.0f : float(depth);
        double low = INFINITY, high = -INFINITY;
        for (const CustomRenderTextureUpdateZone& zone : zones)
        {
            // In doubles, so finite floats cannot overflow here. Centre 0.5 and size 0.25 in a
            // depth of 32 give 12 to 20, which is eight slices.
            const double start = (double(zone.center.z) - double(zone.size.z) / 2.0) * scale;
            const double stop = (double(zone.center.z) - double(zone.size.z) / 2.0 + double(zone.size.z)) * scale;
            // One such zone rejects the whole range. The test has to precede the conversion to int
            // below, which is undefined for a NaN.
            if (!std::isfinite(start) || !std::isfinite(stop))
                return false;
            // The result is one range around all the zones, so the slices between two separate
            // zones are included: zones over 0 to 2 and 10 to 12 give 0 to 12.
            low = std::min(low, start);
            high = std::max(high, stop);
        }
        // Truncated as the slice indices are, then kept inside the texture.
        first = int(std::clamp(std::trunc(low), 0.0, double(depth)));
        // The end is exclusive: 2.5 to 4.5 covers slices 2 and 3. Clamping comes before the cast
        // so that a huge value fits an int; a zone wholly past the end gets both limits at depth,
        // which is an empty range.
        end = int(std::clamp(std::trunc(high), 0.0, double(depth)));
        return first < end;
    }
}

namespace CRTMD = CustomRenderTextureManagerDrawDetail;

// Draws one quad over the whole active target with the given pass. The caller must have bound the
// target; the three device matrices are put back whether or not the pass applied. False means
// nothing was drawn.
bool CustomRenderTextureManager::DrawMaterialQuad(int32_t materialID, int pass, const ShaderPropertySheet& properties)
{
    Material* material = CRTMD::ResolveMaterial(materialID);
    if (material == nullptr || !IsGfxDeviceValid())
        return false;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f world = device.GetWorldMatrix(), view = device.GetViewMatrix(), projection = device.GetProjectionMatrix();
    Matrix4x4f ortho;
    // The box runs from 0 to 1 on both axes, the same as the quad's rectangle below, so the quad
    // fills the target exactly.
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f::identity);
    bool drew = false;
    if (material->SetPassWithShader(pass, GetDefaultPassContext(), 0) >= 0)
    {
        device.SetShaderProperties(properties);
        // A flipped projection turns the box upside down; the coordinates turn with it.
        if (FillScreenQuad(device, device.GetBuiltinState().invertProjection, Rectf(0.0f, 0.0f, 1.0f, 1.0f)))
        {
            DrawScreenQuad(device);
            drew = true;
        }
    }
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    return drew;
}

// ---------------------------------------------------------------- initialisation
bool CustomRenderTextureManager::DrawInitialization(int32_t id, int pass)
{
    // Picks one of three sources: the material when the source is 1 and one is set, otherwise the
    // texture, otherwise the plain colour. Source 1 without a material therefore falls through to
    // the texture or the colour.
    CustomRenderTexture* texture = ResolveCustomRenderTexture(id);
    if (texture == nullptr)
        return false;
    ShaderPropertySheet properties(kMemTempAlloc);
    Material* init = texture->GetInitializationMaterial();
    if (texture->GetInitializationSource() == 1 && init != nullptr)
    {
        CRTMD::SetPassParameters(properties, m_ParametersID, m_InfoID, *texture, pass);
        return DrawMaterialQuad(init->GetInstanceID(), 0, properties);
    }
    Texture* source = texture->GetInitializationTexture();
    if (source == nullptr)
    {
        // Clears whatever target is active, so InitializeTexture has to bind the right face or
        // slice before each call.
        ClearActiveRenderTarget(1, texture->GetInitializationColor(), 1.0f, 0, nullptr);
        return true;
    }
    properties.SetVector(m_ColorID, Vector4f(texture->GetInitializationColor().r, texture->GetInitializationColor().g, texture->GetInitializationColor().b,
                                             texture->GetInitializationColor().a), kShaderPropFlagColor);
    properties.SetTextureWithDimension(CRTMD::TextureName(m_MainTexID), source);
    // While m_BlitMaterial is 0 the lookup gives null and nothing is drawn.
    return DrawMaterialQuad(m_BlitMaterial, 0, properties);
}

bool CustomRenderTextureManager::InitializeTexture(int32_t id)
{
    // A texture whose surfaces could not be made is not drawn (its target would be the screen).
    CustomRenderTexture* texture = ResolveCustomRenderTexture(id);
    if (texture == nullptr || !texture->IsCreated())
        return false;
    const RenderTextureDesc& desc = texture->GetDesc();
    const int passes = desc.dimension == kRTDimensionCube ? 6 : desc.dimension == kRTDimension3D ? desc.volumeDepth : 1;
    if (passes <= 0)
        return false;
    // The second buffer first when there is one, then the texture itself.
    const int32_t first = texture->GetRenderTarget()->GetInstanceID();
    // Without a second buffer GetRenderTarget() is the texture itself; the second entry is then 0
    // and skipped, so the texture is not initialised twice.
    const int32_t targets[2] = { first, first != id ? id : 0 };
    bool drew = false;
    for (int32_t targetID : targets)
    {
        if (targetID == 0)
            continue;
        for (int pass = 0; pass < passes; ++pass)
        {
            // Both are looked up again for each pass because the previous draw may have destroyed
            // either. Returning drew, not false, still lets the caller restore the active target.
            RenderTexture* target = CRTMD::ResolveRenderTexture(targetID);
            texture = ResolveCustomRenderTexture(id);
            if (target == nullptr || texture == nullptr)
                return drew;
            const RenderTextureDesc& current = texture->GetDesc();
            RenderTexture::SetActive(target, 0, CRTMD::FaceOf(current, pass), CRTMD::SliceOf(current, pass));
            // Set once the target has changed, whatever DrawInitialization returns, since it tells
            // InitializeList that the former target must come back.
            drew = true;
            DrawInitialization(id, pass);
        }
    }
    return drew;
}

void CustomRenderTextureManager::InitializeList(const dynamic_array<int32_t>& list)
{
    CRTMD::ActiveTargetScope active;
    for (int32_t id : list)
        if (InitializeTexture(id))
            active.Drew();
}

// ---------------------------------------------------------------- updates
bool CustomRenderTextureManager::DrawUpdate(int32_t id, int pass)
{
    // Draws the zone batches of one face or slice into the target UpdateTexture has bound. A
    // texture without a material gets no draw.
    CustomRenderTexture* texture = ResolveCustomRenderTexture(id);
    Material* material = texture != nullptr ? texture->GetMaterial() : nullptr;
    if (material == nullptr || !IsGfxDeviceValid())
        return false;
    const int32_t materialID = material->GetInstanceID();
    GfxDevice& device = GetGfxDevice();
    const RenderTextureDesc& desc = texture->GetDesc();
    device.SetViewport(RectInt{0, 0, desc.width, desc.height});

    ShaderPropertySheet properties(kMemTempAlloc);
    CRTMD::SetPassParameters(properties, m_ParametersID, m_InfoID, *texture, pass);
    const bool doubleBuffered = texture->IsDoubleBuffered() && texture->GetDoubleBuffer() != nullptr;
    const int32_t selfIDs[3] = { m_SelfTexture2DID, m_SelfTexture3DID, m_SelfTextureCubeID };
    const int32_t selfDimensions[3] = { kRTDimension2D, kRTDimension3D, kRTDimensionCube };
    // All three names are set for each draw, and only the one matching the texture's dimension can
    // get the texture. Without a second buffer all are null, as the texture is then the target
    // being drawn into.
    for (int i = 0; i < 3; ++i)
        properties.SetTextureWithDimension(CRTMD::TextureName(selfIDs[i]), doubleBuffered && desc.dimension == selfDimensions[i] ? texture : nullptr);
    if (m_DepthState != nullptr)
        device.SetDepthState(m_DepthState);

    // Copies: a pass may run code that changes or destroys the texture.
    const dynamic_array<CustomRenderTexturePassBatch> batches(texture->GetPassBatches());
    const dynamic_array<Vector4f> centers(texture->GetZoneCenters());
    const dynamic_array<Vector4f> sizes(texture->GetZoneSizesAndRotations());
    const dynamic_array<uint32_t> primitives(texture->GetZonePrimitiveIDs());
    const int32_t shaderPass = texture->GetShaderPass();
    bool drew = false;
    // Start of the current batch within the flat zone arrays: batches of 3 and 2 zones read
    // entries 0 to 2, then 3 and 4.
    size_t first = 0;
    for (size_t b = 0; b < batches.size(); ++b)
    {
        const CustomRenderTexturePassBatch& batch = batches[b];
        // The negative case is cut to 0 before the cast to size_t, where it would become huge; the
        // upper limit keeps the fixed arrays below from overflowing.
        const size_t count = std::min<size_t>(size_t(std::max(batch.zoneCount, 0)), CRTMD::kZoneArraySize);
        if (first + count > centers.size() || first + count > sizes.size() || first + count > primitives.size())
            break;
        texture = ResolveCustomRenderTexture(id);
        material = CRTMD::ResolveMaterial(materialID);
        if (texture == nullptr || material == nullptr)
            return drew;
        // The copy makes what earlier batches drew readable by this one. The first batch of a pass
        // makes none here; UpdateTexture copies once before the first face or slice.
        if (b > 0 && batch.needSwap)
            texture->CopyFromDoubleBuffer();
        // Cleared for each batch, so the entries past count hold zeros and not the zones of the
        // batch before.
        Vector4f centerArray[CRTMD::kZoneArraySize] = {};
        Vector4f sizeArray[CRTMD::kZoneArraySize] = {};
        float primitiveArray[CRTMD::kZoneArraySize] = {};
        for (size_t z = 0; z < count; ++z)
        {
            centerArray[z] = centers[first + z];
            sizeArray[z] = sizes[first + z];
            primitiveArray[z] = float(primitives[first + z]);
        }
        properties.SetArray(m_CentersID, kShaderPropVector, centerArray, CRTMD::kZoneArraySize);
        properties.SetArray(m_SizesAndRotationsID, kShaderPropVector, sizeArray, CRTMD::kZoneArraySize);
        properties.SetArray(m_PrimitiveIDsID, kShaderPropFloat, primitiveArray, CRTMD::kZoneArraySize);
        // A batch pass of -1 stands for the texture's own shader pass.
        const int passIndex = batch.pass == -1 ? shaderPass : batch.pass;
        Shader* shader = material->GetShader();
        const int subShader = shader != nullptr ? std::max(shader->GetActiveSubShaderIndex(), 0) : 0;
        if (material->SetPassWithShader(passIndex, GetDefaultPassContext(), subShader) >= 0)
        {
            GfxDevice& current = GetGfxDevice();
            current.SetShaderProperties(properties);
            // Two triangles per zone and no vertex buffer: three zones make 18 vertices.
            current.DrawNullGeometry(kPrimitiveTriangles, int(6 * count), 1);
            drew = true;
        }
        // Advances even when the pass did not apply, otherwise the next batch would read this
        // batch's zones.
        first += count;
    }
    return drew;
}

bool CustomRenderTextureManager::UpdateTexture(int32_t id)
{
    CustomRenderTexture* texture = ResolveCustomRenderTexture(id);
    if (texture == nullptr || !texture->IsCreated())
        return false;
    // Leaves before the timer is touched, so time keeps adding up. With a period of 0.25 and
    // frames of 0.1 s, 0.1 and 0.2 are skipped and 0.3 draws.
    if (texture->GetUpdateMode() == 1 && texture->GetUpdatePeriod() > texture->GetTimeSinceUpdate())
        return false;
    texture->ResetTimeSinceUpdate();
    // Brings the previous result from the second buffer into the texture before drawing, so that
    // the passes read it.
    texture->CopyFromDoubleBuffer();

    const RenderTextureDesc& desc = texture->GetDesc();
    int passes[6];
    int passCount = 0;
    int first = 0, end = 1;
    if (desc.dimension == kRTDimensionCube)
    {
        for (int face = 0; face < 6; ++face)
            if ((texture->GetCubemapFaceMask() & (1u << face)) != 0)
                passes[passCount++] = face;
        // Empties the default range of one pass. With a mask of 0, total is then 0; otherwise face
        // 0 would be drawn.
        first = end = 0;
    }
    else if (desc.dimension == kRTDimension3D && !CRTMD::ZoneSliceRange(*texture, first, end))
        return false;

    bool drew = false;
    const int total = passCount != 0 ? passCount : end - first;
    for (int i = 0; i < total; ++i)
    {
        // A cube takes its faces from the list, so mask 0b000101 gives 0 then 2; a 3-D texture
        // counts up from its first slice; the rest have the single pass 0.
        const int pass = passCount != 0 ? passes[i] : first + i;
        texture = ResolveCustomRenderTexture(id);
        if (texture == nullptr)
            return drew;
        const RenderTextureDesc& current = texture->GetDesc();
        RenderTexture::SetActive(texture->GetRenderTarget(), 0, CRTMD::FaceOf(current, pass), CRTMD::SliceOf(current, pass));
        drew = true;
        DrawUpdate(id, pass);
    }
    // Counted once per update, not per face or slice, and looked up again because the last draw
    // may have destroyed the texture.
    if (CustomRenderTexture* updated = ResolveCustomRenderTexture(id))
        updated->IncrementUpdateCount();
    return drew;
}

void CustomRenderTextureManager::UpdateList(const dynamic_array<PendingUpdate>& list)
{
    CRTMD::ActiveTargetScope active;
    // A count of 3 runs three complete updates in a row. If the texture is destroyed during one,
    // the remaining calls find no texture and return false.
    for (const PendingUpdate& entry : list)
        for (int32_t i = 0; i < entry.count; ++i)
            if (UpdateTexture(entry.texture))
                active.Drew();
}
