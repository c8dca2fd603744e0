// The LOD group manager: records from groups (distances, cull distance, fade encodings, the
// 8-bit limit), the per-camera masks and fades (forced, beyond the cull distance, bands, fades
// across a LOD, animated cross-fades), the once-a-millisecond rule, record removal, camera
// records and the renderers' fade values.
#include "Runtime/Graphics/LOD/LODGroupManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Graphics/Renderer/RendererScene.h"
#include "Runtime/Graphics/Renderer/RendererTestTypes.h"
#include "Runtime/Interfaces/PlatformHooks.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace LODGroupManagerTestsDetail
{
    // Shared by all tests and only ever moved forward, so a camera's last evaluation never lies in
    // the future.
    double s_Now = 100.0;

    // The platform clock held still unless a test moves it.
    struct ManualClock
    {
        PlatformHooks saved;
        // Replaces just the seconds hook in a copy of the current hooks. The lambda reads s_Now on
        // each call, so Advance takes effect at once.
        ManualClock() : saved(GetPlatformHooks())
        {
            PlatformHooks hooks = saved;
            hooks.clock.secondsSinceStartup = [] { return s_Now; };
            SetPlatformHooks(hooks);
        }
        // Puts the saved hooks back, so the held clock does not leak into tests that don't use it.
        ~ManualClock() { SetPlatformHooks(saved); }
        void Advance(double seconds) { s_Now += seconds; }
    };

    // EXPECT_EQ on floats would take negative zero for 0 and so miss the difference between fading
    // across the range and not fading.
    uint32_t Bits(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        return bits;
    }

    // The defaults describe a LOD that switches without a band and has one test renderer; mesh
    // selects a real MeshRenderer, which the billboard check can accept.
    struct LODSpec
    {
        float height;
        float width = 0.0f;
        int renderers = 1;
        bool mesh = false;
    };

    // A group on its own game object; each LOD lists renderers of their own game objects.
    struct GroupFixture
    {
        GameObject* gameObject = nullptr;
        LODGroup* group = nullptr;
        std::vector<Renderer*> renderers;

        // gcc reads a lone braced list as a copy too (its first LOD as a vector's size), so calls
        // give the fade mode.
        GroupFixture(const std::vector<LODSpec>& specs, int32_t fadeMode = LODGroup::kFadeNone, bool animate = false, bool billboard = false)
        {
            gameObject = CreateObjectFromCode<GameObject>();
            GameObjectUtility::AddComponent(*gameObject, Transform::GetTypeStatic());
            gameObject->SetActive(true);
            group = static_cast<LODGroup*>(GameObjectUtility::AddComponent(*gameObject, LODGroup::GetTypeStatic()));
            // The fade settings are made while the group has no LODs, so the warning about the
            // eighth LOD can come only from SetLODs, and a test can count on a single message.
            group->SetFadeMode(fadeMode);
            group->SetAnimateCrossFading(animate);
            group->SetLastLODIsBillboard(billboard);
            std::vector<LOD> lods(specs.size());
            for (size_t i = 0; i < specs.size(); ++i)
            {
                lods[i].screenRelativeHeight = specs[i].height;
                lods[i].fadeTransitionWidth = specs[i].width;
                for (int r = 0; r < specs[i].renderers; ++r)
                {
                    Renderer* renderer = specs[i].mesh ? MakeMeshRenderer() : &MakeTestRenderer();
                    // Remembered in LOD order, because the destructor has to destroy the renderers
                    // and a test picks one by its position.
                    renderers.push_back(renderer);
                    lods[i].renderers.push_back(LODRenderer{ PPtr<Renderer>(renderer) });
                }
            }
            group->SetLODs(lods.data(), lods.size());
        }

        // Each renderer sits on a game object of its own, so destroying the group's object would
        // not remove them. Destroying that object also takes the group's record out of the
        // manager.
        ~GroupFixture()
        {
            for (Renderer* renderer : renderers)
                GameObjectUtility::DestroyObjectFully(&renderer->GetGameObject());
            if (gameObject != nullptr)
                GameObjectUtility::DestroyObjectFully(gameObject);
        }

        static Renderer* MakeMeshRenderer()
        {
            GameObject& owner = *CreateObjectFromCode<GameObject>();
            GameObjectUtility::AddComponent(owner, Transform::GetTypeStatic());
            owner.SetActive(true);
            return static_cast<Renderer*>(GameObjectUtility::AddComponent(owner, MeshRenderer::GetTypeStatic()));
        }

        int32_t Index() const { return group->GetLODGroupIndex(); }
        // Looked up anew on each call, since adding or removing a group can move the records or
        // change the index.
        const LODGroupRecord& Record() const { return GetLODGroupManager().GetRecord(Index()); }
    };

    // A perspective camera of 90 degrees (tan 45 = 1): the relative distance is 2 x distance.
    LODCameraParameters CameraAt(float z)
    {
        LODCameraParameters camera;
        camera.position = Vector3f(0.0f, 0.0f, z);
        camera.fieldOfView = 90.0f;
        return camera;
    }

    struct Evaluation
    {
        uint8_t mask;
        float fade;
    };

    // Leaves the clock alone, so a second call for the same camera within a millisecond gets the
    // stored answer. Tests that want a new evaluation go through At.
    Evaluation Evaluate(int32_t camera, const GroupFixture& fixture, float z, float deltaTime = 0.0f)
    {
        const LODMasks masks = GetLODGroupManager().CalculateLODMasks(camera, CameraAt(z), deltaTime);
        return Evaluation{ masks.masks[fixture.Index()], masks.fades[fixture.Index()] };
    }

    struct LODGroupManagerTest : ::testing::Test
    {
        ManualClock clock;
        int32_t camera = 7001;
        // The manager outlives each test, so the camera's masks, the maximum level and the bias
        // have to be reset, or the next test would start from them.
        void TearDown() override
        {
            GetLODGroupManager().RemoveCameraLODData(camera);
            GetLODGroupManager().SetMaximumLODLevel(0);
            GetLODGroupManager().SetLODBias(1.0f);
        }
        // Each request a new millisecond.
        Evaluation At(const GroupFixture& fixture, float z, float deltaTime = 0.0f)
        {
            // Ten milliseconds, well past the one millisecond within which CalculateLODMasks
            // repeats its last answer.
            clock.Advance(0.01);
            return Evaluate(camera, fixture, z, deltaTime);
        }
    };
}

