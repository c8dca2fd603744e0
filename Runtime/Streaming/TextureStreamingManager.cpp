/*
 * Keeps the records a background job needs to choose mip levels for streamed textures, and applies
 * what it chose. Textures and renderers register through hooks; a renderer's usages tie it to
 * texture records with a texel density. Each Update waits for the previous job, finishes and
 * issues mip requests, refreshes a slice of the renderers and schedules the next job. The job
 * reads a reference-counted snapshot, so main-thread writes go through WritableData, which clones
 * it while it is shared; the results have no such copy and wait for the job fence. With streaming
 * off, Update instead brings textures up to the mip limit.
 */
#include "Runtime/Streaming/TextureStreamingManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Lights/LightmapSettings.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image/ImageSize.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/TextureStreamingHooks.h"
#include "Runtime/Graphics/Renderer/RendererStreamingHooks.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Streaming/TextureStreamingData.h"
#include "Runtime/Streaming/TextureStreamingResults.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    // Null before CreateManager and after DestroyManager, so the hooks and appliers below test it
    // before use.
    TextureStreamingManager* s_Manager = nullptr;

    // Minimum capacity asked for when a texture record is appended, so that early additions do not
    // regrow the array again and again.
    constexpr int kMinTextureRecords = 100;

    // These two are the upload calls used unless a test replaces them. RequestMip records a
    // request only if this one returns true.
    bool DefaultRequestMip(Texture2D& texture, int mip) { return texture.RequestStreamedMipUpload(mip); }
    bool DefaultIsMipChangeDone(const Texture2D& texture) { return texture.IsStreamedUploadDone(); }

    int QualityMaxLevelReduction()
    {
        const QualitySettings* quality = GetQualitySettingsPtr();
        return quality != nullptr ? quality->GetCurrent().streamingMipmapsMaxLevelReduction : 2;
    }
    bool QualityAddAllCameras()
    {
        const QualitySettings* quality = GetQualitySettingsPtr();
        return quality == nullptr || quality->GetCurrent().streamingMipmapsAddAllCameras;
    }

    // The texel-density term of a use: the mesh's UV distribution over the tiling product.
    float UsageDensity(float metric, float tilingX, float tilingY)
    {
        float tiling = tilingX * tilingY;
        // Written as a negated >= so that NaN, as well as a product near zero, falls back to a
        // tiling of 1. With a metric of 8, tiling 2 by 2 gives 8 / 4 = 2, while tiling 0 by 3
        // gives 8.
        if (!(std::fabs(tiling) >= 0.000001f))
            tiling = 1.0f;
        return metric / tiling;
    }

    // The product of the two largest axis lengths of the matrix.
    float RendererScale(const Matrix4x4f& matrix)
    {
        float lengths[3];
        for (int axis = 0; axis < 3; ++axis)
        {
            const float x = matrix.Get(0, axis), y = matrix.Get(1, axis), z = matrix.Get(2, axis);
            lengths[axis] = std::sqrt(x * x + y * y + z * z);
        }
        // Ascending order drops the smallest axis: lengths 3, 1 and 2 become 1, 2, 3 and give 2 *
        // 3 = 6. The result is an area factor for the two widest directions.
        std::sort(lengths, lengths + 3);
        return lengths[1] * lengths[2];
    }

    // --- The hooks the texture and renderer classes call ---
    int HookAddTexture(Texture2D& texture)
    {
        return s_Manager != nullptr ? s_Manager->AddTexture(texture) : 0;
    }
    void HookRemoveTexture(Texture2D& texture)
    {
        if (s_Manager != nullptr)
            s_Manager->RemoveTexture(texture);
    }
    // Renderers with streaming data: those that draw a mesh.
    void HookAddRenderer(Renderer& renderer)
    {
        if (s_Manager != nullptr && renderer.IsDerivedFrom(MeshRenderer::GetTypeStatic()))
            s_Manager->AddRenderer(renderer);
    }
    void HookRemoveRenderer(Renderer& renderer)
    {
        if (s_Manager != nullptr)
            s_Manager->RemoveRenderer(renderer);
    }

    // The quality level applied pushes its streaming values here.
    void ApplyActive(bool active)
    {
        if (s_Manager != nullptr)
            s_Manager->SetActive(active);
    }
    void ApplyMemoryBudget(float megabytes)
    {
        if (s_Manager != nullptr)
            s_Manager->SetMemoryBudget(megabytes);
    }
    int CurrentRenderersPerFrame() { return s_Manager != nullptr ? s_Manager->GetRenderersPerFrame() : 0; }
    void ApplyRenderersPerFrame(int count)
    {
        if (s_Manager != nullptr)
            s_Manager->SetRenderersPerFrame(count);
    }

    // The manager exists before the hooks are installed, so the first hooked call finds it. The
    // appliers are read, changed and written back so that entries set elsewhere stay as they were.
    void CreateManager(void*)
    {
        s_Manager = TRELM_NEW(TextureStreamingManager, kMemTextureStreaming)(kMemTextureStreaming);
        SetTextureStreamingHooks(TextureStreamingHooks{&HookAddTexture, &HookRemoveTexture});
        SetRendererStreamingHooks(RendererStreamingHooks{&HookAddRenderer, &HookRemoveRenderer});
        QualitySettingsAppliers appliers = GetQualitySettingsAppliers();
        appliers.setStreamingActive = &ApplyActive;
        appliers.setStreamingMemoryBudget = &ApplyMemoryBudget;
        appliers.getStreamingRenderersPerFrame = &CurrentRenderersPerFrame;
        appliers.setStreamingRenderersPerFrame = &ApplyRenderersPerFrame;
        SetQualitySettingsAppliers(appliers);
    }
    // Hooks and appliers are withdrawn first, so they no longer lead into the manager while it is
    // torn down. The pointer is nulled last because the accessors and
    // UpdateTextureStreamingManager depend on it.
    void DestroyManager(void*)
    {
        QualitySettingsAppliers appliers = GetQualitySettingsAppliers();
        appliers.setStreamingActive = nullptr;
        appliers.setStreamingMemoryBudget = nullptr;
        appliers.getStreamingRenderersPerFrame = nullptr;
        appliers.setStreamingRenderersPerFrame = nullptr;
        SetQualitySettingsAppliers(appliers);
        SetRendererStreamingHooks({});
        SetTextureStreamingHooks({});
        TRELM_DELETE(s_Manager, kMemTextureStreaming);
        s_Manager = nullptr;
    }
    RegisterRuntimeInitializeAndCleanup s_ManagerNode(&CreateManager, &DestroyManager);
}

