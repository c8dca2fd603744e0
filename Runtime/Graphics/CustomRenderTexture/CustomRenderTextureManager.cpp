// CustomRenderTextureManager: registration, requests, the per-frame update and the update order.
// The drawing of initialisations and updates is in CustomRenderTextureManagerDraw.cpp.
#include "Runtime/Graphics/CustomRenderTexture/CustomRenderTextureManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/Graphics/CustomRenderTexture/CustomRenderTexture.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

#include <algorithm>
#include <climits>
#include <set>
#include <vector>

namespace CustomRenderTextureManagerDetail
{
    // Null before Create and after Destroy, so textures fetch it through GetPtr and test it at
    // each use.
    CustomRenderTextureManager* s_Instance = nullptr;
    const ProfilerMarker s_UpdateMarker(0, "CustomRenderTextures.Update");
    constexpr uint32_t kBlitMaterialHideFlags = 61;

    bool Contains(const dynamic_array<int32_t>& list, int32_t id)
    {
        return std::find(list.begin(), list.end(), id) != list.end();
    }

    void Erase(dynamic_array<int32_t>& list, int32_t id)
    {
        // The remaining IDs keep their order, so a list sorted by dependencies stays sorted after
        // an erase. An ID that is not in the list changes nothing.
        list.erase(std::remove(list.begin(), list.end(), id), list.end());
    }

    void ReinitializeAllCallback()
    {
        if (s_Instance != nullptr)
            s_Instance->ReinitializeAll();
    }
}

namespace CRTM = CustomRenderTextureManagerDetail;

CustomRenderTexture* ResolveCustomRenderTexture(int32_t id)
{
    // The manager's lists hold IDs and not pointers, so a destroyed texture turns up here as null.
    // Derived classes are accepted, unlike in the exact-type lookup behind the dependency graph.
    Object* object = id != 0 ? Object::IDToPointer(id) : nullptr;
    return object != nullptr && object->IsDerivedFrom(CustomRenderTexture::GetTypeStatic()) ? static_cast<CustomRenderTexture*>(object) : nullptr;
}

// ---------------------------------------------------------------- life
void CustomRenderTextureManager::Create()
{
    if (CRTM::s_Instance != nullptr)
        return;
    CRTM::s_Instance = TRELM_NEW(CustomRenderTextureManager, kMemManager)();
    GlobalCallbacks::Get().GfxResourcesReset().Register(&CRTM::ReinitializeAllCallback);
    // Textures that awoke before the manager existed could not register themselves, so they are
    // collected here.
    dynamic_array<Object*> alive(kMemTempAlloc);
    Object::FindObjectsOfType(CustomRenderTexture::GetTypeStatic(), alive, true);
    for (Object* object : alive)
        CRTM::s_Instance->Register(*static_cast<CustomRenderTexture*>(object));
}

void CustomRenderTextureManager::Destroy()
{
    if (CRTM::s_Instance == nullptr)
        return;
    // The callback is removed first, so no device reset can reach an instance that is being
    // deleted.
    GlobalCallbacks::Get().GfxResourcesReset().Unregister(&CRTM::ReinitializeAllCallback);
    TRELM_DELETE(CRTM::s_Instance, kMemManager);
    CRTM::s_Instance = nullptr;
}

CustomRenderTextureManager* CustomRenderTextureManager::GetPtr()
{
    return CRTM::s_Instance;
}

CustomRenderTextureManager::CustomRenderTextureManager()
    : m_Registered(kMemManager)
    , m_PendingInitialize(kMemManager)
    , m_RealtimeInitialize(kMemManager)
    , m_RealtimeUpdate(kMemManager)
    , m_PendingUpdate(kMemManager)
    , m_Dirty{dynamic_array<int32_t>(kMemManager), dynamic_array<int32_t>(kMemManager)}
    , m_CentersID(GetPropertyId(kCustomRenderTextureCentersName))
    , m_SizesAndRotationsID(GetPropertyId(kCustomRenderTextureSizesAndRotationsName))
    , m_PrimitiveIDsID(GetPropertyId(kCustomRenderTexturePrimitiveIDsName))
    , m_ParametersID(GetPropertyId("CustomRenderTextureParameters"))
    , m_InfoID(GetPropertyId("_CustomRenderTextureInfo"))
    , m_SelfTexture2DID(GetPropertyId("_SelfTexture2D"))
    , m_SelfTexture3DID(GetPropertyId("_SelfTexture3D"))
    , m_SelfTextureCubeID(GetPropertyId("_SelfTextureCube"))
    , m_ColorID(GetPropertyId("_Color"))
    , m_MainTexID(GetPropertyId("_MainTex"))
{
}

