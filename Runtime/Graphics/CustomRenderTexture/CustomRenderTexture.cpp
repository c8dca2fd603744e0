// CustomRenderTexture: the per-frame step, the second buffer, the material snapshot with the
// dependency graph, the requests and the stored form. The zones are in
// CustomRenderTextureZones.cpp.
#include "Runtime/Graphics/CustomRenderTexture/CustomRenderTexture.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/CustomRenderTexture/CustomRenderTextureManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Utilities/Word.h"

#include <climits>
#include <vector>

// Steps a material-drawn render texture once per frame and keeps the state its manager reads
// before drawing. Update adds the elapsed time, makes the surfaces, rebuilds dirty zones, syncs
// the second buffer and compares material hashes; a difference takes a new snapshot and requests
// one update. The snapshot also rebuilds the graph of custom render textures this one reads, held
// as mirrored sets of instance IDs on both ends, from which the manager derives its update order.
// Requests gather in a count and a flag until the Take methods hand them over and clear them.
TRELM_IMPLEMENT_OBJECT_CLASS(CustomRenderTexture)

const char* const kCustomRenderTextureCentersName = "CustomRenderTextureCenters";
const char* const kCustomRenderTextureSizesAndRotationsName = "CustomRenderTextureSizesAndRotations";
const char* const kCustomRenderTexturePrimitiveIDsName = "CustomRenderTexturePrimitiveIDs";

namespace
{
    // Only the exact class links: a class derived from it is not updated as one.
    CustomRenderTexture* AsCustomRenderTexture(Object* object)
    {
        // Null passes through, so callers can hand in the result of IDToPointer for an ID whose
        // object is gone.
        if (object == nullptr || object->GetType() != CustomRenderTexture::GetTypeStatic())
            return nullptr;
        return static_cast<CustomRenderTexture*>(object);
    }
}

CustomRenderTexture::CustomRenderTexture(MemLabelId label)
    : RenderTexture(label)
{
}

void CustomRenderTexture::RegisterClass(const char* module)
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<CustomRenderTexture>("CustomRenderTexture", "", module, kClassID));
}

void CustomRenderTexture::AwakeFromLoad(int mode)
{
    Super::AwakeFromLoad(mode);
    // Without a manager nothing is lost: its Create registers the textures that are already alive.
    if (CustomRenderTextureManager* manager = CustomRenderTextureManager::GetPtr())
        manager->Register(*this);
}

void CustomRenderTexture::CleanupOnUnregister()
{
    // Leaves the manager's lists first, so none of them still names this texture while its buffer
    // and links are taken down.
    if (CustomRenderTextureManager* manager = CustomRenderTextureManager::GetPtr())
        manager->Unregister(*this);
    ReleaseDoubleBuffer();
    // Takes this ID out of the m_Dependents of the textures it reads; the loop below does the
    // mirror half for the textures that read it.
    UnlinkDependencies();
    // Those reading this texture forget it; their next snapshot links what is there then.
    for (int32_t id : m_Dependents)
        if (CustomRenderTexture* dependent = AsCustomRenderTexture(Object::IDToPointer(id)))
            dependent->m_Dependencies.erase(GetInstanceID());
    m_Dependents.clear();
    Super::CleanupOnUnregister();
}

// ---------------------------------------------------------------- per-frame step
void CustomRenderTexture::Update(float deltaTime)
{
    // Nothing in this step resets the time: it grows until ResetTimeSinceUpdate is called.
    m_TimeSinceUpdate += deltaTime;
    RenderTexture::CreateIfNeeded(this);
    UpdateZonesIfDirty();
    // Needed at each step because SetDoubleBuffered only stores a flag: the buffer itself is made,
    // remade or dropped here.
    SyncDoubleBuffer();
    if (MaterialsChanged())
    {
        // Stores the new hashes, so the same change is not found again at the next step.
        SnapshotMaterials();
        RequestUpdate(1);
    }
}

// ---------------------------------------------------------------- double buffer
RenderTexture* CustomRenderTexture::GetDoubleBuffer() const
{
    if (m_SecondBufferID == 0)
        return nullptr;
    // An ID that no longer names a render texture gives null, and the next SyncDoubleBuffer then
    // makes a fresh buffer.
    Object* object = Object::IDToPointer(m_SecondBufferID);
    return object != nullptr && object->IsDerivedFrom(RenderTexture::GetTypeStatic()) ? static_cast<RenderTexture*>(object) : nullptr;
}