using namespace LODGroupManagerTestsDetail;

TEST_F(LODGroupManagerTest, RecordHoldsDistancesAndBandWidthsOfTheFormula)
{
    GroupFixture fixture({ { 0.6f, 0.5f }, { 0.3f, 0.25f }, { 0.1f, 0.1f } }, LODGroup::kFadeCrossFade);
    fixture.group->SetSize(2.0f);
    fixture.group->SetLocalReferencePoint(Vector3f(0.0f, 1.0f, 0.0f));
    Transform& transform = *fixture.gameObject->GetTransformPtr();
    // The largest component is negative on purpose: its absolute value 3 has to set the world
    // size, while the sign still mirrors the reference point from y = 1 to -3.
    transform.SetLocalScale(Vector3f(1.0f, -3.0f, 2.0f));
    transform.SetLocalPosition(Vector3f(5.0f, 0.0f, 0.0f));
    // Rebuilds the record directly, without waiting for UpdateTransforms to deliver the changes.
    fixture.group->UpdateRecord();

    // x = 2 x 3; distance x / h; band x / h - x / (h + w (h(i-1) - h)), h(-1) = 1.
    const LODGroupRecord& record = fixture.Record();
    EXPECT_FLOAT_EQ(6.0f, record.worldSize);
    EXPECT_EQ(3, record.lodCount);
    EXPECT_FLOAT_EQ(5.0f, record.referencePoint.x);
    EXPECT_FLOAT_EQ(-3.0f, record.referencePoint.y);
    const float distances[] = { 10.0f, 20.0f, 60.0f };
    // The divisors are the heights at which the bands begin: 0.6 + 0.5 x 0.4 = 0.8, 0.3 + 0.25 x
    // 0.3 = 0.375 and 0.1 + 0.1 x 0.2 = 0.12.
    const float bands[] = { 10.0f - 6.0f / 0.8f, 20.0f - 6.0f / 0.375f, 60.0f - 6.0f / 0.12f };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(distances[i], record.distances[i], 1e-4f) << i;
        EXPECT_NEAR(bands[i], record.fadeParameters[i], 1e-4f) << i;
    }
    EXPECT_FLOAT_EQ(60.0f, record.cullDistance);
}