CustomRenderTextureManager::~CustomRenderTextureManager()
{
    ReleaseResources();
}

// Does its work at the first update that has a registered texture, and again after
// ReleaseResources has cleared the flag.
void CustomRenderTextureManager::EnsureResources()
{
    if (m_Initialized)
        return;
    // Set before the work, so there is one attempt per release: a shader that was not found is not
    // searched for again each frame.
    m_Initialized = true;
    if (IsGfxDeviceValid())
    {
        GfxDepthState depth;
        // The draws neither write depth nor fail the depth test, whatever the target's depth
        // holds.
        depth.depthWrite = false;
        depth.depthFunc = kCompareAlways;
        m_DepthState = GetGfxDevice().CreateDepthState(depth);
    }
    const ScriptMapper* mapper = GetScriptMapperPtr();
    if (Shader* shader = mapper != nullptr ? mapper->FindShader(core::string("Hidden/BlitCopy")) : nullptr)
        m_BlitMaterial = Material::CreateMaterial(*shader, CRTM::kBlitMaterialHideFlags)->GetInstanceID();
}

void CustomRenderTextureManager::ReleaseResources()
{
    // Looked up by ID, because the material may have been destroyed elsewhere in the meantime.
    if (Object* material = m_BlitMaterial != 0 ? Object::IDToPointer(m_BlitMaterial) : nullptr)
        Object::DestroyObject(material);
    m_BlitMaterial = 0;
    // Depth states belong to the device, which keeps them until it goes.
    m_DepthState = nullptr;
    // Lets EnsureResources build everything again, which ReinitializeAll depends on.
    m_Initialized = false;
}

// ---------------------------------------------------------------- registration
void CustomRenderTextureManager::Register(CustomRenderTexture& texture)
{
    const int32_t id = texture.GetInstanceID();
    // A texture can arrive both from its awakening and from the sweep in Create; the second call
    // does nothing.
    if (CRTM::Contains(m_Registered, id))
        return;
    // Comes before MarkDirty, which ignores textures that are not in this list.
    m_Registered.push_back(id);
    PlaceInRealtimeLists(texture);
    // A new texture starts from its initialisation, and its materials' first state queues
    // its first update.
    QueueInitialize(texture);
    MarkDirty(texture);
}

void CustomRenderTextureManager::Unregister(CustomRenderTexture& texture)
{
    // The ID leaves both dirty lists too, since either may be the one being filled. A list already
    // swapped out by RefreshDirtyLists can still hold it, so that loop resolves each ID again.
    const int32_t id = texture.GetInstanceID();
    CRTM::Erase(m_Registered, id);
    CRTM::Erase(m_PendingInitialize, id);
    CRTM::Erase(m_RealtimeInitialize, id);
    CRTM::Erase(m_RealtimeUpdate, id);
    CRTM::Erase(m_Dirty[0], id);
    CRTM::Erase(m_Dirty[1], id);
    m_PendingUpdate.erase(std::remove_if(m_PendingUpdate.begin(), m_PendingUpdate.end(), [id](const PendingUpdate& entry) { return entry.texture == id; }),
                          m_PendingUpdate.end());
}

void CustomRenderTextureManager::ModesChanged(CustomRenderTexture& texture)
{
    // A mode set before registration needs no action: Register places the texture by the modes it
    // has then.
    if (CRTM::Contains(m_Registered, texture.GetInstanceID()))
        PlaceInRealtimeLists(texture);
}

void CustomRenderTextureManager::PlaceInRealtimeLists(CustomRenderTexture& texture)
{
    const int32_t id = texture.GetInstanceID();
    const bool initialize = texture.GetInitializationMode() == 1;
    const bool update = texture.GetUpdateMode() == 1;
    // Acts only where the wanted state and the membership differ, so repeated calls neither
    // duplicate an entry nor move it.
    if (initialize != CRTM::Contains(m_RealtimeInitialize, id))
    {
        if (initialize)
            m_RealtimeInitialize.push_back(id);
        else
            CRTM::Erase(m_RealtimeInitialize, id);
    }
    if (update != CRTM::Contains(m_RealtimeUpdate, id))
    {
        if (update)
            m_RealtimeUpdate.push_back(id);
        else
            CRTM::Erase(m_RealtimeUpdate, id);
        // A new entry lands at the end, though textures ahead of it may read it, so the order has
        // to be worked out again before the next realtime pass.
        m_SortRealtime = true;
    }
}

