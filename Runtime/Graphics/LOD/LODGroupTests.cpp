// The LOD group component: its stored form (and what a hostile one is cut down to), its
// renderers' scene nodes carrying the group index and their levels, and the renderer cache as
// renderers and groups go away.
#include "Runtime/Graphics/LOD/LODGroup.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/Renderer/RendererScene.h"
#include "Runtime/Graphics/Renderer/RendererTestTypes.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace LODGroupTestsDetail
{
    // The stored form as another writer may have made it: any number of LODs, any bytes.
    struct StoredLODGroup
    {
        // Every member has an initial value or default, so a test spells out only what it wants
        // wrong.
        PPtr<GameObject> gameObject;
        Vector3f localReferencePoint = Vector3f(1.0f, 2.0f, 3.0f);
        float size = 2.5f;
        int32_t fadeMode = 1;
        // Deliberately neither 0 nor 1: the hostile test expects a stored 7 to read back as true.
        uint8_t animateCrossFading = 7;
        uint8_t lastLODIsBillboard = 0;
        dynamic_array<LOD> lods;

        static const char* GetTypeString() { return "LODGroup"; }
        // Names and order are the same seven that the first test expects of a real LODGroup, so
        // bytes written through this struct can be read into the component.
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(gameObject, "m_GameObject");
            transfer.Transfer(localReferencePoint, "m_LocalReferencePoint");
            transfer.Transfer(size, "m_Size");
            transfer.Transfer(fadeMode, "m_FadeMode");
            transfer.Transfer(animateCrossFading, "m_AnimateCrossFading");
            transfer.Transfer(lastLODIsBillboard, "m_LastLODIsBillboard");
            // Two one-byte fields come just before, so the stream is padded here and the array
            // starts aligned.
            transfer.Align();
            transfer.Transfer(lods, "m_LODs");
        }
    };

    // Builds an active game object with a Transform before adding the group. The name matters,
    // because the hostile test expects 'Tree' inside the error text. The caller ends the test by
    // destroying the game object, which takes the group with it.
    LODGroup& MakeGroup()
    {
        GameObject& gameObject = *CreateObjectFromCode<GameObject>();
        gameObject.SetName("Tree");
        GameObjectUtility::AddComponent(gameObject, Transform::GetTypeStatic());
        gameObject.SetActive(true);
        return *static_cast<LODGroup*>(GameObjectUtility::AddComponent(gameObject, LODGroup::GetTypeStatic()));
    }

    // Sets only the height and the renderers; the fade width keeps whatever a fresh LOD has. An
    // empty list gives a level without renderers.
    LOD MakeLOD(float height, std::initializer_list<Renderer*> renderers)
    {
        LOD lod;
        lod.screenRelativeHeight = height;
        for (Renderer* renderer : renderers)
            lod.renderers.push_back(LODRenderer{ PPtr<Renderer>(renderer) });
        return lod;
    }

    // Looks the node up through the renderer's present handle on each call, so a check made after
    // the renderer left and re-joined the scene reads the node it has then.
    const SceneNode& NodeOf(const Renderer& renderer)
    {
        return GetRendererScene().GetNode(renderer.GetSceneHandle());
    }
}

using namespace LODGroupTestsDetail;

TEST(LODGroupTests, StoredFormReadsBackWithItsRendererReferences)
{
    TestRenderer& renderer = MakeTestRenderer();
    // Detached: the stored game object reference is null.
    LODGroup& source = *CreateObjectFromCode<LODGroup>();
    // One level with a renderer and one without, so both an entry and an empty renderer list go
    // through the stored form.
    const LOD lods[] = { MakeLOD(0.5f, { &renderer }), MakeLOD(0.1f, {}) };
    source.SetLODs(lods, 2);
    source.SetSize(3.0f);
    source.SetFadeMode(LODGroup::kFadeAcrossLOD);
    source.SetAnimateCrossFading(true);
    Stored stored = StoreObject(source);

    // Comparing the whole list of top-level names catches a missing, an added and a reordered
    // field alike.
    std::vector<std::string> names;
    for (TypeTreeIterator it = stored.tree.Root().Children(); !it.IsNull(); it = it.Next())
        names.push_back(it.Name());
    const std::vector<std::string> expected = { "m_GameObject", "m_LocalReferencePoint", "m_Size", "m_FadeMode", "m_AnimateCrossFading", "m_LastLODIsBillboard", "m_LODs" };
    EXPECT_EQ(expected, names);

    LODGroup& target = *CreateObjectFromCode<LODGroup>();
    CheckedReadInto(target, stored);
    target.CheckConsistency();
    ASSERT_EQ(2, target.GetLODCount());
    EXPECT_EQ(3.0f, target.GetSize());
    EXPECT_EQ(LODGroup::kFadeAcrossLOD, target.GetFadeMode());
    EXPECT_TRUE(target.GetAnimateCrossFading());
    EXPECT_EQ(0.1f, target.GetLODs()[1].screenRelativeHeight);
    ASSERT_EQ(1u, target.GetLODs()[0].renderers.size());
    // Compared by instance ID: the reference must come back naming the same renderer.
    EXPECT_EQ(renderer.GetInstanceID(), target.GetLODs()[0].renderers[0].renderer.GetInstanceID());
    Object::DestroyObject(&target);
    Object::DestroyObject(&source);
    DestroyTestRenderer(renderer);
}