TextureStreamingManager* GetTextureStreamingManagerPtr()
{
    return s_Manager;
}

// Dereferences without a test, so the manager must exist. Callers that may run before its creation
// or after its destruction need the pointer version.
TextureStreamingManager& GetTextureStreamingManager()
{
    return *s_Manager;
}

void UpdateTextureStreamingManager()
{
    if (s_Manager != nullptr)
        s_Manager->Update();
}

// The new manager starts with empty lists. Objects registered before have index -1 again and join
// only when they are added anew or when SetActive finds them.
void ResetTextureStreamingManagerForTesting()
{
    DestroyManager(nullptr);
    CreateManager(nullptr);
}

TextureStreamingManager::TextureStreamingManager(MemLabelId label)
    : m_Label(label), m_Cameras(label), m_NonStreamedTextures(label), m_StreamedTextures(label), m_Renderers(label),
      m_ReusedTextureRecords(label), m_JobData(label)
{
    m_Data = TextureStreamingData::Create(kMemTextureStreaming);
    m_Results = TextureStreamingResults::Create(kMemTextureStreaming);
    if (m_Data != nullptr)
        m_Data->RefreshSlotUsed();
    m_JobData.outCurrentTotal = uint64_t(-1);
    m_MipCalls = TextureStreamingMipCalls{&DefaultRequestMip, &DefaultIsMipChangeDone};
    // If either allocation failed, AddTexture, AddRenderer and Update return at once, so they
    // never reach a null snapshot or result block.
    m_Initialized = m_Data != nullptr && m_Results != nullptr;
}

TextureStreamingManager::~TextureStreamingManager()
{
    // The job works on the snapshot and the results, so it has to end before either is released.
    SyncFence(m_JobFence);
    // Taking renderers from the back means no other renderer has to be moved and renumbered.
    while (!m_Renderers.empty())
        RemoveRenderer(*m_Renderers.back());
    // Removed textures leave null entries here, while the non-streamed list closes its gaps and
    // has none. The index goes back to -1 because AddTexture treats any other value as already
    // registered.
    for (Texture2D* texture : m_StreamedTextures)
        if (texture != nullptr)
            texture->SetStreamingIndex(-1);
    for (Texture2D* texture : m_NonStreamedTextures)
        texture->SetStreamingIndex(-1);
    TextureStreamingData::Release(m_Data);
    TextureStreamingResults::Release(m_Results);
}

void TextureStreamingManager::SetMipCallsForTesting(const TextureStreamingMipCalls& calls)
{
    // A null requestMip restores both defaults, whatever the other pointer holds; otherwise the
    // two pointers are taken together as given.
    m_MipCalls = calls.requestMip != nullptr ? calls : TextureStreamingMipCalls{&DefaultRequestMip, &DefaultIsMipChangeDone};
}

// Copy on write. A count of 1 means only the manager holds the snapshot; ScheduleJob adds a
// reference for the job, and the next write then clones the snapshot and makes the copy current.
// References taken from m_Data before this call may point into the released snapshot, so take them
// again from the returned one.
TextureStreamingData& TextureStreamingManager::WritableData()
{
    if (m_Data->refCount.load(std::memory_order_acquire) != 1)
    {
        if (TextureStreamingData* copy = m_Data->Clone())
        {
            TextureStreamingData::Release(m_Data);
            m_Data = copy;
        }
        else
        {
            // No memory for the copy: the job is waited for, so the snapshot is ours again.
            SyncFence(m_JobFence);
        }
    }
    return *m_Data;
}

// A memory budget of 0 turns streaming off just as SetActive(false) does, and the device must
// support it too.
bool TextureStreamingManager::IsRunning() const
{
    return GetGraphicsCaps().hasMipStreaming && m_Active && m_MemoryBudget != 0;
}

