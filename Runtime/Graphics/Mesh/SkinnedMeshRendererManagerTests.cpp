// Bone and skin matrices from cached hierarchies built here (the renderer's own cache building
// is not part of this library), the fallback over bone transforms, the skinning hook, and the
// removal of renderers with the change interest of the hierarchies they share.
#include "Runtime/Graphics/Mesh/SkinnedMeshRendererManager.h"

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// A renderer as the manager sees it.
struct FakeRenderer : SkinnedMeshRendererBones
{
    int32_t GetManagerSlot() const override { return slot; }
    const int32_t* GetFallbackBoneIDs() const override { return fallback.data(); }
    size_t GetFallbackBoneCount() const override { return fallback.size(); }
    uint32_t GetMeshSkinBoneCount() const override { return meshSkinBones; }
    TransformAccess GetRendererTransformAccess() override { return own; }
    // Notes the arguments for the test to compare and answers as told. The record itself is left
    // unfilled, so a hook used with this renderer must not read it.
    bool PrepareSkinningJob(void* record, Matrix4x4f* out, uint32_t count) override
    {
        preparedRecord = record;
        preparedOut = out;
        preparedCount = count;
        return prepares;
    }
    SkinningHook GetSkinningHook() const override { return hook; }

    // By default the renderer is unregistered, has no bones and no hook; each test sets only what
    // its path needs.
    int32_t slot = -1;
    std::vector<int32_t> fallback;
    uint32_t meshSkinBones = 0;
    TransformAccess own{nullptr, 0};
    bool prepares = true;
    SkinningHook hook = nullptr;
    void* preparedRecord = nullptr;
    Matrix4x4f* preparedOut = nullptr;
    uint32_t preparedCount = 0;
};

struct LocalPose
{
    Vector3f t;
    Quaternionf q;
    Vector3f s;
};

// The world matrix of a chain of poses, in double precision from the quaternion formula: the
// reference the manager's float pass is held to.
struct Reference
{
    // Column-major like the matrices under test: column c, row r is element c * 4 + r, so the
    // translation sits in elements 12 to 14.
    double m[16];

    static Reference Identity()
    {
        Reference r = {};
        // Steps of five hit the diagonal: 0, 5, 10 and 15.
        for (int i = 0; i < 4; ++i)
            r.m[i * 5] = 1.0;
        return r;
    }

    static Reference FromPose(const LocalPose& p)
    {
        // The formula holds for unit quaternions only and nothing is normalised here; Turn
        // delivers them in that form.
        const double x = p.q.x, y = p.q.y, z = p.q.z, w = p.q.w;
        const double rotation[9] = {1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y),
            2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x),
            2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)};
        const double scale[3] = {p.s.x, p.s.y, p.s.z};
        Reference r = {};
        // Each scale factor multiplies a whole column, so a point is scaled first, then rotated,
        // then moved.
        for (int c = 0; c < 3; ++c)
            for (int row = 0; row < 3; ++row)
                r.m[c * 4 + row] = rotation[c * 3 + row] * scale[c];
        r.m[12] = p.t.x;
        r.m[13] = p.t.y;
        r.m[14] = p.t.z;
        r.m[15] = 1.0;
        return r;
    }

    Reference operator*(const Reference& b) const
    {
        // Must start at zero, because the loops add into it. In a * b the right-hand matrix acts
        // first, so a child's pose stands to the right of its parent's.
        Reference r = {};
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row)
                for (int k = 0; k < 4; ++k)
                    r.m[c * 4 + row] += m[k * 4 + row] * b.m[c * 4 + k];
        return r;
    }

    // Widening a float to double is exact, so a comparison with tolerance 0 asks for equal values.
    static Reference Of(const Matrix4x4f& matrix)
    {
        Reference r;
        for (int i = 0; i < 16; ++i)
            r.m[i] = matrix.m_Data[i];
        return r;
    }
};

// The tolerance is absolute and applies to each element by itself.
void ExpectNear(const Reference& expected, const Matrix4x4f& actual, double tolerance, const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected.m[i], actual.m_Data[i], tolerance) << what << ", element " << i;
}