// The buffer is ours alone (hidden, never saved): forgetting it would leave it alive for the
// run, so it is destroyed with its surfaces.
void CustomRenderTexture::ReleaseDoubleBuffer()
{
    if (RenderTexture* buffer = GetDoubleBuffer())
    {
        if (buffer->IsCreated())
            buffer->Release();
        Object::DestroyObject(buffer);
    }
    // Cleared even when the object was already gone, so no stale ID stays behind.
    m_SecondBufferID = 0;
}

// Compares the same descriptor fields that CreateDoubleBuffer copies, and the two lists must stay
// in step. A field compared but not copied could have the buffer remade at each step; one copied
// but not compared could leave an outdated buffer in use.
bool CustomRenderTexture::DoubleBufferMatches() const
{
    const RenderTexture* buffer = GetDoubleBuffer();
    if (buffer == nullptr)
        return false;
    const RenderTextureDesc& a = GetDesc();
    const RenderTextureDesc& b = buffer->GetDesc();
    return a.width == b.width && a.height == b.height && a.volumeDepth == b.volumeDepth && a.colorFormat == b.colorFormat
        && a.dimension == b.dimension && a.Has(kRTFlagSRGB) == b.Has(kRTFlagSRGB) && a.Has(kRTFlagMipMap) == b.Has(kRTFlagMipMap)
        && a.Has(kRTFlagAutoGenerateMips) == b.Has(kRTFlagAutoGenerateMips) && a.depthFormat == b.depthFormat;
}

void CustomRenderTexture::SyncDoubleBuffer()
{
    if (!m_DoubleBuffered)
    {
        ReleaseDoubleBuffer();
        return;
    }
    if (DoubleBufferMatches())
        return;
    // A mismatch replaces the buffer instead of resizing it: when this texture goes from 256 to
    // 512 wide, the 256 wide buffer is destroyed and a new object with a new ID takes its place. A
    // pointer from GetDoubleBuffer must therefore not be held across a step.
    ReleaseDoubleBuffer();
    CreateDoubleBuffer();
}

void CustomRenderTexture::CreateDoubleBuffer()
{
    // An existing buffer is kept here even if its descriptor differs, which is why
    // SyncDoubleBuffer releases the old one before calling.
    if (!m_DoubleBuffered || GetDoubleBuffer() != nullptr)
        return;
    RenderTexture* buffer = CreateObjectFromCode<RenderTexture>();
    buffer->SetHideFlags(kDoubleBufferHideFlags);
    buffer->SetName(Format("%s_2", GetName()).c_str());
    const RenderTextureDesc& desc = GetDesc();
    buffer->SetColorFormat(desc.colorFormat);
    buffer->SetWidth(desc.width);
    buffer->SetHeight(desc.height);
    buffer->SetVolumeDepth(desc.volumeDepth);
    buffer->SetSRGBReadWrite(desc.Has(kRTFlagSRGB));
    buffer->SetMipMap(desc.Has(kRTFlagMipMap));
    buffer->SetAutoGenerateMips(desc.Has(kRTFlagAutoGenerateMips));
    buffer->SetDepthFormat(desc.depthFormat);
    buffer->SetDimension(desc.dimension);
    // Recorded before Create, so the buffer can already be found and released through its ID
    // whatever Create does.
    m_SecondBufferID = buffer->GetInstanceID();
    buffer->Create();
}

RenderTexture* CustomRenderTexture::GetRenderTarget()
{
    // With the flag set but the buffer gone, drawing goes straight into this texture.
    RenderTexture* buffer = m_DoubleBuffered ? GetDoubleBuffer() : nullptr;
    return buffer != nullptr ? buffer : this;
}

bool CustomRenderTexture::CopyFromDoubleBuffer()
{
    RenderTexture* buffer = m_DoubleBuffered ? GetDoubleBuffer() : nullptr;
    if (buffer == nullptr || !IsGfxDeviceValid())
        return false;
    // Relies on both textures having the same size and format, which SyncDoubleBuffer restores at
    // each step.
    GetGfxDevice().CopyTexture(buffer->GetTextureID(), GetTextureID());
    return true;
}

// ---------------------------------------------------------------- materials
Material* CustomRenderTexture::GetMaterial() const { return m_Material; }
Material* CustomRenderTexture::GetInitializationMaterial() const { return m_InitMaterial; }

