// Scenes: kit order, touch flushing, filters, callbacks that destroy, the step protocol.
#include "Platform/PhysicsKit/PhysicsKitTestSupport.h"

#include <cmath>
#include <functional>
#include <random>

using namespace PhysicsKit;
using namespace PhysicsKitTest;

namespace
{
// Keeps touches up to a limit; false once it holds the limit.
class Keeper final : public HitCallback<RaycastHit>
{
public:
    // The base gets only the buffer's address, as the member itself is constructed after it. The
    // default limit of SIZE_MAX in effect means no limit.
    explicit Keeper(size_t limit = SIZE_MAX) : HitCallback(buffer, 128), m_Limit(limit) {}
    bool ProcessTouches(const RaycastHit* hits, uint32_t count) override
    {
        ++flushes;
        // The limit also cuts inside a batch: with a limit of 50, a flush of 128 keeps its first
        // 50.
        for (uint32_t i = 0; i < count && kept.size() < m_Limit; ++i)
            kept.push_back(hits[i]);
        // Runs after the touches are copied and while the query is still open, so a test can
        // release objects here and still look at what was kept.
        if (onFlush)
            onFlush();
        return kept.size() < m_Limit;
    }
    RaycastHit buffer[128];
    std::vector<RaycastHit> kept;
    int flushes = 0;
    std::function<void()> onFlush;

private:
    size_t m_Limit;
};

// Takes every batch whole and never stops the query.
class OverlapKeeper final : public HitCallback<OverlapHit>
{
public:
    OverlapKeeper() : HitCallback(buffer, 128) {}
    bool ProcessTouches(const OverlapHit* hits, uint32_t count) override
    {
        kept.insert(kept.end(), hits, hits + count);
        return true;
    }
    OverlapHit buffer[128];
    std::vector<OverlapHit> kept;
};

// Reports touches; drops hits at distance 0 (a shape around the origin) in the post-filter.
class TouchFilter final : public QueryFilterCallback
{
public:
    QueryHitType PreFilter(const FilterData&, const Shape* shape, const Actor*) override
    {
        // The hook runs before type is read, so it can choose the answer for this very shape.
        if (onPre)
            onPre(shape);
        return type;
    }
    QueryHitType PostFilter(const FilterData&, const RaycastHit& hit) override
    {
        // The hook may release the shape; only the hit's own distance is read afterwards.
        if (onPost)
            onPost(hit.shape);
        return hit.distance > 0 ? type : QueryHitType::kNone;
    }
    QueryHitType PostFilter(const FilterData&, const OverlapHit&) override { return type; }
    QueryHitType type = QueryHitType::kTouch;
    std::function<void(const Shape*)> onPre, onPost;
};

// Both filter flags are needed: the queries ignore a filter whose stage is not asked for.
const QueryFilterData kFiltered{{}, kQueryStatic | kQueryDynamic | kQueryPrefilter | kQueryPostfilter};

intptr_t Tag(const Shape* shape)
{
    return reinterpret_cast<intptr_t>(shape->userData);
}

class KitScene : public KitFixture
{
protected:
    // Boxes of half extent 0.5 along +z from the origin at the given depths; user data = index.
    void AddBoxes(const std::vector<float>& depths)
    {
        for (float z : depths)
        {
            // The boxes reach only 0.1 to each side in depth, so one at z has its near face at z -
            // 0.1. The distances expected below follow from that.
            Shape* shape = AddShape(Geometry::Box({0.5f, 0.5f, 0.1f}), Pose(0, 0, z));
            // The size before the push is the index the shape is about to get, so Tag(shapes[i])
            // equals i.
            shape->userData = reinterpret_cast<void*>(intptr_t(shapes.size()));
            shapes.push_back(shape);
        }
    }
    std::vector<Shape*> shapes;
};
}

