/*
 * Computes bone and skin matrices for skinned renderers and keeps the per-slot caches this needs.
 * A request takes one of three ways: the skinning hook for renderers with only mesh skin bones,
 * the slot's cache when it is present and unmarked, or else a lookup of each bone by instance ID.
 * Slots are also chained into hash buckets by cache key, so that removing a renderer can tell
 * whether another one still uses the same hierarchy. The slot arrays, the chains and the rebuild
 * bits have to stay in step, and SetSlot, MarkForRebuild and RemoveRenderer change them together.
 */
#include "Runtime/Graphics/Mesh/SkinnedMeshRendererManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Simd/MatrixKernels.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <atomic>
#include <cstring>

namespace
{
    // These paths and line numbers are handed to the allocator as the place of an allocation. They
    // are fixed values and do not follow the code when it moves.
    const char* const kManagerFile = "Runtime/Graphics/Mesh/SkinnedMeshRendererManager";
    const char* const kRendererFile = "Runtime/Graphics/Mesh/SkinnedMeshRenderer";
    constexpr int kSkinningJobRecordLine = 342;
    constexpr int kBoneScratchLine = 183;
    constexpr int kSkinScratchLine = 239;
    // Scratch of at most this many bytes (with alignment slack) lives on the stack: 31 entries.
    constexpr size_t kStackScratchLimit = 2000;

    RuntimeStatic<SkinnedMeshRendererManager> s_Manager(kMemRenderer, "Managers", "SkinnedMeshRendererManager");

    // World matrices of every cache entry, on the stack up to 31 entries, else from label 1.
    class BoneScratch
    {
    public:
        BoneScratch(uint32_t entries, int line)
        {
            const size_t bytes = size_t(entries) * sizeof(Matrix4x4f);
            // The 15 spare bytes leave room to round the start up to a multiple of 16. At 64 bytes
            // a matrix, 31 entries need 1984 + 15 = 1999 bytes and fit, while 32 entries need 2048
            // and go to the heap.
            if (bytes + 15 < kStackScratchLimit)
                m_Matrices = reinterpret_cast<Matrix4x4f*>((reinterpret_cast<uintptr_t>(m_Stack) + 15) & ~uintptr_t(15));
            else
            {
                m_Heap = AllocateLabelled(bytes, 16, kMemTempAlloc, kAllocateOptionNone, kManagerFile, line);
                m_Matrices = static_cast<Matrix4x4f*>(m_Heap);
            }
        }
        ~BoneScratch() { FreeLabelled(m_Heap, kMemTempAlloc); }
        // A copy would keep a pointer into the stack buffer of the object it was copied from.
        BoneScratch(const BoneScratch&) = delete;
        BoneScratch& operator=(const BoneScratch&) = delete;

        Matrix4x4f* Get() const { return m_Matrices; }

    private:
        unsigned char m_Stack[kStackScratchLimit];
        void* m_Heap = nullptr;
        Matrix4x4f* m_Matrices = nullptr;
    };

    // True only when the renderer lists no bones of its own while its mesh has skin bones.
    bool SkinsThroughHook(const SkinnedMeshRendererBones& renderer)
    {
        return renderer.GetFallbackBoneCount() == 0 && renderer.GetMeshSkinBoneCount() > 0;
    }
}

SkinnedMeshRendererManager& GetSkinnedMeshRendererManager()
{
    return *s_Manager;
}

SkinnedMeshRendererManager::SkinnedMeshRendererManager()
    : m_RebuildBits(kMemRenderer)
    , m_Caches(kMemRenderer)
    , m_Renderers(kMemRenderer)
    , m_NextSlot(kMemRenderer)
{
    // Slot 0 is a valid slot, so an empty chain needs -1.
    for (int32_t& head : m_BucketHeads)
        head = -1;
}