// The coarser of the two limits wins, since a higher number is a smaller mip: a level reduction of
// 2 with a texture limit of 3 gives 3.
int TextureStreamingManager::GetStartMip() const
{
    return std::max(QualityMaxLevelReduction(), Texture::GetMasterTextureLimit());
}

int TextureStreamingManager::MaxFileIORequests() const
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().streamingMipmapsMaxFileIORequests : 1024;
}

// ---------------------------------------------------------------- settings

void TextureStreamingManager::SetActive(bool active)
{
    if (active == m_Active)
        return;
    // Set before the AddTexture calls below, because they choose the start mip through IsRunning,
    // which reads it.
    m_Active = active;
    if (!active)
    {
        StopStreaming();
        return;
    }
    m_Dirty = true;
    if (!GetGraphicsCaps().hasMipStreaming || m_Initialized == false)
        return;
    // The first activation takes in what exists already; later ones find it registered.
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindObjectsOfType(Texture2D::GetTypeStatic(), objects, true);
    for (Object* object : objects)
        AddTexture(*static_cast<Texture2D*>(object));
    objects.clear();
    Object::FindObjectsOfType(MeshRenderer::GetTypeStatic(), objects, true);
    for (Object* object : objects)
    {
        MeshRenderer& renderer = *static_cast<MeshRenderer*>(object);
        if (renderer.IsInScene())
            AddRenderer(renderer);
    }
}

void TextureStreamingManager::SetMemoryBudget(float megabytes)
{
    // NaN, infinite, zero and negative values all become 0, which stops streaming. A value of 0.5
    // becomes 524288 bytes. The comparison below is made on bytes, so a setting that converts to
    // the same number causes no work.
    const uint64_t bytes = std::isfinite(megabytes) && megabytes > 0.0f ? uint64_t(double(megabytes) * 1024.0 * 1024.0) : 0;
    if (bytes == m_MemoryBudget)
        return;
    m_MemoryBudget = bytes;
    m_Dirty = true;
    if (bytes == 0)
        StopStreaming();
}

void TextureStreamingManager::SetRenderersPerFrame(int count)
{
    // A count given while streaming is inactive is dropped, not kept for later, so activation has
    // to come first. Values below 1 become 1, since a slice of no renderers would never get
    // through the list.
    if (GetGraphicsCaps().hasMipStreaming && m_Active)
        m_RenderersPerFrame = std::max(count, 1);
}

// Nothing is loaded here. The results are reset so that every texture is assigned the mip limit,
// and m_LoadAllPending makes later Updates request that level over as many frames as the IO limit
// requires. The fence comes first because the job may still be using the results.
void TextureStreamingManager::StopStreaming()
{
    SyncFence(m_JobFence);
    m_Results->Reset();
    m_Dirty = true;
    const int mipLimit = Texture::GetMasterTextureLimit();
    m_Results->textureResults.resize_uninitialized(m_Data->textures.size());
    for (TextureStreamingTextureResult& entry : m_Results->textureResults)
        entry = TextureStreamingTextureResult{std::numeric_limits<float>::max(), uint8_t(mipLimit), uint8_t(mipLimit), 0};
    m_LoadAllPending = true;
}

// ---------------------------------------------------------------- textures

int TextureStreamingManager::AddTexture(Texture2D& texture)
{
    // Returns the mip the texture starts from. The streaming index encodes its state: -1 is
    // unregistered, 0 and up is a record index, -2 and down is a place in the non-streamed list.
    if (!m_Initialized)
        return 0;
    // A second call for the same texture registers nothing and only reports the level already on
    // record, or 0 for a non-streamed one.
    if (texture.GetStreamingIndex() != -1)
        return texture.GetStreamingIndex() >= 0 ? GetLoadedMip(texture) : 0;
    m_Dirty = true;
    const bool streamed = texture.IsStreamingMipmaps() && texture.GetMipmapCount() > 1;
    if (!streamed)
    {
        // Non-streamed textures keep index -2 - their position, so removal finds them.
        texture.SetStreamingIndex(-2 - int(m_NonStreamedTextures.size()));
        // The index above used the size before this push: the first texture gets -2 and the fourth
        // -5. RemoveTexture reverses it with -2 - (-5) = 3.
        m_NonStreamedTextures.push_back(&texture);
        m_NonStreamedMemory += CalculateMipChainSize(texture.GetDataWidth(), texture.GetDataHeight(), texture.GetTextureFormat(), texture.GetMipmapCount());
        return 0;
    }
    TextureStreamingData& data = WritableData();
    // Free records form a linked list that starts at freeTextureHead and runs through sizes[0], so
    // the link must be read before the sizes are filled in below. A negative head means the list
    // is empty.
    int32_t index = data.freeTextureHead;
    if (index >= 0)
    {
        data.freeTextureHead = int32_t(data.textures[size_t(index)].sizes[0]);
        --data.freeTextureCount;
        data.textureSlotUsed[size_t(index)] = 0;
        // The results may still hold values for the record's previous texture, but the job may be
        // using them now. Update clears them after its fence.
        m_ReusedTextureRecords.push_back(index);
    }
    else
    {
        if (data.textures.capacity() < size_t(kMinTextureRecords))
            data.textures.reserve(kMinTextureRecords, true);
        index = int32_t(data.textures.size());
        data.textures.emplace_back();
        data.textureSlotUsed.push_back(0);
    }
    TextureStreamingTexture& record = data.textures[size_t(index)];
    const int width = texture.GetDataWidth();
    const int height = texture.GetDataHeight();
    // With streaming off the texture starts at mip 0. Requested and loaded level are both set to
    // the start value, because a difference between them means a request is under way.
    const int start = IsRunning() ? GetStartMip() : 0;
    record.texelCount = float(width) * float(height);
    // The priority is stored in a signed byte, so 200 becomes 127 instead of wrapping to a
    // negative number.
    record.priority = int8_t(std::clamp(texture.GetStreamingMipmapsPriority(), -128, 127));
    record.forcedMip = kStreamingNoForcedMip;
    record.requestedMip = uint8_t(start & 0x7F);
    record.loadedMip = uint8_t(start & 0x7F);
    uint64_t below = 0;
    for (int level = kStreamingMipLevelCount - 1; level >= 0; --level)
    {
        // Runs from the smallest level up, so sizes[level] is the memory for that level and all
        // smaller ones together. The floor of 1 keeps narrow textures from reaching zero: 8 by 2
        // at level 2 is 2 by 1.
        below += CalculateImageSize(std::max(width >> level, 1), std::max(height >> level, 1), texture.GetTextureFormat());
        // Sums past 32 bits stay at the maximum instead of wrapping to a small size.
        record.sizes[level] = uint32_t(std::min<uint64_t>(below, UINT32_MAX));
    }
    ++data.textureCount;
    ++m_StreamedTextureCount;
    // This list runs parallel to the records: the same index names the texture and its record.
    if (m_StreamedTextures.size() <= size_t(index))
        m_StreamedTextures.resize_initialized(size_t(index) + 1, nullptr);
    m_StreamedTextures[size_t(index)] = &texture;
    texture.SetStreamingIndex(index);
    return start;
}