void CustomRenderTexture::SetMaterial(Material* material)
{
    // The stored hash is left alone, so the manager's refresh still sees the difference through
    // MaterialsChanged and queues an update.
    m_Material = material;
    if (CustomRenderTextureManager* manager = CustomRenderTextureManager::GetPtr())
        manager->MarkDirty(*this);
}

void CustomRenderTexture::SetInitializationMaterial(Material* material)
{
    m_InitMaterial = material;
    if (CustomRenderTextureManager* manager = CustomRenderTextureManager::GetPtr())
        manager->MarkDirty(*this);
}

// Compares with the hashes of the last SnapshotMaterials. A material cleared to null does not
// count as a change, and the initialization material counts only while m_InitSource is 1.
bool CustomRenderTexture::MaterialsChanged() const
{
    if (const Material* material = m_Material; material != nullptr && material->ComputeContentHash() != m_MaterialHash)
        return true;
    if (m_InitSource != 1)
        return false;
    const Material* init = m_InitMaterial;
    return init != nullptr && init->ComputeContentHash() != m_InitMaterialHash;
}

bool CustomRenderTexture::HasInitializationMaterial() const
{
    return m_InitSource == 1 && static_cast<Material*>(m_InitMaterial) != nullptr;
}

void CustomRenderTexture::UnlinkDependencies()
{
    // Each link is held on both ends, so the far end goes before the own set is cleared and the
    // IDs are lost.
    for (int32_t id : m_Dependencies)
        if (CustomRenderTexture* dependency = AsCustomRenderTexture(Object::IDToPointer(id)))
            dependency->m_Dependents.erase(GetInstanceID());
    m_Dependencies.clear();
}

void CustomRenderTexture::Link(int32_t instanceID)
{
    CustomRenderTexture* other = AsCustomRenderTexture(Object::IDToPointer(instanceID));
    // IDs that name no custom render texture are ignored, and so is a texture reading itself. The
    // sets absorb duplicates: a texture bound to two material slots is linked once.
    if (other == nullptr || other == this)
        return;
    m_Dependencies.insert(instanceID);
    other->m_Dependents.insert(GetInstanceID());
}

void CustomRenderTexture::LinkTexturesOfMaterial(Material* material)
{
    if (material == nullptr)
        return;
    // The loop below reads the property sheet, which may not have been built yet.
    if (!material->IsSharedMaterialDataReady())
        material->BuildProperties();
    const SharedMaterialData* data = material->GetSharedMaterialData();
    if (data == nullptr)
        return;
    const ShaderPropertySheet& sheet = data->m_Properties;
    const int32_t start = sheet.GetKindStart(kShaderPropTexture);
    const int32_t count = sheet.GetKindCount(kShaderPropTexture);
    // Texture properties sit side by side in the sheet: with start 5 and count 3 the loop visits
    // entries 5, 6 and 7.
    for (int32_t entry = start; entry < start + count; ++entry)
    {
        const ShaderTextureValue* value = sheet.GetTextureValue(int32_t(ShaderPropertySheet::GetOffset(sheet.GetDesc(entry))));
        if (value->textureID == 0)
            continue;
        // The sheet holds texture IDs while the graph holds instance IDs, so each one is
        // translated through its texture.
        if (Texture* texture = Texture::FindTextureByID(value->textureID))
            Link(texture->GetInstanceID());
    }
}

void CustomRenderTexture::SnapshotMaterials()
{
    Material* material = m_Material;
    Material* init = m_InitSource == 1 ? static_cast<Material*>(m_InitMaterial) : nullptr;
    // The hashes are taken before linking, so a content change made while a sheet is being built
    // still shows up as a difference at the next check.
    m_MaterialHash = material != nullptr ? material->ComputeContentHash() : 0;
    m_InitMaterialHash = init != nullptr ? init->ComputeContentHash() : 0;

    // The links are rebuilt from nothing, which drops textures the materials no longer read.
    UnlinkDependencies();
    Link(m_InitTexture.GetInstanceID());
    LinkTexturesOfMaterial(material);
    // Building the first material's sheet may have run code that destroyed the second.
    LinkTexturesOfMaterial(m_InitSource == 1 ? static_cast<Material*>(m_InitMaterial) : nullptr);
}