TEST_F(LODGroupManagerTest, FadeEncodingsFollowTheModeAndTheBillboardLastLOD)
{
    struct Case
    {
        const char* name;
        int32_t fadeMode;
        bool animate;
        bool billboardLast;
        uint32_t expected[3];
    };
    const uint32_t kNeg0 = kLODFadeAcrossRange, kA1 = kLODFadeAnimated, kA3 = kLODFadeAnimatedFromPrevious;
    // Stands for any positive width and is not compared as a bit pattern; the loop below tests for
    // it first.
    const uint32_t kBand = 1; // a positive width
    const Case cases[] = {
        { "no fade", LODGroup::kFadeNone, false, false, { 0, 0, 0 } },
        { "cross-fade bands", LODGroup::kFadeCrossFade, false, false, { kBand, kBand, kBand } },
        { "animated", LODGroup::kFadeCrossFade, true, false, { kA1, kA3, kA3 } },
        { "across each LOD", LODGroup::kFadeAcrossLOD, false, false, { kNeg0, kNeg0, kBand } },
        { "across each LOD, billboard last", LODGroup::kFadeAcrossLOD, false, true, { kNeg0, kBand, kBand } },
        { "across each LOD, animated, billboard last", LODGroup::kFadeAcrossLOD, true, true, { kNeg0, kA1, kA3 } },
    };
    for (const Case& c : cases)
    {
        // The flag alone is not enough for a billboard: the last LOD also needs a single mesh
        // renderer, so billboardLast sets both. With three LODs the cross-fading then starts at
        // LOD 1 instead of LOD 2.
        GroupFixture fixture({ { 0.5f, 0.5f }, { 0.2f, 0.5f }, { 0.05f, 0.5f, 1, c.billboardLast } }, c.fadeMode, c.animate, c.billboardLast);
        for (int i = 0; i < 3; ++i)
        {
            const float parameter = fixture.Record().fadeParameters[i];
            if (c.expected[i] == kBand)
                EXPECT_GT(parameter, 0.0f) << c.name << " LOD " << i;
            else
                EXPECT_EQ(c.expected[i], Bits(parameter)) << c.name << " LOD " << i;
        }
    }
}

TEST_F(LODGroupManagerTest, EighthLODCannotFadeToCulledAndSaysSoWhenItHasRenderers)
{
    // The same eight LODs twice, with and without a renderer in the last; only the warning may
    // differ, not the record.
    for (int renderersOfLast : { 1, 0 })
    {
        std::vector<LODSpec> specs;
        // The heights 0.9, 0.45, 0.3 and so on descend, so each LOD reaches farther than the one
        // before and gets a positive band.
        for (int i = 0; i < 8; ++i)
            specs.push_back(LODSpec{ 0.9f / float(i + 1), 0.5f, i == 7 ? renderersOfLast : 1 });
        // Has to exist before the fixture, whose constructor already raises the warning.
        TestLogCapture log;
        GroupFixture fixture(specs, LODGroup::kFadeCrossFade);
        const std::vector<std::string> expected = renderersOfLast != 0 ? std::vector<std::string>{ "Cross-fading from LOD7 to Culled is disabled." } : std::vector<std::string>{};
        EXPECT_EQ(expected, log.Messages());
        EXPECT_EQ(0u, Bits(fixture.Record().fadeParameters[7]));
        // LOD 6 can still fade, because LOD 7 owns the highest bit.
        EXPECT_GT(fixture.Record().fadeParameters[6], 0.0f);
        // The distance is kept although the fade is dropped: the group is still culled there, just
        // without a transition.
        EXPECT_FLOAT_EQ(1.0f / (0.9f / 8.0f), fixture.Record().distances[7]);
    }
}