SkinnedMeshRendererManager::~SkinnedMeshRendererManager()
{
    // Only the caches are owned here; the renderers in the slots are not.
    for (SkinnedMeshBoneCache* cache : m_Caches)
        FreeLabelled(cache, kMemDefault);
}

uint32_t SkinnedMeshRendererManager::BucketOf(int32_t key)
{
    // The mask works because the bucket count is a power of two. Different keys can land in one
    // bucket, so whoever walks a chain must compare the keys too.
    return core::hash_map_detail::Hash(key) & (kBucketCount - 1);
}

SkinnedMeshBoneCache* SkinnedMeshRendererManager::CreateBoneCache(uint32_t transformCount, uint32_t outputCount)
{
    // One block holds the struct, then parents, local offsets and outputs. For 6 entries and 5
    // outputs, (6 * 2 + 5) * 4 = 68 bytes follow the struct, and a single free releases
    // everything.
    const size_t bytes = sizeof(SkinnedMeshBoneCache) + (size_t(transformCount) * 2 + outputCount) * sizeof(uint32_t);
    SkinnedMeshBoneCache* cache = static_cast<SkinnedMeshBoneCache*>(AllocateLabelled(bytes, 16, kMemDefault, kAllocateOptionNone, kManagerFile, __LINE__));
    // Until the caller fills it, the cache is not valid, has no hierarchy, and every entry has the
    // root as parent.
    std::memset(static_cast<void*>(cache), 0, bytes);
    uint32_t* arrays = reinterpret_cast<uint32_t*>(cache + 1);
    cache->transformCount = transformCount;
    cache->maxOutputCount = outputCount;
    cache->parentIndices = arrays;
    cache->localOffsets = arrays + transformCount;
    cache->outputIndices = arrays + 2 * size_t(transformCount);
    return cache;
}

void SkinnedMeshRendererManager::EnsureSlot(int32_t slot)
{
    // The slot must not be negative. The arrays grow together, so the size of m_Caches stands for
    // all of them.
    const size_t size = size_t(slot) + 1;
    if (m_Caches.size() >= size)
        return;
    m_Caches.resize_initialized(size, nullptr);
    m_Renderers.resize_initialized(size, nullptr);
    m_NextSlot.resize_initialized(size, -1);
    // Rounded up to whole words: 33 slots need two.
    m_RebuildBits.resize_initialized((size + 31) / 32, 0u);
}

void SkinnedMeshRendererManager::SetSlot(int32_t slot, SkinnedMeshBoneCache* cache, SkinnedMeshRendererBones* renderer)
{
    EnsureSlot(slot);
    FreeLabelled(m_Caches[slot], kMemDefault);
    m_Caches[slot] = cache;
    m_Renderers[slot] = renderer;
    // The count drops only when the bit was set, which keeps it equal to the number of marked
    // slots.
    if (IsMarkedForRebuild(slot))
    {
        m_RebuildBits[size_t(slot) / 32] &= ~(1u << (slot % 32));
        --m_MarkedCount;
    }
    if (cache != nullptr)
    {
        int32_t& head = m_BucketHeads[BucketOf(cache->key)];
        // The slot goes to the front of its bucket. Its own link is written before the head, so
        // the rest of the chain can be reached as soon as the head names it.
        m_NextSlot[slot] = head;
        std::atomic_thread_fence(std::memory_order_release);
        head = slot;
    }
}

void SkinnedMeshRendererManager::MarkForRebuild(int32_t slot)
{
    EnsureSlot(slot);
    // Slot 37 is bit 5 of word 1.
    uint32_t& word = m_RebuildBits[size_t(slot) / 32];
    const uint32_t bit = 1u << (slot % 32);
    if ((word & bit) == 0)
        ++m_MarkedCount;
    word |= bit;
}