void TextureStreamingManager::RemoveTexture(Texture2D& texture)
{
    const int index = texture.GetStreamingIndex();
    if (index == -1)
        return;
    m_Dirty = true;
    texture.SetStreamingIndex(-1);
    if (index <= -2)
    {
        const size_t position = size_t(-2 - index);
        if (position >= m_NonStreamedTextures.size() || m_NonStreamedTextures[position] != &texture)
            return;
        // Uses the same formula as AddTexture, so the sum comes back down by what was added. The
        // cap keeps the unsigned total from wrapping if the texture's size has changed since.
        m_NonStreamedMemory -= std::min(m_NonStreamedMemory,
            CalculateMipChainSize(texture.GetDataWidth(), texture.GetDataHeight(), texture.GetTextureFormat(), texture.GetMipmapCount()));
        if (position + 1 != m_NonStreamedTextures.size())
        {
            // The last texture fills the gap, so its own index has to be rewritten, or its later
            // removal would look in the wrong place.
            m_NonStreamedTextures[position] = m_NonStreamedTextures.back();
            m_NonStreamedTextures[position]->SetStreamingIndex(-2 - int(position));
        }
        m_NonStreamedTextures.pop_back();
        return;
    }
    // The back pointer has to match before the record is given up; otherwise a stale index would
    // free another texture's record.
    if (size_t(index) >= m_StreamedTextures.size() || m_StreamedTextures[size_t(index)] != &texture)
        return;
    TextureStreamingData& data = WritableData();
    // Renderers still naming this record rebuild their usages before they count again: the
    // record goes to the next texture added.
    for (TextureStreamingRenderer& renderer : data.renderers)
    {
        if (renderer.firstUsage < 0)
            continue;
        const size_t end = std::min<size_t>(size_t(renderer.firstUsage) + renderer.UsageCount(), data.usages.size());
        for (size_t u = size_t(renderer.firstUsage); u < end; ++u)
            if (data.usages[u].textureIndex == index)
            {
                renderer.usageCountAndFlags |= kStreamingRendererRebuildBit;
                break;
            }
    }
    TextureStreamingTexture& record = data.textures[size_t(index)];
    record.texelCount = -1.0f;
    // The record goes to the front of the free list, with the old head stored in sizes[0]. Records
    // are never erased, because usages and other textures refer to records by position.
    record.sizes[0] = uint32_t(data.freeTextureHead);
    data.freeTextureHead = index;
    data.textureSlotUsed[size_t(index)] = 0;
    ++data.freeTextureCount;
    --data.textureCount;
    --m_StreamedTextureCount;
    m_StreamedTextures[size_t(index)] = nullptr;
}

// Unregistered and non-streamed textures have negative indices and report 0.
int TextureStreamingManager::GetLoadedMip(const Texture2D& texture) const
{
    const int index = texture.GetStreamingIndex();
    if (index < 0 || size_t(index) >= m_Data->textures.size())
        return 0;
    return m_Data->textures[size_t(index)].LoadedLevel();
}