TEST_F(LODGroupManagerTest, MasksAndFadesByDistance)
{
    // x = 1: LOD 0 up to relative distance 2, LOD 1 up to 5; LOD 0 cross-fades in its last
    // 2 - 1 / (0.5 + w 0.5) = 0.5.
    GroupFixture fixture({ { 0.5f, 1.0f / 3.0f }, { 0.2f, 0.0f } }, LODGroup::kFadeCrossFade);
    // The cases below are worked out from this width, so a wrong one ends the test here.
    ASSERT_NEAR(0.5f, fixture.Record().fadeParameters[0], 1e-5f);
    struct Case
    {
        float relative;
        uint8_t mask;
        float fade;
    };
    // The ends are open: at exactly 2 LOD 1 takes over, and at exactly 5 the group is culled. LOD
    // 1 has width 0, so 4.9 shows it without a fade.
    const Case cases[] = {
        { 1.0f, 0x1, 0.0f },
        // Inside LOD 0's band: LOD 0 weighs (2 - b) / 0.5.
        { 1.75f, 0x3, 0.5f },
        { 2.0f, 0x2, 0.0f },
        { 4.9f, 0x2, 0.0f },
        { 5.0f, 0x0, 0.0f },
    };
    for (const Case& c : cases)
    {
        // Halved because the camera of CameraAt doubles the distance.
        const Evaluation e = At(fixture, c.relative / 2.0f);
        EXPECT_EQ(c.mask, e.mask) << c.relative;
        EXPECT_NEAR(c.fade, e.fade, 1e-5f) << c.relative;
    }

    // Forced levels hold at any distance, with fade 0.
    fixture.group->ForceLOD(0x2);
    for (float z : { 0.1f, 2.0f, 1000.0f })
    {
        const Evaluation e = At(fixture, z);
        EXPECT_EQ(0x2, e.mask) << z;
        EXPECT_EQ(0.0f, e.fade) << z;
    }
    // Mask 0 lifts the force; otherwise the checks of the maximum level would just see the forced
    // mask.
    fixture.group->ForceLOD(0);

    // The first LOD allowed past the group's LODs culls it.
    GetLODGroupManager().SetMaximumLODLevel(3);
    // Level 3 is past both LODs, so even a camera close to the group gets nothing.
    EXPECT_EQ(0x0, At(fixture, 0.1f).mask);
    GetLODGroupManager().SetMaximumLODLevel(1);
    // At relative distance 0.2 LOD 0 would be chosen, but the search starts at LOD 1, whose
    // distance of 5 covers it.
    EXPECT_EQ(0x2, At(fixture, 0.1f).mask);
}

TEST_F(LODGroupManagerTest, FadeAcrossEachLODRunsFromItsLowerDistance)
{
    // Fade mode 2 without a billboard: every LOD but the last fades across its range.
    GroupFixture fixture({ { 0.5f }, { 0.25f }, { 0.1f } }, LODGroup::kFadeAcrossLOD);
    // LOD 1 spans relative distances 2 to 4; LOD 0 from the world size 1 to 2.
    const Evaluation inOne = At(fixture, 3.0f / 2.0f);
    // One bit only: a fade across the range shows a single LOD and puts the progress into the
    // fade, here (3 - 2) / (4 - 2).
    EXPECT_EQ(0x2, inOne.mask);
    EXPECT_FLOAT_EQ(0.5f, inOne.fade);
    const Evaluation inZero = At(fixture, 1.25f / 2.0f);
    EXPECT_EQ(0x1, inZero.mask);
    // From the world size on: (1.25 - 1) / (2 - 1).
    EXPECT_FLOAT_EQ(0.25f, inZero.fade);
    // A single-LOD fade reaches the shader negated.
    EXPECT_FLOAT_EQ(-0.25f, ComputeRendererLODFade(0x1, inZero.mask, inZero.fade));
}

