/*
 * Draws a sprite either with the sprite's own geometry or, in the other draw modes, with a sliced
 * block that the renderer builds and owns. A change of sprite, size or mode ends in
 * UpdateRenderData, which prepares the geometry and refreshes the bounds; the geometry job itself
 * waits until GetRenderDataToDraw needs it. SetupProperties keeps the texture and mask values in a
 * property sheet shared through a pool. PrepareRenderNodeData gathers mesh, buffers and sheet with
 * a reference each, which ReleaseRenderNodeData gives back. Sliced blocks are listed globally
 * under a mutex, so that their buffers can be invalidated together.
 */
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/Graphics/Renderer/RendererAnimationBinding.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Common/SpriteRenderData.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectArena.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Containers/hash_set.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/2D/Masking/SpriteMaskStencil.h"
#include "Runtime/Graphics/Renderer/MeshRendererBounds.h"
#include "Runtime/Graphics/Renderer/RendererScene.h"
#include "Runtime/Graphics/Renderer/RendererUpdateManager.h"
#include "Runtime/2D/SpriteRenderer/SpriteTilingProperty.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Logging/LogRecord.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#define TRELM_LOG_SOURCE "./Runtime/Graphics/Mesh/SpriteRenderer"

// Side by side: the frame's node fill walks every visible one.
TRELM_IMPLEMENT_OBJECT_CLASS_IN_ARENA(SpriteRenderer)

namespace SpriteRendererDetail
{
    // Null until SetDefaultMaterialFunction is called; Reset then starts without a material.
    SpriteRenderer::DefaultMaterialFunction* s_DefaultMaterial = nullptr;
    // Every renderer's sliced block (a set: a scene of many renderers made them in quadratic
    // time through a list's search), under a lock: loading threads make renderers while the main
    // thread destroys others.
    typedef core::hash_set<SpriteRenderData*, core::pointer_hash> SlicedSet;
    SlicedSet* s_SlicedRenderData = nullptr;
    Mutex s_SlicedRenderDataMutex;
    // All null until CreateMaskStencilStates has run with a device, and again after
    // InvalidateAllRenderData.
    const DeviceStencilState* s_MaskStencilStates[kSpriteMaskInteractionCount] = {};

    // Under s_SlicedRenderDataMutex.
    SlicedSet& SlicedList()
    {
        // Made on first use. The caller's lock also covers this test, so two threads can't each
        // make a set and lose one.
        if (s_SlicedRenderData == nullptr)
            s_SlicedRenderData = TRELM_NEW(SlicedSet, kMemSprites)();
        return *s_SlicedRenderData;
    }

    FastPropertyName s_MainTex, s_MainTexTexelSize, s_MaskInteractionEnabled;

    // The renderers' sheets by content (keyed by their two hashes), a reference each: the sprites
    // of a scene mostly draw a few textures, so they hold a few sheets, and each frame's fill
    // finds a run of them alike by address instead of reading every renderer's sheet. A pooled
    // sheet is never written (a renderer copies it first); those only the pool holds go when the
    // pool has doubled.
    using SheetPool = std::unordered_multimap<uint64_t, ShaderPropertySheet*>;
    SheetPool* s_SheetPool = nullptr;
    // The pool's size after the last sweep, from which PooledSheetOf derives when to sweep next.
    size_t s_SheetPoolKept = 0;

    void SweepSheetPool(SheetPool& pool)
    {
        for (auto entry = pool.begin(); entry != pool.end();)
        {
            // One reference is the pool's own, so no renderer uses the sheet any more.
            if (entry->second->GetRefCount() == 1)
            {
                // The pool's reference has to go before the entry is erased, as the entry holds
                // the pointer. erase returns the following entry, which keeps the walk valid.
                SharedObject::Release(entry->second);
                entry = pool.erase(entry);
            }
            else
            {
                ++entry;
            }
        }
        // With 100 sheets kept the next sweep comes at 200; with 10 kept it comes at the minimum
        // of 64. Sweeps thus stay rare however many sheets are in real use.
        s_SheetPoolKept = pool.size();
    }

    // The pooled sheet of the content of sheet (hashed), which joins the pool when it has none.
    ShaderPropertySheet* PooledSheetOf(ShaderPropertySheet& sheet)
    {
        if (s_SheetPool == nullptr)
            s_SheetPool = TRELM_NEW(SheetPool, kMemShader)();
        SheetPool& pool = *s_SheetPool;
        // The layout hash fills the upper 32 bits and the value hash the lower. Both must be up to
        // date, so SetupProperties calls ComputeHash just before it comes here.
        const uint64_t key = uint64_t(sheet.GetLayoutHash()) << 32 | sheet.GetHash();
        // Sheets with different content may share both hashes, which is why the pool is a multimap
        // and each candidate is compared by content before it is returned.
        const auto [first, last] = pool.equal_range(key);
        for (auto entry = first; entry != last; ++entry)
            if (entry->second == &sheet || entry->second->HasSameContent(sheet))
                return entry->second;
        // Sweeping happens before the new sheet joins and after the search is over, since erasing
        // would invalidate the range found above.
        if (pool.size() >= std::max<size_t>(64, 2 * s_SheetPoolKept))
            SweepSheetPool(pool);
        // This reference belongs to the pool; the caller's own is untouched. SweepSheetPool or
        // CleanupClass releases it.
        sheet.AddRef();
        pool.emplace(key, &sheet);
        return &sheet;
    }