// The axis may have any length but zero, since dividing the sine by the length makes the
// quaternion a unit one. Axis (0, 0, 1) with angle 0.4 gives (0, 0, sin 0.2, cos 0.2).
Quaternionf Turn(float x, float y, float z, float angle)
{
    const float length = std::sqrt(x * x + y * y + z * z);
    const float half = angle * 0.5f;
    const float s = std::sin(half) / length;
    return Quaternionf(x * s, y * s, z * s, std::cos(half));
}

struct SkinnedMeshRendererManagerTests : ::testing::Test
{
    void TearDown() override
    {
        // A slot may be listed twice or have been emptied by the test already, so only those still
        // holding a cache are cleared. This comes before the bones go, as the caches point into
        // their hierarchies.
        for (int32_t slot : slots)
            if (manager.GetCache(slot) != nullptr)
                manager.SetSlot(slot, nullptr, nullptr);
        for (int32_t id : gameObjects)
            GameObjectUtility::DestroyObjectFully(Object::IDToPointer(id));
    }

    // A chain of bones, each the child of the one before; the first is its hierarchy's root.
    std::vector<Transform*> MakeChain(const std::vector<LocalPose>& poses)
    {
        std::vector<Transform*> bones;
        for (const LocalPose& pose : poses)
        {
            GameObject& gameObject = GameObjectUtility::CreateGameObjectWithComponents("Bone", "Transform", nullptr);
            // IDs are kept instead of pointers and are looked up again in TearDown.
            gameObjects.push_back(gameObject.GetInstanceID());
            Transform& transform = *gameObject.GetTransformPtr();
            if (!bones.empty())
                transform.SetParent(bones.back(), false);
            // The local pose is set after the parent, so it ends up as given whatever the change
            // of parent does to it.
            transform.SetLocalPosition(pose.t);
            transform.SetLocalRotation(pose.q);
            transform.SetLocalScale(pose.s);
            bones.push_back(&transform);
        }
        return bones;
    }

    static std::vector<LocalPose> Poses(int count)
    {
        std::vector<LocalPose> poses;
        // The values repeat with different periods, so neighbouring bones differ and a wrong
        // parent or a swapped product shows in the result. The axis always has x = 1 and therefore
        // never has zero length.
        for (int i = 0; i < count; ++i)
            poses.push_back({Vector3f(0.25f * float(i % 3), 0.5f, -0.125f * float(i % 4)), Turn(1.0f, float(i % 3) - 1.0f, 0.5f, 0.3f + 0.1f * float(i)),
                Vector3f(1.0f + 0.05f * float(i % 2), 0.9f, 1.1f - 0.02f * float(i % 5))});
        return poses;
    }

    // The renderer side's cache over bones (parents first): entry 0 the root, entry i + 1 bone i.
    SkinnedMeshBoneCache* BuildCache(int32_t key, const std::vector<Transform*>& bones, const std::vector<uint32_t>& outputs)
    {
        // One entry more than there are bones, because the root takes entry 0.
        SkinnedMeshBoneCache* cache = SkinnedMeshRendererManager::CreateBoneCache(uint32_t(bones.size()) + 1, uint32_t(outputs.size()));
        cache->valid = 1;
        cache->key = key;
        // A cache holds a single hierarchy, so all the bones must belong to that of the first one.
        cache->hierarchy = bones[0]->GetTransformAccess().hierarchy;
        for (size_t i = 0; i < bones.size(); ++i)
        {
            // The manager adds this to a byte pointer, so the index is scaled by the record size
            // here.
            cache->localOffsets[i + 1] = bones[i]->GetTransformAccess().index * uint32_t(sizeof(TransformTRS));
            // A bone whose parent is not in the list hangs directly from the root. Searching only
            // the earlier bones keeps every parent entry below its child's, which the forward pass
            // relies on.
            cache->parentIndices[i + 1] = 0;
            for (size_t j = 0; j < i; ++j)
                if (bones[i]->GetParent() == bones[j])
                    cache->parentIndices[i + 1] = uint32_t(j + 1);
        }
        // Outputs name entries, not bones: 1 is the first bone and 0 would be the root.
        for (size_t k = 0; k < outputs.size(); ++k)
            cache->outputIndices[k] = outputs[k];
        return cache;
    }

    // Does the renderer side's work: tells the renderer its slot, hands the cache over to the
    // manager and remembers the slot for TearDown.
    void Register(FakeRenderer& renderer, int32_t slot, SkinnedMeshBoneCache* cache)
    {
        renderer.slot = slot;
        manager.SetSlot(slot, cache, &renderer);
        slots.push_back(slot);
    }