TEST_F(LODGroupManagerTest, AnimatedFadeOutPastTheCullDistanceTakesTheCrossFadeTime)
{
    GroupFixture fixture({ { 0.5f }, { 0.2f } }, LODGroup::kFadeCrossFade, true);
    // The group starts with mask 0, from which nothing can fade, so LOD 1 appears alone at once.
    // The fade-out below needs exactly this mask to begin.
    EXPECT_EQ(0x2, At(fixture, 2.0f, 0.125f).mask);
    // Past the cull distance (5): the last LOD fades out in steps of 0.125 s / 0.5 s.
    Evaluation e = At(fixture, 3.0f, 0.125f);
    // The first evaluation past the distance only sets the culled bit next to LOD 1 and leaves the
    // weight at 1, whatever the step.
    EXPECT_EQ(0x6, e.mask);
    EXPECT_FLOAT_EQ(1.0f, e.fade);
    for (float expected : { 0.75f, 0.5f, 0.25f })
    {
        e = At(fixture, 3.0f, 0.125f);
        EXPECT_EQ(0x6, e.mask);
        EXPECT_FLOAT_EQ(expected, e.fade);
    }
    e = At(fixture, 3.0f, 0.125f);
    // The step from 0.25 would reach 0, so only the culled bit is left. It is not 0, which is what
    // lets the group fade in again.
    EXPECT_EQ(0x4, e.mask);
    EXPECT_EQ(0.0f, e.fade);
    // Back in range the last LOD fades in from culled.
    e = At(fixture, 2.0f, 0.1f);
    EXPECT_EQ(0x6, e.mask);
    // As on the way out, the first evaluation only sets up the pair, now with LOD 1 at weight 0.
    EXPECT_EQ(0.0f, e.fade);
    e = At(fixture, 2.0f, 0.25f);
    // 0.25 s is half of the cross-fade time; the same step again reaches 1 and ends the fade.
    EXPECT_FLOAT_EQ(0.5f, e.fade);
    e = At(fixture, 2.0f, 0.25f);
    EXPECT_EQ(0x2, e.mask);
    // Without time passing the animation declines: the target LOD alone.
    EXPECT_EQ(0x1, At(fixture, 0.5f, 0.0f).mask);
}

TEST_F(LODGroupManagerTest, AnimatedCrossFadeBetweenLODsStartsFromThePreviousOne)
{
    GroupFixture fixture({ { 0.5f }, { 0.2f } }, LODGroup::kFadeCrossFade, true);
    // Puts LOD 0 on screen alone, the state from which LOD 1 can be faded into.
    EXPECT_EQ(0x1, At(fixture, 0.5f, 0.1f).mask);
    // LOD 1 (marker 0x80000003) is faded into from LOD 0: LOD 0's weight falls from 1.
    Evaluation e = At(fixture, 1.5f, 0.1f);
    EXPECT_EQ(0x3, e.mask);
    EXPECT_FLOAT_EQ(1.0f, e.fade);
    e = At(fixture, 1.5f, 0.3f);
    // 0.3 s of 0.5 s is a step of 0.6, so the weight drops from 1 to 0.4; the next step would go
    // below 0 and leaves LOD 1 alone.
    EXPECT_NEAR(0.4f, e.fade, 1e-5f);
    e = At(fixture, 1.5f, 0.3f);
    EXPECT_EQ(0x2, e.mask);
    EXPECT_EQ(0.0f, e.fade);
}

TEST_F(LODGroupManagerTest, RequestsWithinOneMillisecondAnswerTheSameWithoutAdvancing)
{
    GroupFixture fixture({ { 0.5f }, { 0.2f } }, LODGroup::kFadeCrossFade, true);
    // Shows the last LOD first, so that the next request, at relative distance 6, starts its
    // fade-out.
    At(fixture, 2.0f, 0.1f);
    const Evaluation first = At(fixture, 3.0f, 0.1f);
    EXPECT_EQ(0x6, first.mask);
    clock.Advance(0.0005);
    // Calls Evaluate because At would move the clock past the limit. The delta time passed here
    // must have no effect.
    const Evaluation again = Evaluate(camera, fixture, 3.0f, 0.1f);
    EXPECT_EQ(first.mask, again.mask);
    EXPECT_EQ(first.fade, again.fade);
    clock.Advance(0.002);
    // One step of 0.1 s / 0.5 s = 0.2 down from 1. Had the repeated request advanced the fade,
    // this would be 0.6.
    EXPECT_NEAR(0.8f, Evaluate(camera, fixture, 3.0f, 0.1f).fade, 1e-5f);
}