    void InternPropertyNames()
    {
        // The first name stands for all three, as they are set together.
        if (s_MainTex.IsValid())
            return;
        s_MainTex.Init("_MainTex");
        s_MainTexTexelSize.Init("_MainTex_TexelSize");
        s_MaskInteractionEnabled.Init("_MaskInteractionEnabled");
    }

    // The sprite's natural size in local units: a rectangle of 200 by 100 pixels at 100 pixels per
    // unit gives (2, 1).
    Vector2f WorldSize(const Sprite& sprite)
    {
        const float ppu = sprite.GetPixelsToUnits();
        return Vector2f(sprite.GetRect().width / ppu, sprite.GetRect().height / ppu);
    }

    // The sprite when it is in memory; never loads.
    Sprite* FindLoadedSprite(PPtr<Sprite> sprite)
    {
        // An id may belong to an object of another class, so the type is tested before the cast.
        // Id 0 is the empty reference and isn't looked up.
        Object* object = sprite.GetInstanceID() != 0 ? Object::IDToPointer(sprite.GetInstanceID()) : nullptr;
        return object != nullptr && object->IsDerivedFrom(Sprite::GetTypeStatic()) ? static_cast<Sprite*>(object) : nullptr;
    }

    bool HasDrawableGeometry(const SharedMeshData* mesh)
    {
        // Exactly one sub mesh is accepted, and both vertices and indices must be present. A null
        // mesh counts as nothing to draw.
        return mesh != nullptr && mesh->subMeshes.size() == 1 && mesh->GetVertexData().GetVertexCount() != 0 && !mesh->indexBuffer.empty();
    }

    // Kind 3's bounds update: the item's own transform always (no static batches), and sprites
    // are never drawn with inverted faces.
    void UpdateBoundsJob(RendererUpdateData& update, int, const TransformAccess* accesses, const uint64_t*, int count)
    {
        // May be null. The update then takes its counter from the update manager and writes no
        // boxes.
        const SceneBoundsUpdateData* data = static_cast<const SceneBoundsUpdateData*>(update.userData);
        for (int i = 0; i < count; ++i)
        {
            // A job gets transforms, not renderers, so the way back leads from the hierarchy's
            // owner through the game object to its component. An entry where a link is absent is
            // skipped.
            Transform* transform = accesses[i].hierarchy->m_Owner[accesses[i].index];
            GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
            Component* component = gameObject != nullptr ? gameObject->FindComponentByTypeIndex(SpriteRenderer::GetTypeStatic()) : nullptr;
            if (component == nullptr)
                continue;
            Renderer& renderer = *static_cast<SpriteRenderer*>(component);
            UpdateRendererBoundsFromTransform(renderer, accesses[i], data != nullptr ? data->updateCounter : RendererUpdateManager::Get().GetUpdateCounter(),
                data != nullptr ? data->boxes : nullptr);
            // Clears bit 2 and keeps the others, so 7 becomes 3. It comes after the bounds update,
            // so that nothing the update put in that bit remains.
            renderer.GetWritableTransformInfo().transformType &= ~4u;
        }
    }
}

bool RegisterSlicedRenderData(SpriteRenderData& block)
{
    // Declared outside the inner scope so that the lock is released before the warning is logged.
    bool inserted;
    {
        Mutex::AutoLock lock(SpriteRendererDetail::s_SlicedRenderDataMutex);
        inserted = SpriteRendererDetail::SlicedList().insert(&block).second;
    }
    // Listed twice, the first clean-up would free a block the list still names.
    if (!inserted)
        TRELM_WARNING("Attempt to insert 9Slice RenderData twice");
    return inserted;
}

// Has to run before the block is deleted: InvalidateAllRenderData calls into every listed block,
// and a stale pointer would be used there.
void UnregisterSlicedRenderData(SpriteRenderData& block)
{
    Mutex::AutoLock lock(SpriteRendererDetail::s_SlicedRenderDataMutex);
    SpriteRendererDetail::SlicedList().erase(&block);
}

size_t SpriteRenderer::GetSlicedRenderDataCount()
{
    Mutex::AutoLock lock(SpriteRendererDetail::s_SlicedRenderDataMutex);
    return SpriteRendererDetail::SlicedList().size();
}