std::set<int32_t> CustomRenderTexture::GetAllDependencies() const
{
    // The result doubles as the visited set, so cycles end the walk. If this texture reads A, A
    // reads B and B reads this one, the answer is A and B: the own ID is left out.
    std::set<int32_t> result;
    std::vector<const CustomRenderTexture*> stack{this};
    while (!stack.empty())
    {
        const CustomRenderTexture* texture = stack.back();
        stack.pop_back();
        for (int32_t id : texture->m_Dependencies)
        {
            if (id == GetInstanceID() || !result.insert(id).second)
                continue;
            if (const CustomRenderTexture* next = AsCustomRenderTexture(Object::IDToPointer(id)))
                stack.push_back(next);
        }
    }
    return result;
}

// ---------------------------------------------------------------- requests
void CustomRenderTexture::SetUpdateMode(int32_t mode)
{
    // Stored before the call, because the manager reads the mode back to place the texture in its
    // lists.
    m_UpdateMode = mode;
    if (CustomRenderTextureManager* manager = CustomRenderTextureManager::GetPtr())
        manager->ModesChanged(*this);
}

void CustomRenderTexture::SetInitializationMode(int32_t mode)
{
    m_InitMode = mode;
    if (CustomRenderTextureManager* manager = CustomRenderTextureManager::GetPtr())
        manager->ModesChanged(*this);
}

void CustomRenderTexture::RequestUpdate(int32_t count)
{
    // Dropping counts of zero and below keeps m_PendingUpdates from going negative, so the
    // subtraction below cannot overflow. With 5 pending, a count of INT32_MAX is above INT32_MAX -
    // 5 and the result is INT32_MAX.
    if (m_UpdateMode == 1 || count <= 0)
        return;
    // Scripts pass any count: the queue saturates instead of wrapping.
    m_PendingUpdates = count > INT32_MAX - m_PendingUpdates ? INT32_MAX : m_PendingUpdates + count;
}

void CustomRenderTexture::RequestInitialization()
{
    // A flag is enough: several requests before the next take become one initialization.
    if (m_InitMode != 1)
        m_InitializationPending = true;
}

int32_t CustomRenderTexture::TakePendingUpdates()
{
    const int32_t count = m_PendingUpdates;
    // Cleared as it is read, so each request moves into the manager's queue once.
    m_PendingUpdates = 0;
    return count;
}

bool CustomRenderTexture::TakePendingInitialization()
{
    const bool pending = m_InitializationPending;
    m_InitializationPending = false;
    return pending;
}

// ---------------------------------------------------------------- stored form
template<class TransferFunction>
void CustomRenderTextureUpdateZone::Transfer(TransferFunction& transfer)
{
    // The stored names differ from the member names here; a member can be renamed, but these
    // strings belong to the stored form.
    transfer.Transfer(center, "updateZoneCenter");
    transfer.Transfer(size, "updateZoneSize");
    transfer.Transfer(rotation, "rotation");
    transfer.Transfer(passIndex, "passIndex");
    transfer.Transfer(needSwap, "needSwap");
    transfer.Align();
}

template<class TransferFunction>
void CustomRenderTexture::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(1);
    Super::Transfer(transfer);
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_InitSource, "m_InitSource");
    transfer.Transfer(m_InitMaterial, "m_InitMaterial");
    transfer.Transfer(m_InitTexture, "m_InitTexture");
    transfer.Transfer(m_InitColor, "m_InitColor");
    transfer.Transfer(m_InitMode, "m_InitializationMode");
    transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    transfer.Transfer(m_UpdatePeriod, "m_UpdatePeriod");
    transfer.Transfer(m_ShaderPass, "m_ShaderPass");
    transfer.Transfer(m_UpdateZoneSpace, "m_UpdateZoneSpace");
    transfer.Transfer(m_UpdateZones, "m_UpdateZones");
    transfer.Transfer(m_WrapUpdateZones, "m_WrapUpdateZones");
    transfer.Transfer(m_DoubleBuffered, "m_DoubleBuffered");
    // Closes the run of bools before the 32-bit mask that follows.
    transfer.Align();
    transfer.Transfer(m_CubemapFaceMask, "m_CubemapFaceMask");
    if constexpr (TransferFunction::kIsReading)
    {
        // The shader arrays are not stored, so the next UpdateZonesIfDirty has to rebuild them
        // from the zones just read.
        m_ZonesDirty = true;
        // A stored bool may hold any byte.
        m_WrapUpdateZones = m_WrapUpdateZones != 0;
        m_DoubleBuffered = m_DoubleBuffered != 0;
    }
}
TRELM_IMPLEMENT_SERIALIZE(CustomRenderTexture)
