#pragma once
// SkinnedMeshRendererManager: for every registered skinned mesh renderer, its bones cached as a
// subset of one transform hierarchy, so bone matrices come straight from the hierarchy's local
// arrays in one forward pass (parents before children) without touching Transform objects.
//
//   Renderer ....... SkinnedMeshRendererBones: what the renderer answers (slot, fallback bones,
//                    the mesh's skin bones, the skinning hook)
//   Slots .......... per slot a bone cache and the renderer; a rebuild bit set; a 1,024-bucket
//                    index of the slots by the cache key
//   Matrices ....... CalculateBoneMatrices, CalculateSkinMatrices (64-byte column-major 4x4)
//
// Slot assignment, cache building and the two change-system registrations belong to the
// renderer's side; they fill the fields below. Main thread only.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Matrix4x4f;
struct TransformAccess;
struct TransformHierarchy;

// A renderer's bones in one hierarchy. Entry 0 is the root and has no transform; every other
// entry's parent is an earlier entry. Freed with its slot (label "Default").
struct SkinnedMeshBoneCache
{
    uint8_t valid;        // returned by the matrix computations
    int32_t key;          // the hierarchy identity the slot index hashes
    TransformHierarchy* hierarchy;
    uint32_t transformCount;
    uint32_t maxOutputCount;
    uint32_t* parentIndices;      // per entry
    uint32_t* localOffsets;       // per entry: byte offset of its TransformTRS in the local array
    uint32_t* outputIndices;      // per requested bone: the entry whose matrix it gets
};

// What the skinned mesh renderer answers the manager.
class SkinnedMeshRendererBones
{
public:
    // Takes a prepared skinning job record; the rendering side frees it.
    typedef void (*SkinningHook)(void* record);
    static constexpr size_t kSkinningJobRecordSize = 72;

    // -1 while not registered.
    virtual int32_t GetManagerSlot() const = 0;
    // The bones by transform instance ID, used when the renderer has no cache.
    virtual const int32_t* GetFallbackBoneIDs() const = 0;
    virtual size_t GetFallbackBoneCount() const = 0;
    virtual uint32_t GetMeshSkinBoneCount() const = 0;
    // The renderer's own transform (its interest is cleared on removal).
    virtual TransformAccess GetRendererTransformAccess() = 0;
    // Fills a skinning job record of kSkinningJobRecordSize bytes whose hook writes count bone
    // matrices into out; false when it cannot.
    virtual bool PrepareSkinningJob(void* record, Matrix4x4f* out, uint32_t count) = 0;
    // Null until the renderer has one.
    virtual SkinningHook GetSkinningHook() const = 0;

protected:
    ~SkinnedMeshRendererBones() = default;
};

class SkinnedMeshRendererManager
{
public:
    static constexpr int kBucketCount = 1024;

    SkinnedMeshRendererManager();
    ~SkinnedMeshRendererManager();
    SkinnedMeshRendererManager(const SkinnedMeshRendererManager&) = delete;
    SkinnedMeshRendererManager& operator=(const SkinnedMeshRendererManager&) = delete;

    // The renderer leaves the manager: its slot is marked for rebuild, unhashed and its cache
    // freed; the hierarchy's change interest goes when no other slot has the same key.
    // Nothing happens for an unregistered renderer.
    void RemoveRenderer(SkinnedMeshRendererBones& renderer);
    // count world matrices of the renderer's bones into out.
    bool CalculateBoneMatrices(SkinnedMeshRendererBones& renderer, Matrix4x4f* out, uint32_t count);
    // out[k] = rootMatrix * bone[k] * bindposes[k].
    bool CalculateSkinMatrices(SkinnedMeshRendererBones& renderer, const Matrix4x4f& rootMatrix, const Matrix4x4f* bindposes, Matrix4x4f* out, uint32_t count);

    // --- Slots, for the renderer side that fills them -----------------------------------------
    // Grows the slot arrays to hold slot.
    void EnsureSlot(int32_t slot);
    // Stores the cache (owned from now on) and the renderer in the slot, hashed by the key; the
    // slot is no longer marked.
    void SetSlot(int32_t slot, SkinnedMeshBoneCache* cache, SkinnedMeshRendererBones* renderer);
    // The cache and its arrays in one block under label "Default".
    static SkinnedMeshBoneCache* CreateBoneCache(uint32_t transformCount, uint32_t outputCount);

    void MarkForRebuild(int32_t slot);
    bool IsMarkedForRebuild(int32_t slot) const;
    uint32_t GetMarkedCount() const { return m_MarkedCount; }
    SkinnedMeshBoneCache* GetCache(int32_t slot) const;
    SkinnedMeshRendererBones* GetRenderer(int32_t slot) const;
    // The first slot of the key's bucket chain, -1 when empty; the next slot of a chain.
    int32_t GetBucketHead(int32_t key) const;
    int32_t GetNextSlot(int32_t slot) const;

    // Change-system bits (-1 until registered).
    int32_t m_BoneHierarchySystem = -1;
    int32_t m_RendererTransformSystem = -1;

    // Robert Jenkins' 32-bit integer hash, low 10 bits.
    static uint32_t BucketOf(int32_t key);

private:
    template<bool kSkin>
    bool ComputeCached(const SkinnedMeshBoneCache& cache, const Matrix4x4f& root, const Matrix4x4f* bindposes, Matrix4x4f* out, uint32_t count, int line);

    dynamic_array<uint32_t> m_RebuildBits;
    uint32_t m_MarkedCount = 0;
    dynamic_array<SkinnedMeshBoneCache*> m_Caches;
    dynamic_array<SkinnedMeshRendererBones*> m_Renderers;
    dynamic_array<int32_t> m_NextSlot;
    int32_t m_BucketHeads[kBucketCount];
};

// The process-wide manager (runtime static "SkinnedMeshRendererManager").
SkinnedMeshRendererManager& GetSkinnedMeshRendererManager();
