/*
 * Hands out temporary render textures and device buffers and takes them back, so that a request
 * first looks for an idle object of the same shape and only then makes a new one. Idle objects
 * hang in hash maps from shape to a circular list. Textures that are handed out stay on an in-use
 * list, while a buffer that is handed out has no record here until it is released. Released
 * buffers may first wait in one of four delay buckets. Each half counts its own ticks, advanced by
 * its GarbageCollect, and ages idle entries against them. EndOfFrame drains the due bucket and
 * then collects both halves.
 */
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureCameraHooks.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureInternal.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Logging/LogTiers.h"

#include <xxhash.h>

#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#define TRELM_LOG_SOURCE "Runtime/Graphics/RenderTexture"

namespace RenderBufferPool
{
    constexpr uint32_t kHashSeed = 0x8f37154bu;
    // Hide flags of a temporary: not saved, not shown, not unloaded with unused assets.
    constexpr uint32_t kTempHideFlags = 125;

    // Hashes the raw bytes of the descriptor, so equal descriptors find each other only when all
    // their bytes match, including any padding.
    struct DescHash
    {
        size_t operator()(const RenderTextureDesc& desc) const { return XXH32(&desc, sizeof(desc), kHashSeed); }
    };

    // The shape of a buffer: a free buffer serves a request only when all three values are equal.
    struct BufferKey
    {
        uint64_t size;
        uint32_t targetBits;
        uint32_t stride;
        bool operator==(const BufferKey& other) const = default;
    };
    // The members take 8 + 4 + 4 bytes, so a size of 16 proves there is no padding whose stray
    // bytes could give equal keys different hashes.
    static_assert(sizeof(BufferKey) == 16, "the buffer key is hashed as one 16-byte block");

    struct BufferKeyHash
    {
        size_t operator()(const BufferKey& key) const { return XXH32(&key, sizeof(key), kHashSeed); }
    };

    // Record of a buffer that is free or queued. It is made at release and freed when the buffer
    // is handed out again or deleted.
    struct BufferEntry
    {
        BufferEntry* prev = nullptr;
        BufferEntry* next = nullptr;
        GfxBuffer* buffer = nullptr;
        int32_t lastReleaseTick = 0;
        BufferKey key{};
    };

    // Circular doubly linked lists addressed by their head (the most recently filed entry);
    // head->prev is the oldest.
    template<class Entry>
    void PushFront(Entry*& head, Entry* entry)
    {
        // A single entry is its own neighbour on both sides, which is how Unlink recognises the
        // last one.
        if (head == nullptr)
            entry->prev = entry->next = entry;
        else
        {
            entry->next = head;
            entry->prev = head->prev;
            // The old tail is reached through head->prev, so this must run before the next line
            // overwrites that pointer.
            head->prev->next = entry;
            head->prev = entry;
        }
        head = entry;
    }

    // The entry must be on the list that head addresses: a lone entry of another list would clear
    // this head and leave its own pointing at it.
    template<class Entry>
    void Unlink(Entry*& head, Entry* entry)
    {
        if (entry->next == entry)
            head = nullptr;
        else
        {
            entry->prev->next = entry->next;
            entry->next->prev = entry->prev;
            // When the head goes, the entry filed just before it takes its place, so the
            // newest-first order holds.
            if (head == entry)
                head = entry->next;
        }
        entry->prev = entry->next = nullptr;
    }

    // Walks the whole ring, so the cost grows with the length of the list.
    template<class Entry>
    int CountList(const Entry* head)
    {
        if (head == nullptr)
            return 0;
        int count = 1;
        // The ring has no null end; coming back to the head is the only stop.
        for (const Entry* entry = head->next; entry != head; entry = entry->next)
            ++count;
        return count;
    }

    // The age test of both halves: negative (the tick wrapped) or above maxAge.
    bool IsTooOld(uint32_t tick, int32_t lastReleaseTick, int maxAge)
    {
        // Unsigned subtraction keeps the age right across the wrap of the counter: tick 2 and a
        // release at 0xFFFFFFFD give 5. With maxAge 15, an age of 15 is kept and 16 is too old.
        const int32_t age = int32_t(tick - uint32_t(lastReleaseTick));
        return age < 0 || age > maxAge;
    }