// The depths fall while the kit order rises, so results sorted by distance would fail here.
TEST_F(KitScene, TouchesComeInKitOrderWhateverTheDistances)
{
    AddBoxes({20, 18, 16, 14, 12, 10, 8, 6, 4, 2});
    // Poses do not change the order: the first box moves nearest.
    shapes[0]->GetActor()->SetGlobalPose(Pose(0, 0, 1));
    TouchFilter filter;
    Keeper keeper;
    EXPECT_TRUE(scene->Raycast({0, 0, -1}, {0, 0, 1}, 100, keeper, kHitDefault, kFiltered, &filter));
    ASSERT_EQ(keeper.kept.size(), 10u);
    // Ten touches do not fill the buffer of 128, so the single flush comes at the end of the
    // query.
    EXPECT_EQ(keeper.flushes, 1);
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(Tag(keeper.kept[i].shape), intptr_t(i));
    // The moved box has its near face at 0.9, which is 1.9 from the origin at -1.
    EXPECT_FLOAT_EQ(keeper.kept[0].distance, 1.9f);

    // Removed and added again, a shape enters at the end.
    Actor* first = shapes[0]->GetActor();
    // Adding the actor again gives its shape a new order number behind the other nine, although it
    // still lies nearest.
    scene->RemoveActor(*first);
    scene->AddActor(*first);
    Keeper again;
    scene->Raycast({0, 0, -1}, {0, 0, 1}, 100, again, kHitDefault, kFiltered, &filter);
    ASSERT_EQ(again.kept.size(), 10u);
    EXPECT_EQ(Tag(again.kept[9].shape), 0);
}

TEST_F(KitScene, AStopAnswerEndsTheQueryAtThatFlush)
{
    std::vector<float> depths;
    // Depths run from 1 to 75.75 in steps of 0.25. The boxes are 0.2 deep, so they do not overlap,
    // and none contains the origin, where the post-filter would drop it.
    for (int i = 0; i < 300; ++i)
        depths.push_back(1 + 0.25f * float(i));
    AddBoxes(depths);
    TouchFilter filter;
    // The limit lies well below the buffer's 128, so the stop can only take effect once the buffer
    // is full.
    Keeper keeper(50);
    int visited = 0;
    filter.onPre = [&](const Shape*) { ++visited; };
    scene->Raycast({0, 0, 0}, {0, 0, 1}, 1000, keeper, kHitDefault, kFiltered, &filter);
    EXPECT_EQ(keeper.kept.size(), 50u);
    EXPECT_EQ(keeper.flushes, 1) << "the first flush of 128 reached 50";
    EXPECT_EQ(visited, 128) << "nothing is visited after the stop";
    for (size_t i = 0; i < 50; ++i)
        EXPECT_EQ(Tag(keeper.kept[i].shape), intptr_t(i));

    // Without a limit the query runs to its end, and the rest that does not fill a buffer is
    // handed over when it finishes.
    Keeper all;
    scene->Raycast({0, 0, 0}, {0, 0, 1}, 1000, all, kHitDefault, kFiltered, &filter);
    EXPECT_EQ(all.kept.size(), 300u);
    EXPECT_EQ(all.flushes, 3) << "128, 128, then the last 44";
}