// The index must lie within m_StreamedTextures; a freed slot is ignored. Levels finer than the
// global texture limit are raised to it, so asking for 0 under a limit of 1 requests 1.
void TextureStreamingManager::RequestMip(int index, int mip)
{
    Texture2D* texture = m_StreamedTextures[size_t(index)];
    if (texture == nullptr)
        return;
    const int level = std::max(mip, Texture::GetMasterTextureLimit());
    // On refusal nothing is recorded, so the texture does not count as pending and can be
    // requested again later.
    if (!m_MipCalls.requestMip(*texture, level))
        return;
    // Only the requested level changes. It differs from the loaded one until Update sees the
    // upload done, and that difference marks the request as being in flight.
    WritableData().textures[size_t(index)].SetRequestedLevel(level);
    ++m_PendingMipRequests;
}

// ---------------------------------------------------------------- renderers

void TextureStreamingManager::AddRenderer(Renderer& renderer)
{
    if (!m_Initialized || renderer.GetTextureStreamingIndex() != -1)
        return;
    TextureStreamingData& data = WritableData();
    const uint64_t total = data.usageEntriesInUse + data.usageEntriesFree;
    // Compacts once more than a fifth of the usage entries are free: 21 of 100 gives 105 > 100,
    // while 20 of 100 does not.
    if (total != 0 && data.usageEntriesFree * 5 > total)
        CompactUsages();
    const int index = int(m_Renderers.size());
    TextureStreamingRenderer record{};
    // -1 means no usage run yet. The record and the renderer pointer are appended together because
    // both arrays share one index.
    record.firstUsage = -1;
    WritableData().renderers.push_back(record);
    m_Renderers.push_back(&renderer);
    renderer.SetTextureStreamingIndex(index);
    // The forced rebuild fills in the usages now if the renderer is enabled; otherwise they are
    // built when a later refresh finds it enabled.
    RefreshRenderer(index, true);
}

void TextureStreamingManager::RemoveRenderer(Renderer& renderer)
{
    const int index = renderer.GetTextureStreamingIndex();
    if (index < 0 || size_t(index) >= m_Renderers.size() || m_Renderers[size_t(index)] != &renderer)
        return;
    TextureStreamingData& data = WritableData();
    // The run must be released before the record is overwritten by the last one, since the record
    // is what holds its position and length.
    ReleaseUsageRun(data.renderers[size_t(index)]);
    data.renderers[size_t(index)] = data.renderers.back();
    data.renderers.pop_back();
    m_Renderers[size_t(index)] = m_Renderers.back();
    m_Renderers.pop_back();
    // False when the removed renderer was the last, as nothing moved then. Otherwise the renderer
    // that took its place learns its new index.
    if (size_t(index) < m_Renderers.size())
        m_Renderers[size_t(index)]->SetTextureStreamingIndex(index);
    renderer.SetTextureStreamingIndex(-1);
}

// Writes to m_Data directly, so callers obtain WritableData first and pass a record from that same
// snapshot. The record's flags survive; only its run and count are cleared.
void TextureStreamingManager::ReleaseUsageRun(TextureStreamingRenderer& record)
{
    TextureStreamingData& data = *m_Data;
    const uint32_t count = record.UsageCount();
    if (record.firstUsage >= 0 && count != 0)
    {
        data.usageEntriesInUse -= std::min<uint64_t>(count, data.usageEntriesInUse);
        data.usageEntriesFree += count;
        // Short runs are kept for reuse, linked through their first entry.
        if (count < uint32_t(kStreamingFreeRunHeadCount))
        {
            // There is one free list for each run length, and textureIndex of the first entry
            // holds the link instead of a texture. Longer runs join no list, and their space
            // returns only through CompactUsages.
            data.usages[size_t(record.firstUsage)].textureIndex = data.freeRunHeads[count];
            data.freeRunHeads[count] = record.firstUsage;
        }
        // Starts at 1 for short runs so that the link just written in entry 0 is not overwritten.
        for (uint32_t u = count < uint32_t(kStreamingFreeRunHeadCount) ? 1 : 0; u < count; ++u)
            data.usages[size_t(record.firstUsage) + u].textureIndex = -1;
    }
    record.firstUsage = -1;
    record.usageCountAndFlags &= ~kStreamingRendererCountMask;
}

// Copies the live runs end to end and moves each renderer to its new start. With runs at 0 to 2
// and 5 to 6 and entries 3 and 4 free, the second run then starts at 3. Positions in the usage
// array saved before this call are no longer valid.
void TextureStreamingManager::CompactUsages()
{
    TextureStreamingData& data = WritableData();
    dynamic_array<TextureStreamingUsage> packed(data.label);
    packed.reserve(size_t(data.usageEntriesInUse), true);
    for (TextureStreamingRenderer& renderer : data.renderers)
    {
        if (renderer.firstUsage < 0)
            continue;
        const int32_t first = int32_t(packed.size());
        const size_t end = std::min<size_t>(size_t(renderer.firstUsage) + renderer.UsageCount(), data.usages.size());
        for (size_t u = size_t(renderer.firstUsage); u < end; ++u)
            packed.push_back(data.usages[u]);
        renderer.firstUsage = first;
    }
    data.usages.swap(packed);
    // The free lists hold positions in the old array, so they are emptied along with the free
    // count.
    std::fill(std::begin(data.freeRunHeads), std::end(data.freeRunHeads), -1);
    data.usageEntriesInUse = data.usages.size();
    data.usageEntriesFree = 0;
}

