// Bone matrices of 1,000 renderers with 64-bone hierarchies: the skinned mesh renderer manager's
// cached forward pass over the hierarchies' local arrays, beside the direct loop a user would
// write over the same arrays (the TRS matrix and the Matrix4x4f product per bone, through its
// parent's world matrix). Items: bones.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRendererManager.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int kBones = 64;
constexpr int kRenderers = 1000;

// Supplies only its manager slot; the fallback bones, the skin bone count and the skinning job and
// hook are answered with null, zero or false.
struct BenchRenderer final : SkinnedMeshRendererBones
{
    int32_t GetManagerSlot() const override { return slot; }
    const int32_t* GetFallbackBoneIDs() const override { return nullptr; }
    size_t GetFallbackBoneCount() const override { return 0; }
    uint32_t GetMeshSkinBoneCount() const override { return 0; }
    TransformAccess GetRendererTransformAccess() override { return TransformAccess{nullptr, 0}; }
    bool PrepareSkinningJob(void*, Matrix4x4f*, uint32_t) override { return false; }
    SkinningHook GetSkinningHook() const override { return nullptr; }
    int32_t slot = -1;
};

// Per renderer: a tree of 64 bones (bone i's parent is bone (i - 1) / 2) in its own hierarchy,
// registered in the manager with a cache over every bone.
struct Scene
{
    SkinnedMeshRendererManager manager;
    // Sized once and never grown, because the manager is given pointers to the elements.
    std::vector<BenchRenderer> renderers = std::vector<BenchRenderer>(kRenderers);
    std::vector<SkinnedMeshBoneCache*> caches;

    Scene()
    {
        StartObjectModel([] {});
        for (int r = 0; r < kRenderers; ++r)
        {
            std::vector<Transform*> bones;
            for (int i = 0; i < kBones; ++i)
            {
                GameObject& gameObject = GameObjectUtility::CreateGameObjectWithComponents("Bone", "Transform", nullptr);
                Transform& transform = *gameObject.GetTransformPtr();
                // A parent has a lower number than its child, so it is already in the list: bone 5
                // hangs under bone 2.
                if (i > 0)
                    transform.SetParent(bones[size_t(i - 1) / 2], false);
                const float a = 0.01f * float(i + r);
                transform.SetLocalPosition(Vector3f(0.1f, 0.2f * std::sin(a), 0.05f));
                // A unit quaternion by construction: x is 0.3 sin a and w is sqrt(1 - 0.09 sin²
                // a), so their squares add up to 1.
                transform.SetLocalRotation(Quaternionf(std::sin(a) * 0.3f, 0.0f, 0.0f, std::sqrt(1.0f - 0.09f * std::sin(a) * std::sin(a))));
                transform.SetLocalScale(Vector3f(1.0f, 1.0f, 1.0f));
                bones.push_back(&transform);
            }
            // One transform more than there are bones: entry 0 stands above the root, and bone i
            // sits at entry i + 1.
            SkinnedMeshBoneCache* cache = SkinnedMeshRendererManager::CreateBoneCache(kBones + 1, kBones);
            cache->valid = 1;
            cache->key = bones[0]->GetInstanceID();
            // The root's hierarchy serves for the whole cache, as the other bones are all parented
            // below it.
            cache->hierarchy = bones[0]->GetTransformAccess().hierarchy;
            for (int i = 0; i < kBones; ++i)
            {
                // Offsets are in bytes into the local array, not indices. They are read only once
                // the whole tree is parented.
                cache->localOffsets[i + 1] = bones[size_t(i)]->GetTransformAccess().index * uint32_t(sizeof(TransformTRS));
                // Parents are shifted by the same one entry: bone 5 gets (5 - 1) / 2 + 1 = 3, the
                // entry of bone 2, and the root gets entry 0.
                cache->parentIndices[i + 1] = i == 0 ? 0 : uint32_t((i - 1) / 2 + 1);
                cache->outputIndices[i] = uint32_t(i + 1);
            }
            renderers[size_t(r)].slot = r;
            // The slot given here must equal the one stored in the renderer.
            manager.SetSlot(r, cache, &renderers[size_t(r)]);
            caches.push_back(cache);
        }
    }
};

// Built on the first call and shared by both benchmarks, so they work on the same arrays. It is
// never deleted, so no teardown runs at exit.
Scene& GetScene()
{
    static Scene* scene = new Scene();
    return *scene;
}

void ManagerForwardPass(benchmark::State& state)
{
    Scene& scene = GetScene();
    std::vector<Matrix4x4f> out(kBones);
    for (auto _ : state)
    {
        // Each renderer overwrites the same 64 matrices, so only the last one's remain after a
        // pass.
        for (BenchRenderer& renderer : scene.renderers)
            scene.manager.CalculateBoneMatrices(renderer, out.data(), kBones);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRenderers * kBones);
}
BENCHMARK(ManagerForwardPass)->Unit(benchmark::kMillisecond);

// The peer: the same local arrays and parent order, a world matrix per bone in a vector.
void DirectLoopWithMatrixProduct(benchmark::State& state)
{
    Scene& scene = GetScene();
    std::vector<Matrix4x4f> world(kBones + 1);
    std::vector<Matrix4x4f> out(kBones);
    for (auto _ : state)
    {
        for (const SkinnedMeshBoneCache* cache : scene.caches)
        {
            const TransformTRS* local = cache->hierarchy->m_Local;
            // Entry 0 is the root's parent, so with identity here the root's world matrix is its
            // own local matrix.
            world[0] = Matrix4x4f::identity;
            // One forward pass is enough because a parent's entry comes before its children's:
            // entry 6 reads entry 3, already computed.
            for (uint32_t i = 1; i < cache->transformCount; ++i)
            {
                // Turns the byte offset back into an index.
                const TransformTRS& trs = local[cache->localOffsets[i] / sizeof(TransformTRS)];
                Matrix4x4f matrix;
                matrix.SetTRS(trs.t, trs.q, trs.s);
                MultiplyMatrices4x4(world[cache->parentIndices[i]], matrix, world[i]);
            }
            // Picks the bones' matrices out by output index, leaving out entry 0.
            for (uint32_t k = 0; k < kBones; ++k)
                out[k] = world[cache->outputIndices[k]];
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // 1000 renderers of 64 bones make 64000 items an iteration, the same count as in the manager's
    // benchmark, so the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * kRenderers * kBones);
}
BENCHMARK(DirectLoopWithMatrixProduct)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