    // These free the record only, never the texture or buffer it names. The memory label has to
    // match the one used when the entry was allocated.
    void Free(RenderBufferTextureEntry* entry) { TRELM_DELETE(entry, kMemTexture); }
    void Free(BufferEntry* entry) { TRELM_DELETE(entry, kMemGfxDevice); }

    // Looks the object up by ID at the last moment, so one that has gone in the meantime is
    // skipped.
    void DestroyTextureByID(int32_t instanceID)
    {
        if (Object* object = Object::IDToPointer(instanceID))
            Object::DestroyObject(object);
    }
}

namespace RBP = RenderBufferPool;

// ---------------------------------------------------------------- textures
struct RenderBufferManager::Textures::State
{
    // A key is present only while its list has at least one entry. GetTempBufferFromDesc uses the
    // head without a null test, so whoever takes the last entry must erase the key too.
    std::unordered_map<RenderTextureDesc, RenderBufferTextureEntry*, RBP::DescHash> free;
    // Textures now with a caller. Collection never walks this list, but DropEntries empties it as
    // well.
    RenderBufferTextureEntry* inUse = nullptr;
};

RenderBufferManager::Textures::Textures() : m_State(std::make_unique<State>()) {}

RenderBufferManager::Textures::~Textures()
{
    // Textures outlive nothing here: entries still filed are only freed (Cleanup destroys).
    for (auto& [key, head] : m_State->free)
        while (head != nullptr)
        {
            RenderBufferTextureEntry* entry = head;
            RBP::Unlink(head, entry);
            RBP::Free(entry);
        }
    while (m_State->inUse != nullptr)
    {
        RenderBufferTextureEntry* entry = m_State->inUse;
        RBP::Unlink(m_State->inUse, entry);
        RBP::Free(entry);
    }
}

int RenderBufferManager::Textures::GetFreeCount() const
{
    int count = 0;
    for (const auto& [key, head] : m_State->free)
        count += RBP::CountList(head);
    return count;
}

int RenderBufferManager::Textures::GetInUseCount() const
{
    return RBP::CountList(m_State->inUse);
}