bool SkinnedMeshRendererManager::IsMarkedForRebuild(int32_t slot) const
{
    // A negative slot, or one beyond the words allocated so far, counts as unmarked.
    return slot >= 0 && size_t(slot) / 32 < m_RebuildBits.size() && (m_RebuildBits[size_t(slot) / 32] & (1u << (slot % 32))) != 0;
}

SkinnedMeshBoneCache* SkinnedMeshRendererManager::GetCache(int32_t slot) const
{
    return slot >= 0 && size_t(slot) < m_Caches.size() ? m_Caches[slot] : nullptr;
}

SkinnedMeshRendererBones* SkinnedMeshRendererManager::GetRenderer(int32_t slot) const
{
    return slot >= 0 && size_t(slot) < m_Renderers.size() ? m_Renderers[slot] : nullptr;
}

int32_t SkinnedMeshRendererManager::GetBucketHead(int32_t key) const
{
    return m_BucketHeads[BucketOf(key)];
}

int32_t SkinnedMeshRendererManager::GetNextSlot(int32_t slot) const
{
    // There is no range check, so the slot must come from a bucket chain or have been ensured
    // before.
    return m_NextSlot[slot];
}

void SkinnedMeshRendererManager::RemoveRenderer(SkinnedMeshRendererBones& renderer)
{
    const int32_t slot = renderer.GetManagerSlot();
    if (slot < 0)
        return;
    // Marking also grows the arrays to the slot, which makes the indexing below valid.
    MarkForRebuild(slot);
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    if (SkinnedMeshBoneCache* cache = m_Caches[slot])
    {
        std::atomic_thread_fence(std::memory_order_acquire);
        // Walking by the address of the link treats the head and the inner links alike: whichever
        // names this slot is set to its successor.
        int32_t* link = &m_BucketHeads[BucketOf(cache->key)];
        while (*link != -1 && *link != slot)
            link = &m_NextSlot[*link];
        if (*link == slot)
            *link = m_NextSlot[slot];
        m_NextSlot[slot] = -1;
        // This search runs after the unlinking, so the leaving slot cannot count itself as a user.
        bool shared = false;
        for (int32_t other = m_BucketHeads[BucketOf(cache->key)]; other != -1 && !shared; other = m_NextSlot[other])
            shared = m_Caches[other] != nullptr && m_Caches[other]->key == cache->key;
        std::atomic_thread_fence(std::memory_order_release);
        if (!shared && m_BoneHierarchySystem != -1 && cache->hierarchy != nullptr)
            dispatch.SetSystemInterested(*cache->hierarchy, 0, m_BoneHierarchySystem, false);
    }
    const TransformAccess own = renderer.GetRendererTransformAccess();
    if (m_RendererTransformSystem != -1 && own.hierarchy != nullptr)
        dispatch.SetSystemInterested(*own.hierarchy, own.index, m_RendererTransformSystem, false);
    // Freed last, because the key and the hierarchy were read from the cache above. The renderer
    // keeps its slot number, so a second removal finds no cache and leaves the marked count as it
    // is.
    FreeLabelled(m_Caches[slot], kMemDefault);
    m_Caches[slot] = nullptr;
    m_Renderers[slot] = nullptr;
}