SpriteRenderer::SpriteRenderer(MemLabelId label)
    : Renderer(label, kRendererSprite)
{
    // Sprites neither cast nor receive shadows by default.
    SetShadowCastingMode(0);
    SetReceiveShadows(false);
    // An empty box at the origin until a sprite supplies its bounds.
    GetWritableTransformInfo().localAABB = AABB(Vector3f::zero, Vector3f::zero);
}

SpriteRenderer::~SpriteRenderer()
{
    SharedObject::Release(m_SecondaryTextures);
    // Normally gone with the clean-up before destruction; a renderer never attached still
    // owns its block.
    DropSlicedRenderData();
    // Comes after DropSlicedRenderData, which waits on the fence inside m_Tiling and releases the
    // mesh its plan holds.
    TRELM_DELETE(m_Tiling, GetMemoryLabel());
}

void SpriteRenderer::RegisterClass()
{
    TypeRegistration registration = MakeObjectTypeRegistration<SpriteRenderer>("SpriteRenderer", "", "Core", kClassID);
    registration.initCallback = &SpriteRenderer::InitializeClass;
    registration.cleanupCallback = &SpriteRenderer::CleanupClass;
    GetTypeManager().RegisterType(registration);
}

void SpriteRenderer::InitializeClass()
{
    RendererUpdateManager::Get().RegisterRendererType(kRendererSprite, 0, &SpriteRendererDetail::UpdateBoundsJob, &CreateSceneBoundsUpdateData,
        &CreateSingleSceneBoundsUpdateData, &FinishSceneBoundsUpdate);
    // Mask states need a graphics device, which may not exist yet while classes are registered, so
    // their creation hangs on the start of engine graphics. CleanupClass takes the callback out
    // again.
    GlobalCallbacks::Get().AfterEngineGraphics().Register(&SpriteRenderer::CreateMaskStencilStates);
    RegisterSpriteRendererAnimationBinding();
}

void SpriteRenderer::CleanupClass()
{
    GlobalCallbacks::Get().AfterEngineGraphics().Unregister(&SpriteRenderer::CreateMaskStencilStates);
    UnregisterSpriteRendererAnimationBinding();
    if (SpriteRendererDetail::s_SheetPool != nullptr)
    {
        // The pool owns one reference per entry. Renderers that still hold a sheet keep it alive
        // through their own.
        for (auto& entry : *SpriteRendererDetail::s_SheetPool)
            SharedObject::Release(entry.second);
        TRELM_DELETE(SpriteRendererDetail::s_SheetPool, kMemShader);
        SpriteRendererDetail::s_SheetPool = nullptr;
        SpriteRendererDetail::s_SheetPoolKept = 0;
    }
    // Freed only when empty, since a renderer that still lives will unregister its block from this
    // set later. Null afterwards lets SlicedList make a new one.
    if (SpriteRendererDetail::s_SlicedRenderData != nullptr && SpriteRendererDetail::s_SlicedRenderData->empty())
    {
        TRELM_DELETE(SpriteRendererDetail::s_SlicedRenderData, kMemSprites);
        SpriteRendererDetail::s_SlicedRenderData = nullptr;
    }
}

void SpriteRenderer::CreateMaskStencilStates()
{
    // Engine graphics can start without a device (headless tools, tests): no states then.
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    for (int interaction = 0; interaction < kSpriteMaskInteractionCount; ++interaction)
        SpriteRendererDetail::s_MaskStencilStates[interaction] = CreateSpriteMaskStencilState(*device, SpriteMaskInteraction(interaction));
}

const DeviceStencilState* SpriteRenderer::GetMaskStencilState(SpriteMaskInteraction interaction)
{
    // The stored interaction is a plain integer read without a range check, so it is tested here
    // before it indexes the array. Null is also the answer while no states exist.
    const int index = int(interaction);
    return index >= 0 && index < kSpriteMaskInteractionCount ? SpriteRendererDetail::s_MaskStencilStates[index] : nullptr;
}

void SpriteRenderer::InvalidateAllRenderData()
{
    {
        // Held for the whole walk, as loading threads may be adding blocks at the same time.
        Mutex::AutoLock lock(SpriteRendererDetail::s_SlicedRenderDataMutex);
        for (SpriteRenderData* block : SpriteRendererDetail::SlicedList())
            block->InvalidateBuffers();
    }
    // Only the pointers are dropped; nothing is destroyed here. GetMaskStencilState answers null
    // until CreateMaskStencilStates runs again.
    for (const DeviceStencilState*& state : SpriteRendererDetail::s_MaskStencilStates)
        state = nullptr;
}

// --- Sprite and properties -------------------------------------------------------------------

void SpriteRenderer::SetSprite(PPtr<Sprite> sprite)
{
    if (sprite == m_Sprite)
        return;
    Sprite* next = sprite.Get();
    // The size is taken from the sprite only when there was none before. Exchanging one sprite for
    // another keeps m_Size, so a size set by hand survives. The old reference has to be resolved
    // before m_Sprite is overwritten.
    if (m_Sprite.Get() == nullptr && next != nullptr)
        m_Size = SpriteRendererDetail::WorldSize(*next);
    m_Sprite = sprite;
    SpriteChanged();
}