void TextureStreamingManager::RefreshRenderer(int index, bool forceRebuild)
{
    Renderer* renderer = m_Renderers[size_t(index)];
    // Everything is read from the renderer before the record is touched: the bounds update
    // may call out.
    const GameObject* gameObject = renderer->GetGameObjectPtr();
    const bool enabled = gameObject != nullptr && gameObject->IsActive() && renderer->GetEnabled() && renderer->IsInScene();
    AABB bounds;
    float scale = 1.0f;
    if (enabled)
    {
        bounds = renderer->GetWorldBoundsCopy();
        if (Transform* transform = renderer->GetGameObject().GetTransformPtr())
        {
            Matrix4x4f matrix;
            transform->GetLocalToWorldMatrix(matrix);
            scale = RendererScale(matrix);
        }
    }
    // The calls above may have added or removed renderers. If this place now belongs to another
    // one, writing here would put this renderer's bounds on the wrong record.
    if (size_t(index) >= m_Renderers.size() || m_Renderers[size_t(index)] != renderer)
        return;
    TextureStreamingRenderer& record = WritableData().renderers[size_t(index)];
    const bool wasEnabled = (record.usageCountAndFlags & kStreamingRendererEnabledBit) != 0;
    record.usageCountAndFlags = (record.usageCountAndFlags & ~kStreamingRendererEnabledBit) | (enabled ? kStreamingRendererEnabledBit : 0u);
    // Usages are not kept up to date while a renderer is disabled, so they are rebuilt when it
    // becomes enabled again. RemoveTexture can set the same bit, which then stays until a refresh
    // finds the renderer enabled.
    if (enabled && (!wasEnabled || forceRebuild))
        record.usageCountAndFlags |= kStreamingRendererRebuildBit;
    // A disabled renderer keeps its old bounds and usages; only the enabled bit tells the
    // difference.
    if (!enabled)
        return;
    const Vector3f& center = bounds.GetCenter();
    const Vector3f& extent = bounds.GetExtent();
    record.boundsCenter[0] = center.x;
    record.boundsCenter[1] = center.y;
    record.boundsCenter[2] = center.z;
    record.boundsExtents[0] = extent.x;
    record.boundsExtents[1] = extent.y;
    record.boundsExtents[2] = extent.z;
    record.scale = scale;
    if ((record.usageCountAndFlags & kStreamingRendererRebuildBit) != 0)
        RebuildUsages(index);
}

void TextureStreamingManager::RebuildUsages(int index)
{
    Renderer& renderer = *m_Renderers[size_t(index)];
    // Gathered first: following the material and texture references may load them (and a
    // loaded texture joins the records).
    struct Use
    {
        Texture2D* texture;
        float density;
    };
    dynamic_array<Use> uses(kMemTempAlloc);
    const Mesh* mesh = nullptr;
    if (renderer.IsDerivedFrom(MeshRenderer::GetTypeStatic()))
        mesh = static_cast<MeshRenderer&>(renderer).GetSharedMesh();
    auto add = [&](Texture* texture, int uvChannel, float tilingX, float tilingY) {
        if (texture == nullptr || !texture->IsDerivedFrom(Texture2D::GetTypeStatic()))
            return;
        // Without a mesh there is no UV metric, and 1 leaves just the tiling term. Material
        // textures use channel 0 and lightmaps channel 1.
        const float metric = mesh != nullptr ? mesh->GetUVDistributionMetric(uvChannel) : 1.0f;
        uses.push_back(Use{static_cast<Texture2D*>(texture), UsageDensity(metric, tilingX, tilingY)});
    };
    for (int32_t slot = 0; slot < renderer.GetMaterialCount(); ++slot)
    {
        Material* material = renderer.GetMaterial(slot);
        if (material == nullptr)
            continue;
        for (const auto& entry : material->GetSavedProperties().m_TexEnvs)
            add(entry.second.m_Texture, 0, entry.second.m_Scale.x, entry.second.m_Scale.y);
    }
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    const uint16_t lightmapIndex = renderer.GetLightmapIndex();
    // An index past the end of the lightmap list means the renderer has none.
    if (lightmaps != nullptr && lightmapIndex < lightmaps->GetLightmaps().size())
    {
        const LightmapData& lightmap = lightmaps->GetLightmaps()[lightmapIndex];
        const Vector4f& scaleOffset = renderer.GetLightmapTilingOffset();
        add(lightmap.m_Lightmap, 1, scaleOffset.x, scaleOffset.y);
        add(lightmap.m_DirLightmap, 1, scaleOffset.x, scaleOffset.y);
    }

    // Taken only now, since the gathering above can add textures, and that can replace the
    // snapshot or grow its arrays.
    TextureStreamingData& data = WritableData();
    TextureStreamingRenderer& record = data.renderers[size_t(index)];
    ReleaseUsageRun(record);
    record.usageCountAndFlags &= ~kStreamingRendererRebuildBit;
    dynamic_array<TextureStreamingUsage> usages(kMemTempAlloc);
    for (const Use& use : uses)
    {
        const int textureIndex = use.texture->GetStreamingIndex();
        // Drops textures that are not streamed, whose indices are negative. A texture used by two
        // materials is kept twice, as each use has its own density.
        if (textureIndex < 0 || size_t(textureIndex) >= data.textures.size() || !data.textures[size_t(textureIndex)].IsInUse())
            continue;
        data.textures[size_t(textureIndex)].loadedMip |= kStreamingUsedByRendererBit;
        usages.push_back(TextureStreamingUsage{textureIndex, use.density});
    }
    // The count shares one word with the flags, so it is cut to what its bits can hold.
    const uint32_t count = uint32_t(std::min<size_t>(usages.size(), kStreamingRendererCountMask));
    if (count == 0)
        return;
    int32_t first = -1;
    // Only a free run of exactly this length is reused; its first entry supplies the next list
    // head. Otherwise the run is appended at the end, even if longer free runs exist.
    if (count < uint32_t(kStreamingFreeRunHeadCount) && data.freeRunHeads[count] >= 0)
    {
        first = data.freeRunHeads[count];
        data.freeRunHeads[count] = data.usages[size_t(first)].textureIndex;
        data.usageEntriesFree -= std::min<uint64_t>(count, data.usageEntriesFree);
    }
    else
    {
        first = int32_t(data.usages.size());
        data.usages.resize_uninitialized(data.usages.size() + count);
    }
    std::copy(usages.begin(), usages.begin() + count, data.usages.begin() + first);
    data.usageEntriesInUse += count;
    record.firstUsage = first;
    // Run start and count are set together after the entries are copied, which keeps the record's
    // range within the array.
    record.usageCountAndFlags = (record.usageCountAndFlags & ~kStreamingRendererCountMask) | count;
}