    static std::vector<Reference> WorldReferences(const std::vector<LocalPose>& poses)
    {
        std::vector<Reference> world;
        // A running product: element i is pose 0 times pose 1 and so on up to pose i, the world
        // matrix of bone i in a chain.
        Reference current = Reference::Identity();
        for (const LocalPose& pose : poses)
        {
            current = current * Reference::FromPose(pose);
            world.push_back(current);
        }
        return world;
    }

    // Each test has a manager of its own instead of the process-wide one, so slots, chains and the
    // marked count start out empty.
    SkinnedMeshRendererManager manager;
    std::vector<int32_t> slots;
    std::vector<int32_t> gameObjects;
};

// Label 1 (the thread's stack allocator): what a call allocates there shows as a rise of the
// peak once a filler block has made the current use the peak.
struct TempPeakProbe
{
    TempPeakProbe()
        : temp(GetMemoryManager().GetAllocator(kMemTempAlloc))
    {
        // With a peak of 1000 bytes and 600 in use, the gap is 400 and a filler of 416 lifts the
        // use above the old peak. From then on the use is the peak, and even a small allocation
        // that is freed again leaves a trace.
        const size_t gap = temp->GetPeakAllocatedMemorySize() - temp->GetAllocatedMemorySize();
        filler = TRELM_MALLOC(kMemTempAlloc, gap + 16);
        peak = temp->GetPeakAllocatedMemorySize();
        used = temp->GetAllocatedMemorySize();
    }
    ~TempPeakProbe() { TRELM_FREE(kMemTempAlloc, filler); }
    size_t Rise() const { return temp->GetPeakAllocatedMemorySize() - peak; }
    // Current use shows whether memory was given back, which the peak cannot tell.
    bool Released() const { return temp->GetAllocatedMemorySize() == used; }

    BaseAllocator* temp;
    void* filler;
    size_t peak;
    size_t used;
};
} // namespace

TEST_F(SkinnedMeshRendererManagerTests, FiveBoneChainGivesTheProductsOfItsLocalPoses)
{
    const std::vector<LocalPose> poses = Poses(5);
    const std::vector<Transform*> bones = MakeChain(poses);
    FakeRenderer renderer;
    // Slot 3 in an empty manager also makes the slot arrays grow past unused slots.
    Register(renderer, 3, BuildCache(bones[0]->GetInstanceID(), bones, {1, 2, 3, 4, 5}));
    Matrix4x4f out[5];
    ASSERT_TRUE(manager.CalculateBoneMatrices(renderer, out, 5));
    const std::vector<Reference> world = WorldReferences(poses);
    for (size_t i = 0; i < 5; ++i)
    {
        // Two independent references are used: the double-precision product checks the arithmetic,
        // and the transform's own matrix checks that the cache reads the right local data.
        ExpectNear(world[i], out[i], 1e-6, "against the double-precision chain");
        Matrix4x4f fromTransform;
        bones[i]->GetLocalToWorldMatrix(fromTransform);
        ExpectNear(Reference::Of(fromTransform), out[i], 1e-6, "against the transform's own world matrix");
    }

    // Output indices pick bones in any order; fewer than the cache holds is fine, more is not.
    SkinnedMeshBoneCache* picked = BuildCache(bones[0]->GetInstanceID(), bones, {5, 2, 4});
    // Setting the slot frees the cache stored before, so only the new one may be used from here
    // on.
    manager.SetSlot(3, picked, &renderer);
    ASSERT_TRUE(manager.CalculateBoneMatrices(renderer, out, 3));
    // The references count bones from 0 and the cache counts entries from 1, so entry 5 is
    // world[4].
    ExpectNear(world[4], out[0], 1e-6, "output 0 = bone 5");
    ExpectNear(world[1], out[1], 1e-6, "output 1 = bone 2");
    ExpectNear(world[3], out[2], 1e-6, "output 2 = bone 4");
    ASSERT_TRUE(manager.CalculateBoneMatrices(renderer, out, 2));
    // The array out has room for five, so it is the cache's limit of three outputs that refuses
    // the fourth.
    EXPECT_FALSE(manager.CalculateBoneMatrices(renderer, out, 4));

    // The cache's valid byte is the answer.
    picked->valid = 0;
    EXPECT_FALSE(manager.CalculateBoneMatrices(renderer, out, 3));
}