void SpriteRenderer::SpriteChanged()
{
    // SetupProperties resolves m_Sprite through Get. RefreshSpriteLink then attaches the sprite
    // found in memory, and UpdateRenderData works from that link, so the three can't change
    // places.
    SetupProperties();
    RefreshSpriteLink(true);
    UpdateRenderData();
}

void SpriteRenderer::SetFlipX(bool flip)
{
    // Flipping changes no geometry: the flags travel with the render node data. Only the local box
    // has to follow, because an off-centre pivot moves it to the other side.
    m_FlipX = flip;
    GetWritableTransformInfo().localAABB = GetLocalAABBForDrawMode(m_DrawMode != kDrawSimple);
    SetBoundsDirty();
}

void SpriteRenderer::SetFlipY(bool flip)
{
    m_FlipY = flip;
    GetWritableTransformInfo().localAABB = GetLocalAABBForDrawMode(m_DrawMode != kDrawSimple);
    SetBoundsDirty();
}

void SpriteRenderer::SetMaskInteraction(SpriteMaskInteraction interaction)
{
    // The sheet carries whether masking is on, so it is rebuilt; geometry and bounds don't depend
    // on it.
    m_MaskInteraction = int32_t(interaction);
    SetupProperties();
}

// Gives the block that holds fence, plan and tiling settings, made on first need. Callers test the
// result for null and leave their work undone when there is no memory.
SpriteRenderer::Tiling* SpriteRenderer::MakeTiling()
{
    if (m_Tiling == nullptr)
        m_Tiling = TRELM_NEW(Tiling, GetMemoryLabel())();
    return m_Tiling;
}

void SpriteRenderer::SetTileMode(int32_t mode)
{
    // Setting 0 on a renderer that has no tiling block makes none; once the block exists, 0 is
    // written like any other value.
    if (m_Tiling != nullptr || mode != 0)
    {
        if (Tiling* tiling = MakeTiling())
            tiling->tileMode = mode;
    }
}

void SpriteRenderer::SetAdaptiveModeThreshold(float threshold)
{
    // Bit for bit: -0 and NaN are not the default.
    if (m_Tiling != nullptr || std::memcmp(&threshold, &kDefaultAdaptiveModeThreshold, sizeof(float)) != 0)
    {
        if (Tiling* tiling = MakeTiling())
            tiling->adaptiveModeThreshold = threshold;
    }
}

void SpriteRenderer::SetSize(const Vector2f& size)
{
    m_Size = size;
    UpdateRenderData();
}

void SpriteRenderer::RefreshSpriteLink(bool withBounds)
{
    // A sprite that is not in memory, or no longer so, gives null here, and the attach below then
    // clears the link.
    Sprite* sprite = SpriteRendererDetail::FindLoadedSprite(m_Sprite);
    if (GetSprite() == sprite)
        return;
    AttachToSprite(sprite);
    if (withBounds)
    {
        GetWritableTransformInfo().localAABB = GetLocalAABBForDrawMode(m_DrawMode != kDrawSimple);
        SetBoundsDirty();
    }
}

// With useSize false the box is the sprite's own. Otherwise it is m_Size laid around the pivot:
// size (4, 2) with pivot (0.25, 0.5) spans x from -1 to 3 and y from -1 to 1. Without a sprite it
// is empty.
AABB SpriteRenderer::GetLocalAABBForDrawMode(bool useSize) const
{
    const Sprite* sprite = m_Sprite.Get();
    if (sprite == nullptr)
        return AABB(Vector3f::zero, Vector3f::zero);
    if (!useSize)
        return sprite->GetBounds(m_FlipX, m_FlipY);
    const Vector2f pivot = sprite->GetPivot();
    const float sx = m_FlipX ? -1.0f : 1.0f, sy = m_FlipY ? -1.0f : 1.0f;
    const Vector3f a(-sx * pivot.x * m_Size.x, -sy * pivot.y * m_Size.y, -0.1f);
    const Vector3f b(sx * (1 - pivot.x) * m_Size.x, sy * (1 - pivot.y) * m_Size.y, 0.1f);
    // A flip swaps the corners, so they are sorted again. In the example a flip in x gives a.x = 1
    // and b.x = -3, hence centre -1 and extent 2; unsorted, the extent would be negative.
    const Vector3f min(std::min(a.x, b.x), std::min(a.y, b.y), -0.1f);
    const Vector3f max(std::max(a.x, b.x), std::max(a.y, b.y), 0.1f);
    return AABB((min + max) * 0.5f, (max - min) * 0.5f);
}