// ---------------------------------------------------------------- frame

void TextureStreamingManager::RefreshTotals()
{
    // Adds the size at the currently loaded level for each record in use, then the non-streamed
    // memory. A request in flight still counts at its old level.
    uint64_t current = 0;
    for (const TextureStreamingTexture& record : m_Data->textures)
        if (record.IsInUse())
            current += record.LevelSize(std::max(record.LoadedLevel(), 0));
    m_CurrentTotal = int64_t(current + m_NonStreamedMemory);
}

// Appends to m_Cameras without clearing it, so cameras already in the list stay. Update empties it
// at the end of each frame.
void TextureStreamingManager::GatherCameras()
{
    if (!(m_AddAllCamerasAllowed && QualityAddAllCameras()))
        return;
    RenderManager* renderManager = GetRenderManagerPtr();
    if (renderManager == nullptr)
        return;
    for (const auto* list : {&renderManager->GetOnscreenCameras(), &renderManager->GetOffscreenCameras()})
    {
        for (const PPtr<Camera>& reference : *list)
        {
            Camera* camera = reference;
            if (camera == nullptr)
                continue;
            TextureStreamingCamera record{};
            record.identifier = uint32_t(camera->GetInstanceID());
            const Vector3f position = camera->GetPosition();
            record.position[0] = position.x;
            record.position[1] = position.y;
            record.position[2] = position.z;
            record.fieldOfView = camera->GetFieldOfView();
            record.pixelHeight = int32_t(camera->GetPixelRect().height);
            record.mipBias = 0.0f;
            record.aspect = camera->GetAspect();
            m_Cameras.push_back(record);
        }
    }
}

void TextureStreamingManager::ScheduleJob()
{
    // With no textures or no renderers there is nothing to weigh, and the snapshot stays unshared.
    if (m_Data->textures.empty() || m_Data->renderers.empty())
        return;
    TextureStreamingData& data = WritableData();
    data.RefreshSlotUsed();
    m_Results->SetRenderers(int32_t(data.renderers.size()), m_RenderersPerFrame);
    m_Results->updateListCapacity = MaxFileIORequests();
    const int mipLimit = Texture::GetMasterTextureLimit();
    // Update refreshes the renderers of this same slice just before, so the job gets the slice
    // with the newest bounds. A counter beyond the current number of slices falls back to 0.
    m_JobData.sliceIndex = m_SliceCounter < m_Results->sliceCount ? m_SliceCounter : 0;
    m_JobData.memoryBudget = m_MemoryBudget;
    m_JobData.nonStreamedMemory = m_NonStreamedMemory;
    m_JobData.mipLimit = mipLimit;
    m_JobData.maxLevelReduction = std::max(QualityMaxLevelReduction(), mipLimit);
    m_JobData.forceReduce = m_DiscardUnusedMips ? 1 : 0;
    m_JobData.cameras = m_Cameras;
    // The job's own reference. From here on a main-thread write clones the snapshot, so the job
    // keeps reading unchanged records.
    data.Retain();
    m_JobData.data = &data;
    m_JobData.results = m_Results;
    ::ScheduleJob(m_JobFence, &RunTextureStreamingJob, &m_JobData);
}