TEST_F(SkinnedMeshRendererManagerTests, ScratchOfUpTo31EntriesIsOnTheStackAndLargerFromLabel1)
{
    struct Case
    {
        int bones; // entries: bones + 1
        bool heap;
    };
    // The cases sit on both sides of the limit: 30 bones make 31 entries or 1984 bytes, 31 bones
    // make 32 entries or 2048 bytes.
    for (const Case& c : {Case{30, false}, Case{31, true}, Case{64, true}})
    {
        const std::vector<Transform*> bones = MakeChain(Poses(c.bones));
        std::vector<uint32_t> outputs;
        for (int i = 0; i < c.bones; ++i)
            outputs.push_back(uint32_t(i + 1));
        FakeRenderer renderer;
        Register(renderer, 0, BuildCache(bones[0]->GetInstanceID(), bones, outputs));
        std::vector<Matrix4x4f> out(size_t(c.bones));
        // Created last, after the bones and the output array, so that only the call under test can
        // raise the peak.
        TempPeakProbe probe;
        ASSERT_TRUE(manager.CalculateBoneMatrices(renderer, out.data(), uint32_t(c.bones)));
        // For the heap the matrices are only a lower bound, as the allocator may add its own
        // overhead; for the stack the rise must be exactly zero.
        if (c.heap)
            EXPECT_GE(probe.Rise(), size_t(c.bones + 1) * sizeof(Matrix4x4f)) << c.bones + 1 << " entries";
        else
            EXPECT_EQ(0u, probe.Rise()) << c.bones + 1 << " entries: no label 1 memory";
        EXPECT_TRUE(probe.Released()) << "released before returning";
        // The renderer ends with this round, so the slot must not keep a pointer to it.
        manager.SetSlot(0, nullptr, nullptr);
    }
}

TEST_F(SkinnedMeshRendererManagerTests, FallbackBonesResolveTheirTransformsWithIdentityForMissingOnes)
{
    const std::vector<Transform*> bones = MakeChain(Poses(3));
    GameObject& doomed = GameObjectUtility::CreateGameObjectWithComponents("Doomed", "Transform", nullptr);
    // The ID has to be read before the object is destroyed; afterwards it stands for a bone that
    // no longer exists.
    const int32_t doomedID = doomed.GetTransformPtr()->GetInstanceID();
    GameObjectUtility::DestroyObjectFully(&doomed);

    FakeRenderer renderer; // not registered
    // The missing bone is in the middle, which shows that the loop goes on after it and that each
    // result keeps its place.
    renderer.fallback = {bones[2]->GetInstanceID(), doomedID, bones[0]->GetInstanceID()};
    Matrix4x4f out[3];
    ASSERT_TRUE(manager.CalculateBoneMatrices(renderer, out, 3));
    Matrix4x4f expected;
    bones[2]->GetLocalToWorldMatrix(expected);
    // The fallback copies out the transform's own world matrix without further arithmetic, so
    // exact equality can be asked for.
    ExpectNear(Reference::Of(expected), out[0], 0.0, "bone 3");
    ExpectNear(Reference::Identity(), out[1], 0.0, "a destroyed bone");
    bones[0]->GetLocalToWorldMatrix(expected);
    ExpectNear(Reference::Of(expected), out[2], 0.0, "bone 1");

    renderer.fallback = {doomedID, doomedID};
    EXPECT_FALSE(manager.CalculateBoneMatrices(renderer, out, 2)) << "no bone resolved";
    EXPECT_FALSE(manager.CalculateBoneMatrices(renderer, out, 3)) << "more bones asked for than listed";
    // Asking for nothing is a failure too, not an empty success.
    EXPECT_FALSE(manager.CalculateBoneMatrices(renderer, out, 0));

    // A slot marked for rebuild uses the fallback too.
    renderer.fallback = {bones[1]->GetInstanceID()};
    // The cache and the fallback list name different bones on purpose, so the result reveals which
    // path was taken.
    Register(renderer, 2, BuildCache(bones[0]->GetInstanceID(), bones, {3}));
    manager.MarkForRebuild(2);
    ASSERT_TRUE(manager.CalculateBoneMatrices(renderer, out, 1));
    bones[1]->GetLocalToWorldMatrix(expected);
    ExpectNear(Reference::Of(expected), out[0], 0.0, "marked: bone 2 by its ID, not the cache's bone 3");
}