void SpriteRenderer::SetupProperties()
{
    SpriteRendererDetail::InternPropertyNames();
    Sprite* sprite = m_Sprite.Get();
    // Without a sprite the sheet is left as it is; nothing is drawn then, as PrepareRenderNodeData
    // stops at the missing link.
    if (sprite == nullptr)
        return;
    ShaderPropertySheet& sheet = GetOrCreateCustomProperties();
    const SpriteRenderData& renderData = sprite->GetRenderData();
    Texture2D* texture = renderData.GetTexture();
    // Room for the three entries set below: texture, texel size and mask flag.
    sheet.Reserve(3);
    // The device's name of the texture, as a material's texture property holds it.
    sheet.SetTextureById(SpriteRendererDetail::s_MainTex.index, texture != nullptr ? int32_t(texture->GetTextureID()) : 0, 2, 0);
    const Vector4f texelSize = texture != nullptr
        ? Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(), float(texture->GetDataWidth()), float(texture->GetDataHeight()))
        : Vector4f(0, 0, 0, 0);
    sheet.SetVector(SpriteRendererDetail::s_MainTexTexelSize.index, texelSize, 0);

    if (!renderData.secondaryTextures.empty())
    {
        // Asks for a sheet that may be written, because render nodes handed out earlier may still
        // hold the present one. Entries of the former sprite are cleared first.
        GetPropertySheetForWrite(m_SecondaryTextures, kMemShader).Clear(true);
        m_SecondaryTextures->Reserve(renderData.secondaryTextures.size());
        for (const SecondarySpriteTexture& entry : renderData.secondaryTextures)
        {
            Texture2D* secondary = entry.texture.Get();
            // A secondary texture that can't be resolved is left out rather than set to 0.
            if (secondary == nullptr)
                continue;
            FastPropertyName name;
            name.Init(entry.name.c_str());
            m_SecondaryTextures->SetTextureById(name.index, secondary->GetInstanceID(), 2, 0);
        }
        m_SecondaryTextures->ComputeHash();
    }
    else if (m_SecondaryTextures != nullptr && m_SecondaryTextures->GetEntryCount() != 0)
    {
        // More than one reference means that render node data still uses the sheet. Clearing it
        // would change what those nodes draw, so the renderer lets go of it and takes an empty
        // one.
        if (m_SecondaryTextures->GetRefCount() > 1)
        {
            SharedObject::Release(m_SecondaryTextures);
            m_SecondaryTextures = TRELM_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
        }
        m_SecondaryTextures->Clear(true);
    }

    // Any interaction other than 0 sets the flag to 1; which kind it is goes into the render node
    // data instead.
    sheet.SetFloat(SpriteRendererDetail::s_MaskInteractionEnabled.index, 0, m_MaskInteraction != 0 ? 1.0f : 0.0f);
    // Must follow the last write, since the pool finds sheets by these hashes. The pooled sheet
    // then replaces the renderer's own, so renderers with equal content end up with the same
    // address.
    sheet.ComputeHash();
    ShareCustomProperties(SpriteRendererDetail::PooledSheetOf(sheet));
}

// --- Draw modes ------------------------------------------------------------------------------

void SpriteRenderer::SetDrawMode(int32_t mode)
{
    if (mode == m_DrawMode)
        return;
    // Set before the two calls below, which both read it. AdaptScaleToDrawMode goes first because
    // it needs the old local box, and UpdateRenderData overwrites that box.
    m_DrawMode = mode;
    if (mode != kDrawSimple && GetSprite() != nullptr && (GetSprite()->GetRenderData().settingsRaw & SpriteSettings::kTightMesh) != 0)
        TRELM_WARNING_OBJECT(GetInstanceID(), "Sprite Tiling might not appear correctly because the Sprite used is not generated with Full Rect. To fix this, change the Mesh Type in the Sprite's import setting to Full Rect");
    AdaptScaleToDrawMode();
    UpdateRenderData();
}

// Keeps the apparent size across a change of mode by holding extent times scale constant. An old
// extent of 2 at scale 1 and a new extent of 0.5 give scale 4. The z scale is left alone.
void SpriteRenderer::AdaptScaleToDrawMode()
{
    const AABB old = GetTransformInfo().localAABB;
    const Vector3f c = old.GetCenter(), e = old.GetExtent();
    // A box with inf or NaN would pass into the transform's scale, so nothing is changed then.
    if (m_Sprite.Get() == nullptr || !std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z) || !std::isfinite(e.x) || !std::isfinite(e.y) || !std::isfinite(e.z))
        return;
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    if (transform == nullptr)
        return;
    const Vector3f next = GetLocalAABBForDrawMode(m_DrawMode != kDrawSimple).GetExtent();
    Vector3f scale = transform->GetLocalScale();
    // A zero new extent (a zero "m_Size" component) would write inf or NaN: that axis stays.
    const Vector3f before = scale;
    if (next.x != 0)
        scale.x = e.x * scale.x / next.x;
    if (next.y != 0)
        scale.y = e.y * scale.y / next.y;
    // The quotient can still overflow when the new extent is tiny, or be NaN from an already bad
    // scale. Each axis falls back on its own.
    if (!std::isfinite(scale.x))
        scale.x = before.x;
    if (!std::isfinite(scale.y))
        scale.y = before.y;
    transform->SetLocalScale(scale);
}