void TextureStreamingManager::RunLoadAllPass()
{
    const int mipLimit = Texture::GetMasterTextureLimit();
    // Requests still in flight use up part of the limit: with 1024 allowed and 1000 pending, 24
    // may start now.
    int allowed = std::max(MaxFileIORequests() - m_PendingMipRequests, 0);
    const size_t count = m_Data->textures.size();
    // The job's order is used only if it covers exactly the current records; after textures were
    // appended it may not, and plain index order is taken.
    const bool ordered = m_Results->sortOrder.size() == count;
    bool pending = false;
    for (size_t i = 0; i < count; ++i)
    {
        const int index = ordered ? m_Results->sortOrder[i] : int(i);
        const TextureStreamingTexture& record = m_Data->textures[size_t(index)];
        if (!record.IsInUse() || m_StreamedTextures[size_t(index)] == nullptr)
            continue;
        // The pass stays pending while a texture is coarser than the limit or has a request in
        // flight, so later Updates come back to it.
        if (record.LoadedLevel() > mipLimit || (record.requestedMip & 0x7F) != (record.loadedMip & 0x7F))
            pending = true;
        // A texture whose request already reaches the limit is passed over, so it uses none of the
        // allowance while its upload runs.
        if (record.LoadedLevel() > mipLimit && record.RequestedLevel() > mipLimit && allowed > 0)
        {
            RequestMip(index, mipLimit);
            --allowed;
        }
    }
    m_LoadAllPending = pending;
}

void TextureStreamingManager::SyncJob()
{
    SyncFence(m_JobFence);
}

// The order matters: the fence makes results and job data readable, finished uploads free part of
// the IO limit for new requests, and all record changes come before ScheduleJob, as later ones
// would force a clone.
void TextureStreamingManager::Update()
{
    if (!m_Initialized)
        return;
    SyncFence(m_JobFence);
    // Has to come before the change list is read, so that a new texture in a reused record does
    // not take over its predecessor's result.
    for (int32_t index : m_ReusedTextureRecords)
        m_Results->ForgetTexture(index);
    m_ReusedTextureRecords.clear();

    // Requests finish as their textures report the change done.
    if (m_PendingMipRequests > 0)
    {
        // Counted afresh from the records, so requests of textures removed in the meantime drop
        // out by themselves.
        m_PendingMipRequests = 0;
        for (size_t i = 0; i < m_StreamedTextures.size(); ++i)
        {
            Texture2D* texture = m_StreamedTextures[i];
            if (texture == nullptr)
                continue;
            const TextureStreamingTexture& record = m_Data->textures[i];
            if ((record.requestedMip & 0x7F) == (record.loadedMip & 0x7F))
                continue;
            // Read before WritableData, which may replace the snapshot that record points into.
            const int requested = record.RequestedLevel();
            if (m_MipCalls.isMipChangeDone(*texture))
                WritableData().textures[i].SetLoadedLevel(requested);
            else
                ++m_PendingMipRequests;
        }
    }

    if (IsRunning())
    {
        const size_t count = m_Results->textureResults.size();
        m_WishedTotal = m_JobData.outWishedTotal;
        m_AssignedTotal = m_JobData.outAssignedTotal;
        RefreshTotals();

        // Apply the last job's change list, within the file IO requests left.
        const int allowed = std::clamp(MaxFileIORequests() - m_PendingMipRequests, 0, m_Results->updateListLength);
        for (int i = 0; i < allowed; ++i)
        {
            const int index = m_Results->updateList[size_t(i)];
            // The list dates from the last job: a texture may have been removed since, or have no
            // result yet.
            if (index < 0 || size_t(index) >= m_StreamedTextures.size() || m_StreamedTextures[size_t(index)] == nullptr || size_t(index) >= count)
                continue;
            const TextureStreamingTexture& record = m_Data->textures[size_t(index)];
            // One request at a time for each texture; a texture whose levels differ is still
            // uploading.
            if ((record.requestedMip & 0x7F) != (record.loadedMip & 0x7F))
                continue;
            const int budgeted = m_Results->textureResults[size_t(index)].budgetedMip;
            if (budgeted != record.LoadedLevel())
                RequestMip(index, budgeted);
        }
        // Entries beyond the limit are discarded, not carried over. The reset also prevents the
        // same list from being applied twice if no new job is scheduled.
        m_Results->updateListLength = 0;

        const uint64_t usageTotal = m_Data->usageEntriesInUse + m_Data->usageEntriesFree;
        // Stricter than AddRenderer: here more than a tenth free is enough, and the job is not yet
        // sharing the snapshot.
        if (usageTotal != 0 && m_Data->usageEntriesFree * 10 > usageTotal)
            CompactUsages();

        // Refresh this frame's slice of the renderers.
        m_Results->SetRenderers(int32_t(m_Renderers.size()), m_RenderersPerFrame);
        if (m_SliceCounter >= m_Results->sliceCount)
            m_SliceCounter = 0;
        // With 100 renderers to a slice and 250 in all, slice 2 covers 200 to 249, the end being
        // cut to the list. Each frame takes the next slice, so bounds of other renderers can be
        // several frames old.
        const size_t begin = size_t(m_SliceCounter) * size_t(m_Results->renderersPerSlice);
        const size_t end = std::min(m_Renderers.size(), begin + size_t(m_Results->renderersPerSlice));
        for (size_t r = begin; r < end; ++r)
            RefreshRenderer(int(r), false);

        GatherCameras();
        ScheduleJob();
        if (++m_SliceCounter >= m_Results->sliceCount)
            m_SliceCounter = 0;
    }
    else
    {
        if (m_LoadAllPending)
            RunLoadAllPass();
        // With streaming off the totals are recomputed only after a change set m_Dirty, while the
        // running branch does it every frame.
        if (m_Dirty)
        {
            RefreshTotals();
            m_Dirty = false;
        }
    }
    m_Cameras.clear();
}