// Settles the size, refuses what cannot be served, then reuses a free texture or creates one. The
// descriptor is a copy because it is rewritten before it serves as the key.
RenderTexture* RenderBufferManager::Textures::GetTempBufferFromDesc(RenderTextureDesc desc)
{
    // The flag follows the colour format whatever the caller set, so one format cannot be asked
    // for under two different flags.
    desc.Set(kRTFlagSRGB, IsSRGBFormat(uint32_t(desc.colorFormat)));
    // One size below 1 is enough to take both from the camera: 512 x 0 under a 1920 x 1080 camera
    // gives 1920 x 1080.
    if (desc.width < 1 || desc.height < 1)
    {
        if (desc.dimension == kRTDimensionCube)
            return nullptr;
        RectInt camera{};
        const RenderTextureCameraHooks& hooks = GetRenderTextureCameraHooks();
        if (hooks.currentCameraPixelRect == nullptr || !hooks.currentCameraPixelRect(camera))
            return nullptr;
        // A negative size is a divisor: -2 under a camera 1920 wide gives 1920 / 2 = 960. Zero or
        // a positive width takes the full camera width.
        desc.width = desc.width < 0 ? camera.width / -desc.width : camera.width;
        desc.height = desc.height < 0 ? camera.height / -desc.height : camera.height;
    }
    // The division can reach 0, for example 1920 / 4000, so the result is raised to 1.
    desc.width = std::max(desc.width, 1);
    desc.height = std::max(desc.height, 1);
    // A power of two shares no bit with the number below it: 64 & 63 is 0, while 96 & 95 is 64.
    const auto powerOfTwo = [](int value) { return (value & (value - 1)) == 0; };
    if (desc.dimension == kRTDimensionCube && (desc.width != desc.height || !powerOfTwo(desc.width)))
        return nullptr;
    if (desc.antiAliasing < 1)
        return nullptr;
    RenderTexture::SanitizeDesc(desc);
    // A failed validation does not refuse the request. It only keeps a new texture from being
    // created on the device further down.
    const bool valid = RenderTexture::ValidateDesc(desc, GetGraphicsCaps(), nullptr);

    // The most recently released texture of the shape; entries whose texture is gone are freed.
    for (auto found = m_State->free.find(desc); found != m_State->free.end(); found = m_State->free.find(desc))
    {
        RenderBufferTextureEntry* entry = found->second;
        // Passing the map's own value as the head lets Unlink update the map in place.
        RBP::Unlink(found->second, entry);
        if (found->second == nullptr)
            m_State->free.erase(found);
        RenderTexture* rt = dynamic_cast<RenderTexture*>(Object::IDToPointer(entry->instanceID));
        // An entry counts only if its texture still exists and still points back at it; otherwise
        // the record is stale, and the loop looks the key up afresh because the erase above ended
        // the iterator.
        if (rt == nullptr || rt->GetTempEntry() != entry)
        {
            RBP::Free(entry);
            continue;
        }
        entry->inUse = true;
        RBP::PushFront(m_State->inUse, entry);
        TextureSettings& settings = rt->GetSettingsForWriting();
        // The last user may have changed the sampling state, so a reused texture starts from the
        // defaults again, with clamped edges and no anisotropy.
        settings = TextureSettings();
        settings.m_WrapU = settings.m_WrapV = settings.m_WrapW = TextureSettings::kWrapClamp;
        settings.m_Aniso = 0;
        rt->ApplySettings();
        if (desc.Has(kRTFlagCreatedFromScript))
            RenderTexture::DiscardContents(rt, true, true);
        rt->SetFlipSign(true);
        return rt;
    }

    // Counts creations and not requests, so a reused texture keeps the number in its name.
    ++m_CreatedCount;
    RenderTexture* rt = CreateObjectFromCode<RenderTexture>();
    rt->SetHideFlags(RBP::kTempHideFlags);
    // Three numbers of ten digits make a name of 43 characters, so 64 leaves room.
    char name[64];
    std::snprintf(name, sizeof(name), "TempBuffer %d %ix%i", m_CreatedCount, desc.width, desc.height);
    rt->SetName(name);
    rt->SetRenderTextureDesc(desc);
    rt->SetDynamicallyScalable(desc.Has(kRTFlagDynamicallyScalable) && GetGraphicsCaps().hasDynamicResolution);
    rt->AwakeFromLoad(kDefaultAwakeFromLoad);
    // A texture requested from script is handed out without its device surface, and so is one
    // whose descriptor failed validation.
    if (!desc.Has(kRTFlagCreatedFromScript) && valid)
        rt->Create(nullptr, nullptr, true);
    RenderBufferTextureEntry* entry = TRELM_NEW(RenderBufferTextureEntry, kMemTexture)();
    entry->owner = this;
    entry->lastReleaseTick = int32_t(m_Tick);
    entry->instanceID = rt->GetInstanceID();
    // Entry and texture now refer to each other. Release, reuse and collection all check this link
    // to tell a temporary from other textures.
    rt->SetTempEntry(entry);
    // A new entry starts with inUse set, so it has to go on the in-use list for a later Unlink to
    // be valid.
    RBP::PushFront(m_State->inUse, entry);
    return rt;
}

void RenderBufferManager::Textures::ReleaseTempBuffer(RenderTexture* rt)
{
    if (rt == nullptr)
        return;
    RenderBufferTextureEntry* entry = rt->GetTempEntry();
    if (entry == nullptr)
    {
        TRELM_ERROR_OBJECT(rt->GetInstanceID(), "Attempting to release a non-temporary RenderTexture as a temporary texture.");
        return;
    }
    // Written before the in-use test, so a second release restarts the age of an entry that is
    // already free.
    entry->lastReleaseTick = int32_t(m_Tick);
    // Released twice: it is already on its free list.
    if (!entry->inUse)
        return;
    RBP::Unlink(m_State->inUse, entry);
    entry->inUse = false;
    // The key is taken from the texture as it is now, and kept, so that ForgetDestroyed can find
    // the list again without relying on the texture's current descriptor.
    entry->key = rt->GetDesc();
    RBP::PushFront(m_State->free[entry->key], entry);
}