void SpriteRenderer::WaitForTiling()
{
    // A renderer that never needed tiling has no block, and a null fence means that no job is
    // outstanding.
    if (m_Tiling != nullptr && !m_Tiling->fence.IsNull())
        SyncFence(m_Tiling->fence);
}

// Runs the postponed geometry job and waits for it at once, since the upload must see finished
// vertices. m_SlicedRenderData must exist: UpdateRenderData sets the pending flag only after
// making it, and DropSlicedRenderData clears both.
void SpriteRenderer::FinishTiling()
{
    if (m_TilingPending && m_Tiling != nullptr && m_Tiling->plan.meshData != nullptr)
        SpriteTiling::ScheduleGeometryJob(m_Tiling->fence, m_DrawMode, m_Tiling->plan);
    WaitForTiling();
    m_SlicedRenderData->UploadBuffers();
    m_TilingPending = false;
}

// Gives back the plan's reference to its mesh. Both callers wait for the fence first, as a running
// job may still use that mesh.
void SpriteRenderer::ReleaseTilingPlanMesh()
{
    if (m_Tiling != nullptr)
        SharedObject::Release(m_Tiling->plan.meshData);
}

void SpriteRenderer::DropSlicedRenderData()
{
    if (m_SlicedRenderData == nullptr)
        return;
    // The order matters: the job ends, the plan lets go of its mesh, the block leaves the global
    // list, and only then is its memory freed.
    WaitForTiling();
    ReleaseTilingPlanMesh();
    m_TilingPending = false;
    UnregisterSlicedRenderData(*m_SlicedRenderData);
    TRELM_DELETE(m_SlicedRenderData, GetMemoryLabel());
    m_SlicedRenderData = nullptr;
}

SpriteRenderData* SpriteRenderer::GetOrCreateSlicedRenderData()
{
    if (m_SlicedRenderData == nullptr)
    {
        m_SlicedRenderData = TRELM_NEW(SpriteRenderData, GetMemoryLabel())();
        // Only a block that was really allocated is listed; null goes back to the caller, who
        // falls back to the sprite's own geometry.
        if (m_SlicedRenderData != nullptr)
            RegisterSlicedRenderData(*m_SlicedRenderData);
    }
    return m_SlicedRenderData;
}

void SpriteRenderer::UpdateRenderData()
{
    Sprite* sprite = GetSprite();
    // A sprite without a texture counts as drawable only when its settings carry
    // kPrepareWithoutTexture.
    const bool drawable = sprite != nullptr
        && (sprite->GetRenderData().GetTexture() != nullptr || (sprite->GetRenderData().settingsRaw & SpriteSettings::kPrepareWithoutTexture) != 0);
    if (!drawable)
    {
        // Remembered and stored, so that AwakeFromLoad can tell a first sprite from an exchanged
        // one and set m_Size accordingly.
        m_WasSpriteAssigned = false;
        const SharedMeshData* geometry = m_SlicedRenderData != nullptr ? m_SlicedRenderData->GetSharedData() : nullptr;
        // A block that holds no vertices is kept for reuse; one with geometry belongs to the
        // former sprite and is dropped. The function returns without touching the bounds.
        if (geometry != nullptr && geometry->GetVertexData().GetVertexCount() != 0)
            DropSlicedRenderData();
        return;
    }
    m_WasSpriteAssigned = true;
    if (m_DrawMode != kDrawSimple)
    {
        const SpriteRenderData& own = sprite->GetRenderData();
        SpriteRenderData* slicedBlock = GetOrCreateSlicedRenderData();
        if (slicedBlock == nullptr)
        {
            // The memory manager reported it; the draw falls back to the sprite's own geometry.
            TRELM_WARNING_OBJECT(GetInstanceID(), "No memory for the sliced geometry of %s: its sprite is drawn unsliced.", GetName());
            return;
        }
        SpriteRenderData& sliced = *slicedBlock;
        sliced.texture = own.texture;
        sliced.alphaTexture = own.alphaTexture;
        // An earlier job may still be writing geometry that is about to be laid out anew, so it
        // has to end before the plan and mesh are replaced.
        WaitForTiling();
        ReleaseTilingPlanMesh();
        if (MakeTiling() == nullptr)
            return;
        SpriteTilingSource source;
        source.border = sprite->GetBorder();
        source.rectSize = Vector2f(sprite->GetRect().width, sprite->GetRect().height);
        source.pivot = sprite->GetPivot();
        source.pixelsPerUnit = sprite->GetPixelsToUnits();
        Texture2D* texture = own.GetTexture();
        const float width = texture != nullptr ? float(texture->GetDataWidth()) : 0.0f, height = texture != nullptr ? float(texture->GetDataHeight()) : 0.0f;
        const Rectf& rect = own.textureRect;
        // Turns the pixel rectangle into left, bottom, right and top fractions: x 64 and width 128
        // in a texture 256 wide give 0.25 and 0.75. Without a texture the range is 0 to 1, which
        // also avoids dividing by zero.
        source.uvRect[0] = width > 0 ? rect.x / width : 0.0f;
        source.uvRect[1] = height > 0 ? rect.y / height : 0.0f;
        source.uvRect[2] = width > 0 ? (rect.x + rect.width) / width : 1.0f;
        source.uvRect[3] = height > 0 ? (rect.y + rect.height) / height : 1.0f;
        SharedMeshData* geometry = sliced.AcquireUniqueSharedData();
        // Only lays out the work and says whether a job is still to run. Several changes before
        // the next draw therefore lead to one job, scheduled by FinishTiling. Tile mode 1 is the
        // adaptive one.
        m_TilingPending = SpriteTiling::PrepareGeometry(geometry, m_Size, m_DrawMode, m_Tiling->tileMode == 1, source, m_Tiling->plan, m_Tiling->adaptiveModeThreshold);
        // Buffers made from the former geometry no longer match it.
        sliced.InvalidateBuffers();
    }
    GetWritableTransformInfo().localAABB = GetLocalAABBForDrawMode(m_DrawMode != kDrawSimple);
    SetBoundsDirty();
    SendTilingPropertyChange(*sprite);
}