void CustomRenderTextureManager::MarkDirty(CustomRenderTexture& texture)
{
    const int32_t id = texture.GetInstanceID();
    // Goes on the list now being filled, at most once per texture. During a refresh that is not
    // the list being walked.
    if (CRTM::Contains(m_Registered, id) && !CRTM::Contains(m_Dirty[m_DirtyIndex], id))
        m_Dirty[m_DirtyIndex].push_back(id);
}

// ---------------------------------------------------------------- requests
void CustomRenderTextureManager::QueueUpdate(CustomRenderTexture& texture, int32_t count)
{
    // Realtime textures are drawn from their own list, so a queued entry would draw them twice.
    if (texture.GetUpdateMode() == 1 || count <= 0)
        return;
    // One entry per texture with its count: a script may ask for any number of updates, which
    // must not become as many list entries.
    const int32_t id = texture.GetInstanceID();
    for (PendingUpdate& entry : m_PendingUpdate)
    {
        if (entry.texture == id)
        {
            // The sum saturates: an entry of 3 asked for 2 more becomes 5, and one near the limit
            // stops at INT32_MAX.
            entry.count = count > INT32_MAX - entry.count ? INT32_MAX : entry.count + count;
            return;
        }
    }
    m_PendingUpdate.push_back(PendingUpdate{id, count});
}

void CustomRenderTextureManager::QueueInitialize(CustomRenderTexture& texture)
{
    const int32_t id = texture.GetInstanceID();
    // Initializations carry no count: asking twice before the next frame runs one.
    if (texture.GetInitializationMode() == 1 || CRTM::Contains(m_PendingInitialize, id))
        return;
    m_PendingInitialize.push_back(id);
}

void CustomRenderTextureManager::ReinitializeAll()
{
    // The blit material and depth state are remade before the textures are queued to be drawn
    // again.
    ReleaseResources();
    EnsureResources();
    for (int32_t id : dynamic_array<int32_t>(m_Registered))
    {
        CustomRenderTexture* texture = ResolveCustomRenderTexture(id);
        if (texture == nullptr)
            continue;
        texture->UpdateZonesIfDirty();
        QueueInitialize(*texture);
        // Both queue calls ignore a realtime mode, since the realtime lists bring those textures
        // up anyway.
        QueueUpdate(*texture, 1);
    }
}

// ---------------------------------------------------------------- per frame
void CustomRenderTextureManager::RefreshDirtyLists()
{
    // A refresh may mark others dirty (on the other list); those are refreshed in turn.
    while (!m_Dirty[m_DirtyIndex].empty())
    {
        dynamic_array<int32_t> dirty(kMemTempAlloc);
        // The swap empties the active list and the flip sends new marks to the other one, so the
        // loop walks a list nobody adds to. Starting at index 0, list 0 is drained while marks go
        // to list 1, which the next round drains.
        dirty.swap(m_Dirty[m_DirtyIndex]);
        m_DirtyIndex ^= 1;
        for (int32_t id : dirty)
        {
            CustomRenderTexture* texture = ResolveCustomRenderTexture(id);
            if (texture == nullptr)
                continue;
            // The change is taken here, so its update is queued here.
            const bool changed = texture->MaterialsChanged();
            // Overwrites the stored hashes, so the comparison has to come before it.
            texture->SnapshotMaterials();
            m_SortRealtime = true;
            if (changed)
                if (CustomRenderTexture* refreshed = ResolveCustomRenderTexture(id))
                    QueueUpdate(*refreshed, 1);
        }
    }
}

void CustomRenderTextureManager::StepRegisteredTextures(float deltaTime)
{
    // Walks a copy, because a texture's step may run code that registers or unregisters textures.
    for (int32_t id : dynamic_array<int32_t>(m_Registered))
    {
        CustomRenderTexture* texture = ResolveCustomRenderTexture(id);
        if (texture == nullptr)
            continue;
        texture->Update(deltaTime);
        // Creating its surfaces or building a material may have run code that destroyed it.
        texture = ResolveCustomRenderTexture(id);
        if (texture == nullptr)
            continue;
        // Collected right after the step, so a material change found in it is drawn in this same
        // frame.
        const int32_t updates = texture->TakePendingUpdates();
        if (updates > 0)
        {
            QueueUpdate(*texture, updates);
            // A changed material may read other textures now.
            m_SortRealtime = true;
        }
        if (texture->TakePendingInitialization())
            QueueInitialize(*texture);
    }
}