TEST_F(SkinnedMeshRendererManagerTests, SkinMatricesAreRootTimesBoneTimesBindPoseThroughCacheAndFallback)
{
    const std::vector<LocalPose> poses = Poses(4);
    const std::vector<Transform*> bones = MakeChain(poses);
    // The root moves, turns and scales at once, so multiplying in the wrong order would not give
    // the expected matrix.
    const LocalPose rootPose{Vector3f(1.0f, -2.0f, 0.5f), Turn(0.0f, 1.0f, 0.0f, 0.7f), Vector3f(2.0f, 2.0f, 2.0f)};
    Matrix4x4f root;
    root.SetTRS(rootPose.t, rootPose.q, rootPose.s);
    Matrix4x4f bindposes[2];
    const LocalPose bindPoses[2] = {{Vector3f(0.0f, -0.5f, 0.0f), Turn(1.0f, 0.0f, 0.0f, -0.2f), Vector3f(1.0f, 1.0f, 1.0f)},
        {Vector3f(0.1f, -1.5f, 0.2f), Turn(0.0f, 0.0f, 1.0f, 0.4f), Vector3f(0.5f, 0.5f, 0.5f)}};
    for (int k = 0; k < 2; ++k)
        bindposes[k].SetTRS(bindPoses[k].t, bindPoses[k].q, bindPoses[k].s);
    const std::vector<Reference> world = WorldReferences(poses);
    // Outputs {4, 2} are entries, hence world[3] and world[1]; each bind pose goes with the output
    // position, not with the bone's number.
    const Reference expected[2] = {Reference::FromPose(rootPose) * world[3] * Reference::FromPose(bindPoses[0]),
        Reference::FromPose(rootPose) * world[1] * Reference::FromPose(bindPoses[1])};

    FakeRenderer cached;
    Register(cached, 5, BuildCache(bones[0]->GetInstanceID(), bones, {4, 2}));
    Matrix4x4f out[2];
    ASSERT_TRUE(manager.CalculateSkinMatrices(cached, root, bindposes, out, 2));
    for (int k = 0; k < 2; ++k)
        ExpectNear(expected[k], out[k], 1e-5, "through the cache");

    FakeRenderer fallback;
    // The same two bones in the same order, now by ID and without a slot, so both paths are held
    // to one expected result.
    fallback.fallback = {bones[3]->GetInstanceID(), bones[1]->GetInstanceID()};
    ASSERT_TRUE(manager.CalculateSkinMatrices(fallback, root, bindposes, out, 2));
    for (int k = 0; k < 2; ++k)
        ExpectNear(expected[k], out[k], 1e-5, "through the fallback");
}

namespace
{
// The hook is a plain function pointer that receives nothing but the record, so what it saw has to
// be kept in a global.
void* s_HookedRecord = nullptr;
void Hook(void* record)
{
    s_HookedRecord = record;
    // Once called, the hook owns the record and frees it under the label the manager allocated it
    // with.
    FreeLabelled(record, kMemTempJobAlloc);
}
} // namespace

TEST_F(SkinnedMeshRendererManagerTests, ARendererWithOnlyMeshSkinBonesGoesThroughTheSkinningHook)
{
    FakeRenderer renderer;
    // Skin bones in the mesh and an empty fallback list are what select the hook; no slot is
    // needed.
    renderer.meshSkinBones = 2;
    Matrix4x4f out[2];
    EXPECT_FALSE(manager.CalculateBoneMatrices(renderer, out, 2)) << "no hook";

    renderer.hook = &Hook;
    // Cleared before the call so that a pointer left from an earlier one cannot pass for a new
    // call.
    s_HookedRecord = nullptr;
    ASSERT_TRUE(manager.CalculateBoneMatrices(renderer, out, 2));
    EXPECT_NE(nullptr, s_HookedRecord);
    // Only the addresses are compared, since the record has been freed by now.
    EXPECT_EQ(renderer.preparedRecord, s_HookedRecord);
    EXPECT_EQ(out, renderer.preparedOut);
    EXPECT_EQ(2u, renderer.preparedCount);

    // Preparation fails while a hook is present, so the hook must not run and the manager frees
    // the record itself.
    renderer.prepares = false;
    s_HookedRecord = nullptr;
    EXPECT_FALSE(manager.CalculateBoneMatrices(renderer, out, 2)) << "a record that cannot be prepared";
    EXPECT_EQ(nullptr, s_HookedRecord);
}