// Tells listeners the border in local units, so 10 pixels at 100 per unit become 0.1.
void SpriteRenderer::SendTilingPropertyChange(const Sprite& sprite)
{
    SpriteTilingProperty property;
    const float ppu = sprite.GetPixelsToUnits();
    const Vector4f& border = sprite.GetBorder();
    property.border = Vector4f(border.x / ppu, border.y / ppu, border.z / ppu, border.w / ppu);
    property.pivot = sprite.GetPivot();
    // The sprite's natural size, not the value that m_Size had before the change.
    property.oldSize = SpriteRendererDetail::WorldSize(sprite);
    property.newSize = m_Size;
    property.drawMode = m_DrawMode;
    property.adaptiveTiling = GetTileMode() == 1;
    property.adaptiveTilingThreshold = GetAdaptiveModeThreshold();
    SendMessageAny(EngineMessages::kOnSpriteTilingPropertyChangeMessage, &property);
}

const SpriteRenderData* SpriteRenderer::GetRenderDataToDraw()
{
    if (GetSprite() == nullptr)
        return nullptr;
    // Returns before the tiling state is looked at, so a job left pending from another mode isn't
    // run for a simple sprite.
    if (m_DrawMode == kDrawSimple)
        return &GetSprite()->GetRenderData();
    if (m_TilingPending)
        FinishTiling();
    WaitForTiling();
    const SharedMeshData* geometry = m_SlicedRenderData != nullptr ? m_SlicedRenderData->GetSharedData() : nullptr;
    // When tiling yields no indices, or no block exists, the sprite's own geometry is drawn
    // instead of nothing.
    if (geometry != nullptr && geometry->subMeshes.size() == 1 && geometry->subMeshes[0].indexCount != 0)
        return m_SlicedRenderData;
    return &GetSprite()->GetRenderData();
}

// Fills out and returns true only when there is something to draw. On success the caller owns the
// references in it and must pass it to ReleaseRenderNodeData; on false, out is unchanged and no
// reference is left behind.
bool SpriteRenderer::PrepareRenderNodeData(SpriteRenderNodeData& out)
{
    if (GetMaterialCount() >= 2)
    {
        TRELM_WARNING_OBJECT(GetInstanceID(),
            "%s has more than 1 material attached to its SpriteRenderer. Use Debug Inspector to reset the SpriteRenderer's material list.", GetName());
        return false;
    }
    // Read before the link is refreshed, because that call may end with this renderer destroyed.
    // The test below then uses the saved id, and the || keeps GetSprite from running on a dead
    // object.
    const int32_t id = GetInstanceID();
    RefreshSpriteLink(true);
    if (!Object::StillExists(id, this) || GetSprite() == nullptr)
        return false;
    if (m_DrawMode == kDrawSimple)
        GetSprite()->PrepareRenderData(true);
    const SpriteRenderData* renderData = GetRenderDataToDraw();
    if (renderData == nullptr)
        return false;
    SharedMeshData* mesh = renderData->AcquireSharedData();
    if (!SpriteRendererDetail::HasDrawableGeometry(mesh))
    {
        // The reference taken just above has to be returned on this way out as well.
        SharedObject::Release(mesh);
        return false;
    }
    MeshBuffers* buffers = const_cast<MeshBuffers*>(renderData->GetMeshBuffers());
    // Buffers may be null; the node then carries the mesh alone.
    if (buffers != nullptr)
        buffers->AddRef();
    // An empty sheet is passed on as null.
    ShaderPropertySheet* secondary = m_SecondaryTextures != nullptr && m_SecondaryTextures->GetEntryCount() != 0 ? m_SecondaryTextures : nullptr;
    if (secondary != nullptr)
        secondary->AddRef();
    out = SpriteRenderNodeData{ buffers, mesh, nullptr, m_Color, uint8_t(m_FlipX ? 1 : 0), uint8_t(m_FlipY ? 1 : 0), GetMaskInteraction(), secondary };
    return true;
}