void RenderBufferManager::Textures::ForgetDestroyed(RenderTexture& rt)
{
    RenderBufferTextureEntry* entry = rt.GetTempEntry();
    if (entry == nullptr)
        return;
    // The flag tells which list holds the entry; unlinking it from the wrong one would damage
    // both.
    if (entry->inUse)
        RBP::Unlink(m_State->inUse, entry);
    else
    {
        auto found = m_State->free.find(entry->key);
        if (found != m_State->free.end())
        {
            RBP::Unlink(found->second, entry);
            if (found->second == nullptr)
                m_State->free.erase(found);
        }
    }
    // Cleared before the entry is freed, so the texture is not left pointing at released memory.
    rt.SetTempEntry(nullptr);
    RBP::Free(entry);
}

void RenderBufferManager::Textures::GarbageCollect(int maxAge)
{
    ++m_Tick;
    // Destruction runs after the walk: it reaches back into the pool.
    std::vector<int32_t> doomed;
    for (auto it = m_State->free.begin(); it != m_State->free.end();)
    {
        RenderBufferTextureEntry*& head = it->second;
        // The tail was filed first, so the walk goes from the oldest end and stops at the first
        // entry young enough to keep.
        while (head != nullptr && RBP::IsTooOld(m_Tick, head->prev->lastReleaseTick, maxAge))
        {
            RenderBufferTextureEntry* oldest = head->prev;
            RBP::Unlink(head, oldest);
            if (RenderTexture* rt = dynamic_cast<RenderTexture*>(Object::IDToPointer(oldest->instanceID)))
                if (rt->GetTempEntry() == oldest)
                    rt->SetTempEntry(nullptr);
            doomed.push_back(oldest->instanceID);
            RBP::Free(oldest);
        }
        // An emptied key is erased at once; erase returns the next position, so the walk goes on
        // without using a dead iterator.
        it = head == nullptr ? m_State->free.erase(it) : std::next(it);
    }
    for (int32_t instanceID : doomed)
        RBP::DestroyTextureByID(instanceID);
}

void RenderBufferManager::Textures::Cleanup()
{
    // DropEntries has emptied both lists before the first texture is destroyed. Textures still in
    // use are destroyed too, so callers must not keep them past this call.
    for (int32_t instanceID : DropEntries())
        RBP::DestroyTextureByID(instanceID);
}

void RenderBufferManager::Textures::ForgetAll()
{
    // The returned IDs are ignored, so the textures live on without an entry, and releasing one
    // afterwards reports the non-temporary error.
    DropEntries();
}

std::vector<int32_t> RenderBufferManager::Textures::DropEntries()
{
    std::vector<int32_t> doomed;
    auto drop = [&doomed](RenderBufferTextureEntry*& head) {
        while (head != nullptr)
        {
            RenderBufferTextureEntry* entry = head;
            RBP::Unlink(head, entry);
            if (RenderTexture* rt = dynamic_cast<RenderTexture*>(Object::IDToPointer(entry->instanceID)))
                if (rt->GetTempEntry() == entry)
                    rt->SetTempEntry(nullptr);
            doomed.push_back(entry->instanceID);
            RBP::Free(entry);
        }
    };
    for (auto& [key, head] : m_State->free)
        drop(head);
    m_State->free.clear();
    drop(m_State->inUse);
    return doomed;
}

// ---------------------------------------------------------------- buffers
struct RenderBufferManager::Buffers::State
{
    std::unordered_map<RBP::BufferKey, RBP::BufferEntry*, RBP::BufferKeyHash> free;
    // Buckets form a ring starting at m_BucketIndex, the one AdvanceDelayBuckets drains next.
    RBP::BufferEntry* buckets[4] = {};
};

RenderBufferManager::Buffers::Buffers() : m_State(std::make_unique<State>()) {}

RenderBufferManager::Buffers::~Buffers()
{
    for (auto& [key, head] : m_State->free)
        while (head != nullptr)
        {
            RBP::BufferEntry* entry = head;
            RBP::Unlink(head, entry);
            RBP::Free(entry);
        }
    for (RBP::BufferEntry*& head : m_State->buckets)
        while (head != nullptr)
        {
            RBP::BufferEntry* entry = head;
            RBP::Unlink(head, entry);
            RBP::Free(entry);
        }
}

int RenderBufferManager::Buffers::GetFreeCount() const
{
    int count = 0;
    for (const auto& [key, head] : m_State->free)
        count += RBP::CountList(head);
    return count;
}