// One forward pass over the cache: entry 0 is root, each other entry its parent's matrix times
// its local TRS; out[k] is the matrix of output k (times bind pose k for skin matrices).
template<bool kSkin>
bool SkinnedMeshRendererManager::ComputeCached(const SkinnedMeshBoneCache& cache, const Matrix4x4f& root, const Matrix4x4f* bindposes, Matrix4x4f* out, uint32_t count, int line)
{
    // Refused before anything is written to out.
    if (cache.maxOutputCount < count)
        return false;
    SyncTransformHierarchy(*cache.hierarchy);
    BoneScratch scratch(cache.transformCount, line);
    Matrix4x4f* world = scratch.Get();
    // Everything descends from entry 0, so placing the root matrix here multiplies it into every
    // bone in the same pass.
    root.Copy(world[0]);
    const char* local = reinterpret_cast<const char*>(cache.hierarchy->m_Local);
    Matrix4x4f matrix;
    // Parents have lower numbers than their children, so world[parent] is ready when it is needed.
    for (uint32_t i = 1; i < cache.transformCount; ++i)
    {
        const TransformTRS& trs = *reinterpret_cast<const TransformTRS*>(local + cache.localOffsets[i]);
        matrix.SetTRS(trs.t, trs.q, trs.s);
        MatrixKernels::Product(world[cache.parentIndices[i]], matrix, world[i]);
    }
    for (uint32_t k = 0; k < count; ++k)
    {
        if constexpr (kSkin)
            MatrixKernels::Product(world[cache.outputIndices[k]], bindposes[k], out[k]);
        else
            world[cache.outputIndices[k]].Copy(out[k]);
    }
    // The matrices are written even when this returns false.
    return cache.valid != 0;
}

bool SkinnedMeshRendererManager::CalculateBoneMatrices(SkinnedMeshRendererBones& renderer, Matrix4x4f* out, uint32_t count)
{
    if (SkinsThroughHook(renderer))
    {
        void* record = AllocateLabelled(SkinnedMeshRendererBones::kSkinningJobRecordSize, 16, kMemTempJobAlloc, kAllocateOptionNone, kRendererFile, kSkinningJobRecordLine);
        SkinnedMeshRendererBones::SkinningHook hook = renderer.GetSkinningHook();
        // Ownership of the record passes to the hook only when it is called; on failure it is
        // freed here.
        if (hook == nullptr || !renderer.PrepareSkinningJob(record, out, count))
        {
            FreeLabelled(record, kMemTempJobAlloc);
            return false;
        }
        hook(record);
        return true;
    }
    const int32_t slot = renderer.GetManagerSlot();
    if (slot >= 0 && !IsMarkedForRebuild(slot))
    {
        // Once a cache is used its answer is final, and a false result does not lead on to the
        // fallback bones.
        if (const SkinnedMeshBoneCache* cache = GetCache(slot))
            return ComputeCached<false>(*cache, Matrix4x4f::identity, nullptr, out, count, kBoneScratchLine);
    }
    const int32_t* bones = renderer.GetFallbackBoneIDs();
    if (count == 0 || renderer.GetFallbackBoneCount() < count)
        return false;
    bool resolved = false;
    for (uint32_t k = 0; k < count; ++k)
    {
        Object* object = Object::IDToPointer(bones[k]);
        // The type is checked before the cast, since an ID may belong to some other kind of
        // object.
        if (object != nullptr && object->GetType()->IsDerivedFrom(Transform::GetTypeStatic()))
        {
            static_cast<Transform*>(object)->GetLocalToWorldMatrix(out[k]);
            resolved = true;
        }
        else
            out[k].SetIdentity();
    }
    // One bone found is enough. If none is, the result is false although out now holds identities.
    return resolved;
}

bool SkinnedMeshRendererManager::CalculateSkinMatrices(SkinnedMeshRendererBones& renderer, const Matrix4x4f& rootMatrix, const Matrix4x4f* bindposes, Matrix4x4f* out, uint32_t count)
{
    const int32_t slot = renderer.GetManagerSlot();
    // A renderer that skins through the hook is kept from its cache here too, so both calculations
    // take the same way.
    if (slot >= 0 && !IsMarkedForRebuild(slot) && !SkinsThroughHook(renderer))
    {
        if (const SkinnedMeshBoneCache* cache = GetCache(slot))
            return ComputeCached<true>(*cache, rootMatrix, bindposes, out, count, kSkinScratchLine);
    }
    if (!CalculateBoneMatrices(renderer, out, count))
        return false;
    // The bone matrices are already in out, and each is replaced by its product in place.
    MatrixKernels::ProductArrayWithBase(rootMatrix, out, bindposes, out, count);
    return true;
}