TEST_F(KitScene, ClosestBlockAnyHitAndTheInsideOrigin)
{
    // The nearest box is the second in kit order, so the closest hit and the first hit differ.
    AddBoxes({6, 2, 4});
    HitBuffer<RaycastHit> closest;
    EXPECT_TRUE(scene->Raycast({0, 0, -1}, {0, 0, 1}, 100, closest));
    EXPECT_EQ(Tag(closest.block.shape), 1);
    // The box at depth 2 has its near face at 1.9, and the ray starts at -1.
    EXPECT_FLOAT_EQ(closest.block.distance, 2.9f);

    // From inside the nearest box: the post-filter drops its zero-distance hit, the next is found.
    TouchFilter blocking;
    blocking.type = QueryHitType::kBlock;
    // The ray starts at the centre of box 1. Of the boxes ahead, box 2 at depth 4 is nearer than
    // box 0 at 6.
    HitBuffer<RaycastHit> beyond;
    EXPECT_TRUE(scene->Raycast({0, 0, 2}, {0, 0, 1}, 100, beyond, kHitDefault, kFiltered, &blocking));
    EXPECT_EQ(Tag(beyond.block.shape), 2);
    // Without the post-filter the surrounding box itself blocks, at distance 0 and with a normal
    // against the ray.
    HitBuffer<RaycastHit> inside;
    EXPECT_TRUE(scene->Raycast({0, 0, 2}, {0, 0, 1}, 100, inside));
    EXPECT_EQ(inside.block.distance, 0.0f);
    EXPECT_EQ(inside.block.normal.z, -1.0f);

    HitBuffer<RaycastHit> any;
    // Box 0 is the farthest of the three, which shows that an any-hit query does not look for the
    // nearest.
    QueryFilterData anyHit{{}, kQueryStatic | kQueryAnyHit};
    EXPECT_TRUE(scene->Raycast({0, 0, -1}, {0, 0, 1}, 100, any, 0, anyHit));
    EXPECT_EQ(Tag(any.block.shape), 0) << "any hit: the first in kit order";

    // Touches beyond the closest block are dropped; a ray shorter than every box finds none.
    TouchFilter mixed;
    // In kit order: box 0 touches at 6.9, box 1 touches at 2.9, then box 2 blocks at 4.9. The
    // block removes the touch at 6.9 from the buffer, and only box 1 is left.
    mixed.onPre = [&](const Shape* shape) { mixed.type = Tag(shape) == 2 ? QueryHitType::kBlock : QueryHitType::kTouch; };
    Keeper keeper;
    scene->Raycast({0, 0, -1}, {0, 0, 1}, 100, keeper, kHitDefault, kFiltered, &mixed);
    ASSERT_EQ(keeper.kept.size(), 1u);
    EXPECT_EQ(Tag(keeper.kept[0].shape), 1);
    // The nearest face is 2.9 away, so a length of 2.8 ends just short of it.
    HitBuffer<RaycastHit> shortRay;
    EXPECT_FALSE(scene->Raycast({0, 0, -1}, {0, 0, 1}, 2.8f, shortRay));
}