TEST_F(SkinnedMeshRendererManagerTests, RemovingTheLastRendererOfAHierarchyClearsItsChangeInterest)
{
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    // Function-local statics register the systems once per process, so running the test again
    // reuses the same numbers.
    static const int32_t kBones = dispatch.RegisterSystem("SkinnedMeshBonesTest", TransformChangeDispatch::kChangeTranslation);
    static const int32_t kRenderers = dispatch.RegisterSystem("SkinnedMeshRenderersTest", TransformChangeDispatch::kChangeTranslation);
    ASSERT_NE(-1, kBones);
    ASSERT_NE(-1, kRenderers);
    manager.m_BoneHierarchySystem = kBones;
    manager.m_RendererTransformSystem = kRenderers;

    const std::vector<Transform*> bones = MakeChain(Poses(3));
    // The renderers' own transforms form a second chain apart from the bones, so the two kinds of
    // interest can be checked separately.
    const std::vector<Transform*> owners = MakeChain(Poses(2));
    TransformHierarchy& hierarchy = *bones[0]->GetTransformAccess().hierarchy;
    // Storing a cache in a slot does not register interest, so the test does it, at index 0 where
    // the removal clears it.
    dispatch.SetSystemInterested(hierarchy, 0, kBones, true);
    const int32_t key = bones[0]->GetInstanceID();
    FakeRenderer a, b, unregistered;
    a.own = owners[0]->GetTransformAccess();
    b.own = owners[1]->GetTransformAccess();
    for (FakeRenderer* renderer : {&a, &b})
        dispatch.SetSystemInterested(*renderer->own.hierarchy, renderer->own.index, kRenderers, true);
    // Both caches share a key and so a bucket. Each new slot goes to the front, which gives the
    // chain 7, then 0.
    Register(a, 0, BuildCache(key, bones, {1}));
    Register(b, 7, BuildCache(key, bones, {2}));
    EXPECT_EQ(7, manager.GetBucketHead(key));
    EXPECT_EQ(0, manager.GetNextSlot(7));

    manager.RemoveRenderer(unregistered);
    EXPECT_EQ(0u, manager.GetMarkedCount()) << "an unregistered renderer changes nothing";
    EXPECT_TRUE(dispatch.IsSystemInterested(hierarchy, 0, kBones));

    // Slot 0 has the same key, so the interest in the bones' hierarchy must stay while that in b's
    // own transform goes.
    manager.RemoveRenderer(b);
    EXPECT_TRUE(manager.IsMarkedForRebuild(7));
    EXPECT_EQ(1u, manager.GetMarkedCount());
    EXPECT_EQ(nullptr, manager.GetCache(7));
    EXPECT_EQ(0, manager.GetBucketHead(key)) << "unlinked from its bucket";
    EXPECT_EQ(-1, manager.GetNextSlot(7));
    EXPECT_TRUE(dispatch.IsSystemInterested(hierarchy, 0, kBones)) << "slot 0 still uses the hierarchy";
    EXPECT_FALSE(dispatch.IsSystemInterested(*b.own.hierarchy, b.own.index, kRenderers));
    // Both owners are in one hierarchy, so this shows that interest is cleared for a single
    // transform and not for the whole hierarchy.
    EXPECT_TRUE(dispatch.IsSystemInterested(*a.own.hierarchy, a.own.index, kRenderers));

    // The renderer still answers slot 7, but its cache is gone and its bit is set, so nothing is
    // counted twice.
    manager.RemoveRenderer(b);
    EXPECT_EQ(1u, manager.GetMarkedCount()) << "marked once";

    // With slot 0 gone no cache with this key is left, and only now does the interest in the
    // bones' hierarchy end.
    manager.RemoveRenderer(a);
    EXPECT_EQ(2u, manager.GetMarkedCount());
    EXPECT_EQ(-1, manager.GetBucketHead(key));
    EXPECT_FALSE(dispatch.IsSystemInterested(hierarchy, 0, kBones)) << "the last renderer of the hierarchy left";
    EXPECT_FALSE(dispatch.IsSystemInterested(*a.own.hierarchy, a.own.index, kRenderers));
}