TEST_F(LODGroupManagerTest, OrthographicCamerasUseTheSizeAlone)
{
    GroupFixture fixture({ { 0.5f }, { 0.2f } }, LODGroup::kFadeNone);
    // Hides the fixture's member of the same name, which is the camera's id; hence this->camera in
    // the calls below.
    LODCameraParameters camera;
    camera.orthographic = true;
    // Twice the size is the relative distance: 1.8 lies in LOD 0, 3 in LOD 1, and 5 is exactly the
    // cull distance. The position 1000 units away would cull the group if it counted.
    for (const auto& [size, mask] : { std::pair<float, uint8_t>{ 0.9f, 0x1 }, { 1.5f, 0x2 }, { 2.5f, 0x0 } })
    {
        camera.orthographicSize = size;
        camera.position = Vector3f(0.0f, 0.0f, 1000.0f);
        clock.Advance(0.01);
        EXPECT_EQ(mask, GetLODGroupManager().CalculateLODMasks(this->camera, camera, 0.0f).masks[fixture.Index()]) << size;
    }
    // The bias divides the relative distance.
    GetLODGroupManager().SetLODBias(2.0f);
    clock.Advance(0.01);
    // The size is still 2.5 from the loop, so the bias turns 5 into 2.5, back inside LOD 1.
    EXPECT_EQ(0x2, GetLODGroupManager().CalculateLODMasks(this->camera, camera, 0.0f).masks[fixture.Index()]);
}

TEST_F(LODGroupManagerTest, RemovingAGroupMovesTheLastRecordAndItsRenderersNodes)
{
    // On the heap, so it can be destroyed while the second group is still alive.
    GroupFixture* first = new GroupFixture({ { 0.5f } }, LODGroup::kFadeNone);
    GroupFixture second({ { 0.5f }, { 0.1f } }, LODGroup::kFadeNone);
    // The removal moves a record only if the freed one is not the last, so the order of the two is
    // checked first.
    ASSERT_EQ(first->Index() + 1, second.Index());
    const int32_t freed = first->Index();
    // Gives the camera an evaluated mask for both groups, so its arrays also have an entry to
    // move.
    At(second, 1.0f);
    const size_t records = GetLODGroupManager().GetRecordCount();
    delete first;
    EXPECT_EQ(records - 1, GetLODGroupManager().GetRecordCount());
    EXPECT_EQ(freed, second.Index());
    EXPECT_EQ(second.group, second.Record().group);
    // The scene node holds a copy of the group index, which has to follow the move. The second
    // renderer is the only one in LOD 1, so its mask is 2.
    const SceneNode& node = GetRendererScene().GetNode(second.renderers[1]->GetSceneHandle());
    EXPECT_EQ(uint32_t(freed), node.lodWord & SceneNode::kLODGroupIndexMask);
    EXPECT_EQ(0x2, node.lodMask);
    // The camera's arrays shrank with the records.
    const LODMasks masks = GetLODGroupManager().CalculateLODMasks(camera, CameraAt(2.0f), 0.0f);
    // The clock has not moved since the last evaluation, so this is the stored answer, yet its
    // count already fits the records.
    EXPECT_EQ(records - 1, masks.count);
}