TEST_F(KitScene, ShapeFlagsActorTypesAndFilterWords)
{
    AddBoxes({2, 4, 6});
    // Takes the nearest box out of the queries; its actor stays in the scene and is still counted
    // below.
    shapes[0]->SetFlag(kSceneQueryShape, false);
    FilterData word;
    word.word0 = 4;
    shapes[1]->SetQueryFilterData(word);
    // The only dynamic actor, placed behind all the boxes so that an unfiltered ray does not reach
    // it first.
    Actor* dynamic = physics->CreateRigidDynamic(Pose(0, 0, 8));
    actors.push_back(dynamic);
    FilterData eight;
    eight.word0 = 8;
    dynamic->CreateExclusiveShape(Geometry::Sphere(0.5f), *material)->SetQueryFilterData(eight);
    scene->AddActor(*dynamic);
    EXPECT_EQ(scene->GetActorCount(kStaticActors), 3u);
    EXPECT_EQ(scene->GetActorCount(kStaticActors | kDynamicActors), 4u);

    HitBuffer<RaycastHit> hit;
    EXPECT_TRUE(scene->Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
    EXPECT_EQ(Tag(hit.block.shape), 1) << "a shape without the query flag is not seen";
    // 5 shares bit 4 with box 1's word, which is enough to pass.
    QueryFilterData words{{5, 0, 0, 0}, kQueryStatic | kQueryDynamic};
    EXPECT_TRUE(scene->Raycast({0, 0, 0}, {0, 0, 1}, 100, hit, kHitDefault, words));
    EXPECT_EQ(Tag(hit.block.shape), 1);
    // 8 has no bit in common with box 1's 4, so the ray goes on to the sphere.
    words.data.word0 = 8;
    EXPECT_TRUE(scene->Raycast({0, 0, 0}, {0, 0, 1}, 100, hit, kHitDefault, words));
    EXPECT_EQ(hit.block.actor, dynamic);
    // From z = 7 the boxes lie behind the ray and only the dynamic sphere is ahead, which this
    // query does not ask for.
    QueryFilterData staticOnly{{}, kQueryStatic};
    EXPECT_TRUE(scene->Raycast({0, 0, 7}, {0, 0, 1}, 100, hit, kHitDefault, staticOnly) == false);
}

// Filters and collectors may release what the query visits: the query goes on without it.
TEST_F(KitScene, CallbacksThatReleaseShapesAndActors)
{
    AddBoxes({2, 4, 6, 8});
    Actor* second = shapes[1]->GetActor();
    Actor* third = shapes[2]->GetActor();
    TouchFilter filter;
    // Box 0's visit removes box 1 before the query gets there, and box 2 loses its place while its
    // own pre-filter runs. Boxes 0 and 3 are left to report.
    filter.onPre = [&](const Shape* shape) {
        if (Tag(shape) == 0)
        {
            second->Release(); // ahead of the query
            // The actor is gone, so its pointer must not stay in the test's list.
            std::erase(actors, second);
        }
        // The hook still answers touch for this shape; the query drops it because its entry has
        // become a hole.
        if (Tag(shape) == 2)
            third->DetachShape(*shapes[2]); // the shape being filtered
    };
    Keeper keeper;
    scene->Raycast({0, 0, 0}, {0, 0, 1}, 100, keeper, kHitDefault, kFiltered, &filter);
    ASSERT_EQ(keeper.kept.size(), 2u);
    EXPECT_EQ(Tag(keeper.kept[0].shape), 0);
    EXPECT_EQ(Tag(keeper.kept[1].shape), 3);

    TouchFilter post;
    Actor* fourth = shapes[3]->GetActor();
    // Releases the actor between the exact test and the collector: the hit is already filled in,
    // but the query finds the entry empty and drops it.
    post.onPost = [&](const Shape* shape) {
        if (Tag(shape) == 3)
        {
            fourth->Release();
            std::erase(actors, fourth);
        }
    };
    Keeper afterPost;
    scene->Raycast({0, 0, 0}, {0, 0, 1}, 100, afterPost, kHitDefault, kFiltered, &post);
    ASSERT_EQ(afterPost.kept.size(), 1u);
    EXPECT_EQ(Tag(afterPost.kept[0].shape), 0);

    // A collector that releases the scene's last actor, and a scene release from inside a query.
    Actor* first = shapes[0]->GetActor();
    Keeper releasing;
    // One touch does not fill the buffer, so this runs from the flush at the end of the query. The
    // query's scope is still open there, and the scene refuses its release.
    releasing.onFlush = [&] {
        first->Release();
        std::erase(actors, first);
        scene->Release(); // refused inside a query
    };
    TouchFilter plain;
    scene->Raycast({0, 0, 0}, {0, 0, 1}, 100, releasing, kHitDefault, kFiltered, &plain);
    // The touch was copied before its actor was released.
    EXPECT_EQ(releasing.kept.size(), 1u);
    // The actor left over is the third one, whose shape was detached; the last ray therefore meets
    // nothing.
    EXPECT_EQ(scene->GetActorCount(kStaticActors), 1u);
    // Only the refused scene release reports; releasing actors and detaching a shape inside a
    // query is allowed.
    ASSERT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(errors.reports[0].code, kInvalidOperation);
    HitBuffer<RaycastHit> none;
    EXPECT_FALSE(scene->Raycast({0, 0, 0}, {0, 0, 1}, 100, none));
}

TEST_F(KitScene, OverlapsReportEveryShapeInKitOrder)
{
    AddBoxes({2, 4, 6});
    AddShape(Geometry::Capsule(0.25f, 1), Pose(0, 3, 4))->userData = reinterpret_cast<void*>(intptr_t(3));
    OverlapKeeper keeper;
    TouchFilter filter;
    // The sphere spans z from 1.8 to 6.2 and so reaches into the outer boxes, whose facing sides
    // are at 2.1 and 5.9.
    EXPECT_TRUE(scene->Overlap(Geometry::Sphere(2.2f), Pose(0, 0, 4), keeper, kFiltered, &filter));
    ASSERT_EQ(keeper.kept.size(), 3u);
    EXPECT_EQ(Tag(keeper.kept[0].shape), 0);
    EXPECT_EQ(Tag(keeper.kept[1].shape), 1);
    EXPECT_EQ(Tag(keeper.kept[2].shape), 2);
    OverlapKeeper up;
    // This box spans y from 0.2 to 2.8: it meets the box at depth 4, whose top is at 0.5, and the
    // capsule above it, which the sphere, ending at y 2.2, did not.
    scene->Overlap(Geometry::Box({0.1f, 1.3f, 0.1f}), Pose(0, 1.5f, 4), up, kFiltered, &filter);
    ASSERT_EQ(up.kept.size(), 2u);
    EXPECT_EQ(Tag(up.kept[1].shape), 3);
}

namespace
{
class Completion final : public LightCpuTask
{
public:
    // Only records that it ran; the test reads the flag on both sides of its own reference.
    void Run() override { done = true; }
    const char* GetName() const override { return "Completion"; }
    bool done = false;
};
}

// The step runs as one task through the dispatcher, then the completion task as its continuation.
TEST_F(KitScene, AStepRunsItsTaskThenTheCompletion)
{
    Completion completion;
    // Set by hand because the test calls RemoveReference itself. Simulate leaves a manager that is
    // already set in place.
    completion.m_Tm = scene->GetTaskManager();
    // The test's own reference. Simulate adds a second, the finished step drops one, and the
    // completion waits for the last.
    completion.m_RefCount = 1;
    ASSERT_TRUE(scene->Simulate(0.02f, &completion));
    EXPECT_TRUE(scene->IsSimulating());
    // The step has already run when Simulate comes back: the test's dispatcher has executed it by
    // now.
    EXPECT_EQ(dispatcher.ran, std::vector<std::string>{"PhysicsKit.Step"});
    EXPECT_FALSE(completion.done) << "the caller's reference holds it";
    // Brings the count from 1 to 0, which submits the completion.
    completion.RemoveReference();
    EXPECT_TRUE(completion.done);
    // The task is finished, but the scene counts as simulating until its results are fetched.
    EXPECT_FALSE(scene->Simulate(0.02f, &completion)) << "a step is running";
    EXPECT_TRUE(scene->FetchResults());
    // The first fetch ended the step, so there is nothing left to wait for.
    EXPECT_FALSE(scene->FetchResults());
    EXPECT_FALSE(scene->Simulate(0, nullptr));
    EXPECT_FALSE(scene->Simulate(std::nanf(""), nullptr));
    // One report for each refusal: the second Simulate, the second FetchResults, the zero step and
    // the NaN step.
    ASSERT_EQ(errors.reports.size(), 4u);
    EXPECT_EQ(errors.reports[0].code, kInvalidOperation);
    EXPECT_EQ(errors.reports[3].code, kInvalidParameter);
}

// Every scene is made at start-up, most of them never hold a contact: Bullet's pools start small
// (its defaults are 4.4 MB written through), and pairs past them still meet (the long list of
// statics in the reports' tests meets a body 3,000 times).
TEST_F(KitFixture, ASceneStartsWithSmallPools)
{
    // The fixture's own scene exists already, so the difference covers the new scene alone.
    const uint64_t before = allocator.bytes;
    SceneDesc desc;
    desc.cpuDispatcher = &dispatcher;
    desc.filterShader = [](FilterObjectAttributes, FilterData, FilterObjectAttributes, FilterData, uint16_t&, const void*, uint32_t) -> uint16_t {
        return kFilterDefault;
    };
    Scene* second = physics->CreateScene(desc);
    ASSERT_NE(second, nullptr);
    // Half a megabyte leaves room for the scene and its world but not for pools of Bullet's
    // default size.
    EXPECT_LT(allocator.bytes - before, 512u * 1024u);
    second->Release();
}

TEST_F(KitFixture, FoundationPhysicsAndMaterials)
{
    // A second foundation is refused while the fixture's exists, and the refusal goes to the error
    // callback passed with that call.
    RecordingErrors other;
    EXPECT_EQ(CreateFoundation(allocator, other), nullptr);
    EXPECT_EQ(other.reports.size(), 1u);
    EXPECT_EQ(CreatePhysics(*foundation, ToleranceScale()), nullptr);
    EXPECT_EQ(physics->GetToleranceScale().mass, 1000.0f);
    EXPECT_FALSE(physics->HeightFieldsRegistered());
    physics->RegisterHeightFields();
    EXPECT_TRUE(physics->HeightFieldsRegistered());

    Material* second = physics->CreateMaterial(0.1f, 0.2f, 0.3f);
    // The buffer has room for 4, but the answer counts only the two materials that exist.
    Material* list[4] = {};
    ASSERT_EQ(physics->GetMaterials(list, 4), 2u);
    EXPECT_EQ(list[0], material) << "the first is the default";
    EXPECT_EQ(physics->CreateMaterial(std::nanf(""), 0, 0), nullptr);
    EXPECT_EQ(physics->CreateMaterial(0, 0, 2), nullptr);
    // A refused value leaves the old one, so the restitution stays at 0.3.
    second->SetRestitution(-1);
    EXPECT_EQ(second->GetRestitution(), 0.3f);

    // A released material stays with the shapes that use it.
    Shape* shape = AddShape(Geometry::Sphere(1));
    shape->SetMaterial(*second);
    second->Release();
    EXPECT_EQ(physics->GetMaterialCount(), 1u);
    EXPECT_EQ(shape->GetMaterial()->GetDynamicFriction(), 0.2f);

    foundation->SetErrorLevel(kAllErrors & ~kInvalidParameter);
    // Earlier refusals in this test were reported already, so the check compares with the count so
    // far, not with 0.
    size_t before = errors.reports.size();
    EXPECT_EQ(physics->CreateMaterial(-1, 0, 0), nullptr);
    EXPECT_EQ(errors.reports.size(), before) << "masked out";
}

TEST(PhysicsKitRegions, SubdivisionsSquaredAcrossTheUpAxis)
{
    // Across y, 4 by 4 cells of this box measure 5 along x and 10 along z.
    Bounds3 world{{-10, -1, -20}, {10, 5, 20}};
    Bounds3 regions[16];
    ASSERT_EQ(CreateRegionsFromWorldBounds(regions, 16, world, 4, 1), 16u);
    EXPECT_EQ(regions[0].minimum.x, -10.0f);
    EXPECT_EQ(regions[0].maximum.x, -5.0f);
    EXPECT_EQ(regions[0].maximum.z, -10.0f);
    EXPECT_EQ(regions[15].maximum.x, 10.0f);
    EXPECT_EQ(regions[15].maximum.z, 20.0f);
    // y is the up axis here and is not divided, so every region spans it whole.
    for (const Bounds3& region : regions)
    {
        EXPECT_EQ(region.minimum.y, -1.0f);
        EXPECT_EQ(region.maximum.y, 5.0f);
    }
    // 16 regions are needed and 8 fit: the function writes none rather than a part of them.
    EXPECT_EQ(CreateRegionsFromWorldBounds(regions, 8, world, 4, 1), 0u);
    Bounds3 bad{{0, 0, 0}, {std::nanf(""), 1, 1}};
    EXPECT_EQ(CreateRegionsFromWorldBounds(regions, 16, bad, 2, 1), 0u);
    EXPECT_EQ(CreateRegionsFromWorldBounds(regions, 16, world, 0, 1), 0u);
}

// The broad phase narrows the visits only: against a walk over every shape with the geometry
// ray cast (the oracle), random boxes and spheres and random rays give the same touches in the
// same order; shapes moved between queries are found where they went; a filter that moves a
// later shape into the ray mid-query still meets it.
TEST_F(KitScene, TheBroadPhaseChangesNoResult)
{
    // A fixed seed, so each run draws the same shapes and rays and a failing round can be
    // repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(-20.0f, 20.0f), size(0.1f, 3.0f);
    std::vector<Shape*> shapes;
    for (int i = 0; i < 400; ++i)
    {
        const Transform pose = Pose(place(random), place(random), place(random));
        Shape* shape = AddShape(i % 3 == 0 ? Geometry::Sphere(size(random)) : Geometry::Box({size(random), size(random), size(random)}), pose);
        shape->userData = reinterpret_cast<void*>(intptr_t(i));
        shapes.push_back(shape);
    }
    TouchFilter filter;
    // The first round checks the shapes as created; the later two check that the moves made after
    // a round are seen by the next.
    for (int round = 0; round < 3; ++round)
    {
        for (int r = 0; r < 200; ++r)
        {
            const Vec3 origin = {place(random), place(random), place(random)};
            Vec3 direction = {place(random), place(random), place(random)};
            const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
            // The query takes a unit direction, and the distances compared below rely on it.
            direction = {direction.x / length, direction.y / length, direction.z / length};
            Keeper keeper;
            scene->Raycast(origin, direction, 30.0f, keeper, kHitDefault, kFiltered, &filter);
            std::vector<intptr_t> expected;
            // The walk follows the order of creation, which is the kit order: each shape was added
            // once and moving does not change its place.
            for (Shape* shape : shapes)
            {
                RaycastHit hit;
                // The distance test matches the filter, which drops shapes around the ray's
                // origin.
                if (GeometryRaycast(origin, direction, shape->GetGeometry(), shape->GetActor()->GetGlobalPose(), 30.0f, kHitDefault, &hit) == 1
                    && hit.distance > 0)
                    expected.push_back(Tag(shape));
            }
            std::vector<intptr_t> found;
            for (const RaycastHit& hit : keeper.kept)
                found.push_back(Tag(hit.shape));
            ASSERT_EQ(expected, found) << "round " << round << ", ray " << r;
        }
        // Every seventh shape moves, 58 of the 400, so the others must still be found where they
        // were.
        for (size_t i = 0; i < shapes.size(); i += 7)
            shapes[i]->GetActor()->SetGlobalPose(Pose(place(random), place(random), place(random)));
    }

    // Mid-query: the first shape met moves the last one onto the ray ahead of it.
    Shape* last = shapes.back();
    last->GetActor()->SetGlobalPose(Pose(100.0f, 100.0f, 100.0f));
    // The random shapes lie within about 23 of the origin on each axis, so a ray at x = 60 meets
    // only what is placed here.
    Shape* first = AddShape(Geometry::Box({0.5f, 0.5f, 0.5f}), Pose(60.0f, 0.0f, 5.0f));
    // Far off the ray when the query starts, so it is not among the candidates collected at the
    // beginning.
    Shape* later = AddShape(Geometry::Box({0.5f, 0.5f, 0.5f}), Pose(200.0f, 0.0f, 0.0f));
    bool moved = false;
    filter.onPre = [&](const Shape* shape) {
        if (shape == first && !moved)
        {
            moved = true;
            // Moves the shape onto the ray behind first. The broad phase's change count rises, the
            // query goes over to visiting every later entry, and so it meets this one.
            later->GetActor()->SetGlobalPose(Pose(60.0f, 0.0f, 10.0f));
        }
    };
    Keeper keeper;
    scene->Raycast({60.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 1.0f}, 100.0f, keeper, kHitDefault, kFiltered, &filter);
    ASSERT_EQ(2u, keeper.kept.size());
    EXPECT_EQ(first, keeper.kept[0].shape);
    EXPECT_EQ(later, keeper.kept[1].shape);
}