void CustomRenderTextureManager::Update(bool force)
{
    const TimeSource& time = GetTimeSource();
    const int32_t frame = time.GetFrameCount();
    // Further calls within one frame do nothing unless forced.
    if (!force && frame == m_LastUpdateFrame)
        return;
    m_LastUpdateFrame = frame;
    // Nothing registered: nothing made either (no blit material, no device state).
    if (m_Registered.empty())
        return;
    ProfilerMarkerScope scope(CRTM::s_UpdateMarker);
    EnsureResources();
    // The order of the phases matters. Dirty materials are snapshotted first, so the step does not
    // report the same change again; initializations run before updates, so a new texture's first
    // update draws over its initialized contents; realtime updates come last and can read the
    // results of the queued ones.
    RefreshDirtyLists();
    StepRegisteredTextures(time.GetDeltaTime());

    // Requests made while drawing wait for the next frame.
    dynamic_array<int32_t> initialize(kMemTempAlloc);
    initialize.swap(m_PendingInitialize);
    InitializeList(initialize);
    // A copy, so a mode change during drawing cannot disturb the walk.
    InitializeList(dynamic_array<int32_t>(m_RealtimeInitialize));

    dynamic_array<PendingUpdate> pending(kMemTempAlloc);
    pending.swap(m_PendingUpdate);
    dynamic_array<int32_t> order(kMemTempAlloc);
    for (const PendingUpdate& entry : pending)
        order.push_back(entry.texture);
    // Only IDs are sorted, and the counts are found again afterwards. The sort returns the IDs it
    // was given and QueueUpdate keeps one entry per texture, so each lookup has exactly one match.
    SortByDependencies(order);
    dynamic_array<PendingUpdate> sorted(kMemTempAlloc);
    for (int32_t id : order)
        sorted.push_back(*std::find_if(pending.begin(), pending.end(), [id](const PendingUpdate& entry) { return entry.texture == id; }));
    UpdateList(sorted);

    // The sorted order stays in m_RealtimeUpdate, so frames without new links or members skip the
    // sort.
    if (m_SortRealtime)
        SortByDependencies(m_RealtimeUpdate);
    m_SortRealtime = false;
    dynamic_array<PendingUpdate> realtime(kMemTempAlloc);
    // Built as a separate list of single updates, so m_RealtimeUpdate itself may change while they
    // are drawn.
    for (int32_t id : m_RealtimeUpdate)
        realtime.push_back(PendingUpdate{id, 1});
    UpdateList(realtime);
}

// ---------------------------------------------------------------- update order
void CustomRenderTextureManager::SortByDependencies(dynamic_array<int32_t>& textures)
{
    // Puts each texture after those it reads. With the list A, B, C, where A reads B and B reads
    // C, the first pass places C, the first round finds A still waiting and places B, the second
    // places A: C, B, A.
    const size_t count = textures.size();
    std::vector<std::set<int32_t>> dependencies(count);
    // Indirect dependencies are included so the order also holds through textures outside the
    // list: if A reads X and X reads B, B still goes before A when X is absent. An ID that no
    // longer resolves keeps an empty set and is placed at once.
    for (size_t i = 0; i < count; ++i)
        if (const CustomRenderTexture* texture = ResolveCustomRenderTexture(textures[i]))
            dependencies[i] = texture->GetAllDependencies();

    std::vector<bool> placed(count, false);
    // Only textures in this list can hold others back; a dependency outside it is never waited
    // for.
    std::set<int32_t> unplaced(textures.begin(), textures.end());
    dynamic_array<int32_t> result(kMemTempAlloc);
    result.reserve(count);
    auto place = [&](size_t i) {
        placed[i] = true;
        unplaced.erase(textures[i]);
        result.push_back(textures[i]);
    };
    for (size_t i = 0; i < count; ++i)
        if (dependencies[i].empty())
            place(i);
    // Each round places, in list order, every texture none of whose dependencies waits.
    bool progress = true;
    while (result.size() < count && progress)
    {
        // A round that places nothing ends the loop, which happens when what remains waits on a
        // cycle.
        progress = false;
        for (size_t i = 0; i < count; ++i)
        {
            if (placed[i])
                continue;
            // Placing takes effect at once, so a texture later in the same round may already count
            // on one placed earlier in it.
            const bool ready = std::none_of(dependencies[i].begin(), dependencies[i].end(), [&](int32_t id) { return id != textures[i] && unplaced.count(id) != 0; });
            if (ready)
            {
                place(i);
                progress = true;
            }
        }
    }
    // Textures reading each other: no order satisfies them, they keep the list's.
    for (size_t i = 0; i < count; ++i)
        if (!placed[i])
            place(i);
    // The result holds the same IDs in their new order, so callers can still match them to their
    // entries.
    textures.swap(result);
}