int RenderBufferManager::Buffers::GetQueuedCount() const
{
    int count = 0;
    for (const RBP::BufferEntry* head : m_State->buckets)
        count += RBP::CountList(head);
    return count;
}

GfxBuffer* RenderBufferManager::Buffers::GetTempBuffer(uint64_t size, uint32_t targetBits, uint32_t stride)
{
    const RBP::BufferKey key{size, targetBits, stride};
    auto found = m_State->free.find(key);
    if (found != m_State->free.end())
    {
        RBP::BufferEntry* entry = found->second;
        RBP::Unlink(found->second, entry);
        if (found->second == nullptr)
            m_State->free.erase(found);
        GfxBuffer* buffer = entry->buffer;
        // Only the record goes; the buffer now belongs to the caller until it is released.
        RBP::Free(entry);
        return buffer;
    }
    // Device buffers describe their size in 32 bits.
    if (size > UINT32_MAX || !IsGfxDeviceValid())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    GfxBufferDesc desc;
    desc.size = uint32_t(size);
    desc.target = targetBits;
    desc.usage = kGfxBufferUsageDynamic;
    desc.stride = stride;
    if ((targetBits & 0x1f0u) != 0)
        desc.id = device.CreateResourceID();
    GfxBuffer* buffer = device.CreateBuffer(desc);
    if (buffer == nullptr)
    {
        // The ID was reserved before the buffer existed, so a refused creation has to give it
        // back.
        if (desc.id != 0)
            device.ReleaseResourceID(desc.id);
        return nullptr;
    }
    device.UpdateBuffer(buffer, nullptr, 0);
    return buffer;
}

namespace RenderBufferPool
{
    void FileFree(std::unordered_map<BufferKey, BufferEntry*, BufferKeyHash>& free, BufferEntry* entry, uint32_t tick)
    {
        // The age starts when the buffer becomes free, so time spent in a delay bucket does not
        // count.
        entry->lastReleaseTick = int32_t(tick);
        PushFront(free[entry->key], entry);
    }
}

// Files the buffer under a new record each time. Nothing here recognises a buffer that is already
// filed, so each one must be released once per request.
void RenderBufferManager::Buffers::ReleaseTempBuffer(GfxBuffer* buffer, int delayTicks)
{
    if (buffer == nullptr)
        return;
    RBP::BufferEntry* entry = TRELM_NEW(RBP::BufferEntry, kMemGfxDevice)();
    entry->buffer = buffer;
    // The key is read back from the buffer, so the caller need not remember what it asked for.
    entry->key = {buffer->GetSize(), buffer->GetDesc().target, buffer->GetStride()};
    if (delayTicks <= 0)
    {
        RBP::FileFree(m_State->free, entry, m_Tick);
        return;
    }
    // Delay 1 maps to the bucket drained next. With index 2, delay 3 gives (3 + 2 - 1) % 4 = 0,
    // which is drained third, after buckets 2 and 3.
    const int64_t bucket = (int64_t(delayTicks) + m_BucketIndex - 1) % 4;
    RBP::PushFront(m_State->buckets[bucket], entry);
}

void RenderBufferManager::Buffers::AdvanceDelayBuckets()
{
    RBP::BufferEntry*& head = m_State->buckets[m_BucketIndex];
    while (head != nullptr)
    {
        // Oldest first, so the latest release ends up at the front of its free list.
        RBP::BufferEntry* oldest = head->prev;
        RBP::Unlink(head, oldest);
        RBP::FileFree(m_State->free, oldest, m_Tick);
    }
    // The bucket just emptied becomes the farthest one, used for delay 4.
    m_BucketIndex = (m_BucketIndex + 1) % 4;
}

namespace RenderBufferPool
{
    void DeleteBuffer(GfxBuffer* buffer)
    {
        if (!IsGfxDeviceValid())
            return;
        GfxDevice& device = GetGfxDevice();
        // Read before the deletion, because the descriptor goes with the buffer.
        const int32_t id = buffer->GetDesc().id;
        device.DeleteBuffer(buffer);
        if (id != 0)
            device.ReleaseResourceID(id);
    }
}