TEST(LODGroupTests, HostileStoredFormIsCutToEightLODsInRangeWithOneError)
{
    StoredLODGroup hostile;
    // Eleven levels, three over the limit. Height is NaN at 3, -2 at 4 and 7 elsewhere; fade width
    // is 9 at 5 and -1 elsewhere. The odd cases all sit below index 8, so they survive the cut and
    // must be repaired, not dropped.
    for (int i = 0; i < 11; ++i)
    {
        LOD lod;
        lod.screenRelativeHeight = i == 3 ? std::nanf("") : (i == 4 ? -2.0f : 7.0f);
        lod.fadeTransitionWidth = i == 5 ? 9.0f : -1.0f;
        hostile.lods.push_back(lod);
    }
    hostile.fadeMode = 12;
    hostile.size = std::numeric_limits<float>::infinity();
    LODGroup& group = MakeGroup();
    // Names the group's own game object, so that reading the stored form does not detach the group
    // from 'Tree'.
    hostile.gameObject = PPtr<GameObject>(&group.GetGameObject());
    Stored stored = Store(hostile);

    CheckedReadInto(group, stored);
    // Capture starts after the read, so the log holds only what the consistency check and later
    // steps report.
    TestLogCapture log;
    group.CheckConsistency();
    // The whole error list is compared, so the bad heights, widths, mode and size must be
    // corrected without an error of their own.
    EXPECT_EQ(std::vector<std::string>{ "LOD group 'Tree' has 11 LODs; only the first 8 are kept." }, log.Errors());
    ASSERT_EQ(1u, log.InstanceIDs().size());
    EXPECT_EQ(group.GetInstanceID(), log.InstanceIDs()[0]);
    ASSERT_EQ(8, group.GetLODCount());
    for (const LOD& lod : group.GetLODs())
    {
        // NaN fails both comparisons, so this also proves that the height at index 3 was replaced.
        EXPECT_TRUE(lod.screenRelativeHeight > 0.0f && lod.screenRelativeHeight <= 1.0f);
        EXPECT_TRUE(lod.fadeTransitionWidth >= 0.0f && lod.fadeTransitionWidth <= 1.0f);
    }
    EXPECT_EQ(LODGroup::kFadeNone, group.GetFadeMode());
    EXPECT_EQ(1.0f, group.GetSize());
    EXPECT_TRUE(group.GetAnimateCrossFading());
    // Awake builds a record the manager can evaluate.
    group.AwakeFromLoad(0);
    EXPECT_EQ(8, GetLODGroupManager().GetRecord(group.GetLODGroupIndex()).lodCount);
    GameObjectUtility::DestroyObjectFully(&group.GetGameObject());
}

TEST(LODGroupTests, RendererNodesCarryTheGroupAndTheirLevels)
{
    TestRenderer& near = MakeTestRenderer();
    TestRenderer& both = MakeTestRenderer();
    TestRenderer& far = MakeTestRenderer();
    LODGroup& group = MakeGroup();
    // Level n sets bit n of a renderer's mask: `both` is in levels 0 and 1, giving 0x1 | 0x2 =
    // 0x3, and `far` is in level 2 alone, giving 0x4.
    const LOD lods[] = { MakeLOD(0.5f, { &near, &both }), MakeLOD(0.2f, { &both }), MakeLOD(0.05f, { &far }) };
    group.SetLODs(lods, 3);
    const uint32_t index = uint32_t(group.GetLODGroupIndex());
    // Zero is what a node holds when it has no group, as the end of this test checks, so a real
    // group needs a higher index.
    ASSERT_GT(index, 0u);
    const struct { TestRenderer* renderer; uint8_t mask; } expected[] = { { &near, 0x1 }, { &both, 0x3 }, { &far, 0x4 } };
    for (const auto& e : expected)
    {
        EXPECT_EQ(index, NodeOf(*e.renderer).lodWord & SceneNode::kLODGroupIndexMask);
        EXPECT_EQ(e.mask, NodeOf(*e.renderer).lodMask);
        EXPECT_EQ(0, NodeOf(*e.renderer).lodDataIndex);
        EXPECT_EQ(&group, e.renderer->GetLODGroup());
    }
    // Four entries were listed but `both` appears twice; the cache counts each renderer once.
    EXPECT_EQ(3u, group.GetCachedRenderers().size());

    // A renderer re-joining the scene keeps its LOD fields.
    far.SetEnabled(false);
    far.SetEnabled(true);
    EXPECT_EQ(0x4, NodeOf(far).lodMask);

    // A renderer going away leaves the cache; the group going away frees the others.
    DestroyTestRenderer(both);
    EXPECT_EQ(2u, group.GetCachedRenderers().size());
    GameObjectUtility::DestroyObjectFully(&group.GetGameObject());
    for (TestRenderer* renderer : { &near, &far })
    {
        EXPECT_EQ(nullptr, renderer->GetLODGroup());
        EXPECT_EQ(0u, NodeOf(*renderer).lodWord & SceneNode::kLODGroupIndexMask);
        EXPECT_EQ(0, NodeOf(*renderer).lodMask);
    }
    DestroyTestRenderer(near);
    DestroyTestRenderer(far);
}