void SpriteRenderer::ReleaseRenderNodeData(SpriteRenderNodeData& data)
{
    SharedObject::Release(data.buffers);
    SharedObject::Release(data.sharedMesh);
    SharedObject::Release(data.secondaryTextures);
}

// --- Life cycle ------------------------------------------------------------------------------

void SpriteRenderer::SetDefaultMaterialFunction(DefaultMaterialFunction* function)
{
    SpriteRendererDetail::s_DefaultMaterial = function;
}

void SpriteRenderer::Reset()
{
    Super::Reset();
    SetMaterialCount(1);
    // The pipeline's material comes from script: the main thread's (a renderer made elsewhere
    // starts without one).
    const bool ask = SpriteRendererDetail::s_DefaultMaterial != nullptr && IsMainThread();
    // Without a function, or away from the main thread, slot 0 is set to an empty reference.
    Material* material = ask ? SpriteRendererDetail::s_DefaultMaterial() : nullptr;
    SetMaterial(PPtr<Material>(material), 0);
    m_DrawMode = kDrawSimple;
    // Goes through the setters, so a renderer without a tiling block doesn't get one merely to
    // hold defaults.
    SetAdaptiveModeThreshold(kDefaultAdaptiveModeThreshold);
    SetTileMode(0);
    m_Size = Vector2f(1, 1);
}

void SpriteRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // Stored data may bring any number of materials. Two or more would make PrepareRenderNodeData
    // refuse to draw, and with none there would be no slot to fill.
    if (GetMaterialCount() != 1)
        SetMaterialCount(1);
}

void SpriteRenderer::AwakeFromLoad(int mode)
{
    // The base call may destroy this object, so its id is taken beforehand.
    const int32_t id = GetInstanceID();
    Super::AwakeFromLoad(mode);
    if (!Object::StillExists(id, this))
        return;
    SetupProperties();
    RefreshSpriteLink(true);
    if ((mode & 7) != 0)
    {
        // With any of the low three mode bits set, the stored scale is taken to fit the stored
        // draw mode: the mode becomes the baseline and the transform stays untouched.
        m_PreviousDrawMode = m_DrawMode;
        WaitForTiling();
    }
    else
    {
        // Members may have been written without the setters here, so this repeats what SetSprite
        // does for a first sprite. It has to come before UpdateRenderData, which sets the flag to
        // true.
        if (!m_WasSpriteAssigned && GetSprite() != nullptr)
            m_Size = SpriteRendererDetail::WorldSize(*GetSprite());
        // Comparing with the last mode seen shows a draw mode changed behind SetDrawMode, and the
        // scale is then adapted as it would be there.
        const int32_t previous = m_PreviousDrawMode;
        m_PreviousDrawMode = m_DrawMode;
        WaitForTiling();
        if (previous != m_DrawMode)
            AdaptScaleToDrawMode();
    }
    UpdateRenderData();
}

void SpriteRenderer::WillDestroyComponent()
{
    DetachFromSprite();
    Super::WillDestroyComponent();
    // Leaves m_SlicedRenderData null, so the same call in the destructor returns at once.
    DropSlicedRenderData();
}

// The order of calls is the stored layout for readers that go by position, so fields and
// alignments can't be moved without changing the data.
template<class TransferFunction>
void SpriteRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Sprite, "m_Sprite");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Align();
    transfer.Transfer(m_FlipX, "m_FlipX");
    transfer.Transfer(m_FlipY, "m_FlipY");
    transfer.Align();
    transfer.Transfer(m_DrawMode, "m_DrawMode");
    transfer.Transfer(m_Size, "m_Size", 0x200000);
    // These two live in the tiling block, which may not exist, so they pass through locals. On
    // reading, the setters make the block only for values other than the defaults.
    float adaptiveModeThreshold = GetAdaptiveModeThreshold();
    int32_t tileMode = GetTileMode();
    transfer.Transfer(adaptiveModeThreshold, "m_AdaptiveModeThreshold");
    transfer.Transfer(tileMode, "m_SpriteTileMode");
    if constexpr (TransferFunction::kIsReading)
    {
        SetAdaptiveModeThreshold(adaptiveModeThreshold);
        SetTileMode(tileMode);
    }
    transfer.Transfer(m_WasSpriteAssigned, "m_WasSpriteAssigned", 0x800001);
    transfer.Align();
    transfer.Transfer(m_MaskInteraction, "m_MaskInteraction");
    transfer.Transfer(m_SpriteSortPoint, "m_SpriteSortPoint", 0x800000);
}
TRELM_IMPLEMENT_SERIALIZE(SpriteRenderer)