void RenderBufferManager::Buffers::GarbageCollect(int maxAge)
{
    ++m_Tick;
    for (auto it = m_State->free.begin(); it != m_State->free.end();)
    {
        RBP::BufferEntry*& head = it->second;
        while (head != nullptr && RBP::IsTooOld(m_Tick, head->prev->lastReleaseTick, maxAge))
        {
            RBP::BufferEntry* oldest = head->prev;
            RBP::Unlink(head, oldest);
            // Buffers are deleted during the walk, with no list of doomed ones as for textures.
            RBP::DeleteBuffer(oldest->buffer);
            RBP::Free(oldest);
        }
        it = head == nullptr ? m_State->free.erase(it) : std::next(it);
    }
}

void RenderBufferManager::Buffers::Cleanup()
{
    // Four steps drain every bucket into the free lists and bring the index back to where it was,
    // so the loop below reaches the queued buffers too.
    for (int i = 0; i < 4; ++i)
        AdvanceDelayBuckets();
    for (auto& [key, head] : m_State->free)
        while (head != nullptr)
        {
            RBP::BufferEntry* entry = head;
            RBP::Unlink(head, entry);
            RBP::DeleteBuffer(entry->buffer);
            RBP::Free(entry);
        }
    m_State->free.clear();
}

// ---------------------------------------------------------------- the manager
RenderTexture* RenderBufferManager::GetTempBuffer(int width, int height, int volumeDepth, int depthFormat, int colorFormat, uint32_t requestFlags,
                                                  int antiAliasing, int memoryless)
{
    RenderTextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.volumeDepth = volumeDepth;
    desc.depthFormat = depthFormat;
    desc.colorFormat = colorFormat;
    desc.antiAliasing = antiAliasing;
    desc.memoryless = memoryless;
    // The cube bit wins when both shape bits are set.
    desc.dimension = (requestFlags & kTempBufferCube) != 0 ? kRTDimensionCube : (requestFlags & kTempBuffer2DArray) != 0 ? kRTDimension2DArray : kRTDimension2D;
    desc.flags = kRTFlagAutoGenerateMips | kRTFlagAllowVerticalFlip;
    if (IsSRGBFormat(uint32_t(colorFormat)))
        desc.flags |= kRTFlagSRGB;
    if ((requestFlags & kTempBufferCreatedFromScript) != 0)
        desc.flags |= kRTFlagCreatedFromScript;
    if ((requestFlags & kTempBufferDepthCreateFlag) != 0)
        desc.flags |= kRTFlagDepthCreateFlag;
    if ((requestFlags & kTempBufferRandomWrite) != 0)
        desc.flags |= kRTFlagRandomWrite;
    if ((requestFlags & kTempBufferDynamicallyScalable) != 0)
        desc.flags |= kRTFlagDynamicallyScalable;
    if ((requestFlags & kTempBufferBindMS) != 0)
        desc.flags |= kRTFlagBindMS;
    if ((requestFlags & kTempBufferMipMap) != 0)
        desc.flags |= kRTFlagMipMap;
    // Automatic mips are on by default, so this bit removes a flag where the others add one.
    if ((requestFlags & kTempBufferNoAutoMips) != 0)
        desc.flags &= ~kRTFlagAutoGenerateMips;
    return m_Textures.GetTempBufferFromDesc(desc);
}

void RenderBufferManager::GarbageCollect(int maxAge)
{
    m_Textures.GarbageCollect(maxAge);
    m_Buffers.GarbageCollect(maxAge);
}

void RenderBufferManager::EndOfFrame()
{
    // Without this step a buffer released with a delay would wait for Cleanup.
    m_Buffers.AdvanceDelayBuckets();
    // A buffer that left its bucket a moment ago already has age 1 after this call. Extra calls to
    // GarbageCollect within a frame make idle objects age faster.
    GarbageCollect(15);
}

void RenderBufferManager::Cleanup()
{
    m_Textures.Cleanup();
    m_Buffers.Cleanup();
}

void RenderBufferManager::ForgetTemporaries()
{
    m_Textures.ForgetAll();
    m_Buffers.Cleanup();
}

RenderBufferManager& GetRenderBufferManager()
{
    // Never destroyed: textures destroyed during the process's exit still reach it.
    static RenderBufferManager* manager = TRELM_NEW(RenderBufferManager, kMemGfxDevice)();
    return *manager;
}