TEST_F(LODGroupManagerTest, CameraRecordsAgeOutAfterTheCrossFadeTimeOrGoWithTheirCamera)
{
    LODGroupManager& manager = GetLODGroupManager();
    const size_t before = manager.GetCameraLODDataCount();
    manager.CalculateLODMasks(camera, CameraAt(0.0f), 0.0f);
    manager.CalculateLODMasks(camera + 1, CameraAt(0.0f), 0.0f);
    EXPECT_EQ(before + 2, manager.GetCameraLODDataCount());
    // The second camera asks again after 0.4 s, the first does not. At the collection 0.2 s later
    // their ages are 0.2 s and 0.6 s, and only the latter exceeds the cross-fade time of 0.5 s.
    clock.Advance(0.4);
    manager.CalculateLODMasks(camera + 1, CameraAt(0.0f), 0.0f);
    clock.Advance(0.2);
    manager.GarbageCollectCameraLODData();
    EXPECT_EQ(before + 1, manager.GetCameraLODDataCount());
    // TearDown removes only the fixture's own camera, so the extra one has to go here.
    manager.RemoveCameraLODData(camera + 1);
    EXPECT_EQ(before, manager.GetCameraLODDataCount());
}

TEST_F(LODGroupManagerTest, TransformChangesReachTheRecordBeforeCulling)
{
    GroupFixture fixture({ { 0.5f }, { 0.2f } }, LODGroup::kFadeNone);
    Transform& transform = *fixture.gameObject->GetTransformPtr();
    // Works off the changes left over from building the fixture, so that the next call answers to
    // the new position alone.
    GetLODGroupManager().UpdateTransforms();
    transform.SetLocalPosition(Vector3f(0.0f, 0.0f, 10.0f));
    GetLODGroupManager().UpdateTransforms();
    EXPECT_FLOAT_EQ(10.0f, fixture.Record().referencePoint.z);
    transform.SetLocalScale(Vector3f(1.0f, 4.0f, 1.0f));
    GetLODGroupManager().UpdateTransforms();
    // The largest scale component sets the size, 1 x 4, and the last LOD's height of 0.2 puts the
    // cull distance at 4 / 0.2 = 20.
    EXPECT_FLOAT_EQ(4.0f, fixture.Record().worldSize);
    EXPECT_FLOAT_EQ(20.0f, fixture.Record().cullDistance);
}

// The function works on its arguments alone, so neither the manager's fixture nor the clock is
// needed.
TEST(LODFadeTests, RendererFadeOfEachMaskShape)
{
    struct Case
    {
        uint8_t renderer, group;
        float fade, expected;
    };
    const Case cases[] = {
        // One LOD: the fade across it, negated; nothing for a negative one.
        { 0x1, 0x1, 0.3f, -0.3f },
        { 0x1, 0x1, -0.2f, 0.0f },
        // Cross-fades: the more detailed LOD's weight, the other's complement, kept off 0, 0.5, 1.
        { 0x1, 0x3, 0.3f, 0.3f },
        { 0x2, 0x3, 0.3f, 0.7f },
        { 0x1, 0x3, 0.0f, 0.001f },
        { 0x1, 0x3, 0.5f, 0.499f },
        { 0x1, 0x3, 0.5001f, 0.501f },
        { 0x1, 0x3, 1.0f, 0.999f },
        { 0x2, 0x3, 1.0f, 1.0f - 0.999f },
        // In both LODs, or no cross-fade shape: no fade.
        { 0x3, 0x3, 0.3f, 0.0f },
        { 0x1, 0x7, 0.3f, 0.0f },
        { 0x1, 0x0, 0.3f, 0.0f },
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.expected, ComputeRendererLODFade(c.renderer, c.group, c.fade)) << int(c.renderer) << "/" << int(c.group) << " " << c.fade;
    // 1/64 is exact in binary, so the sum lands exactly on 0, 0.5 and 1, the values that must not
    // come back.
    for (float fade = 0.0f; fade <= 1.0f; fade += 1.0f / 64.0f)
    {
        // Both sides of the cross-fade, since the complement has to avoid those values too.
        for (uint8_t renderer : { uint8_t(0x1), uint8_t(0x2) })
        {
            const float v = ComputeRendererLODFade(renderer, 0x3, fade);
            EXPECT_TRUE(v != 0.0f && v != 0.5f && v != 1.0f) << fade;
        }
    }
}
