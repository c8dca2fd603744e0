// The LOD group writer: settings the group would repair are refused with nothing added, and a
// written group lists its renderers by level (their scene nodes carrying the group).
#include "Tools/DataBuilder/LODGroupWriter.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// Each row spoils one setting of a valid group and expects the same reason from the check and,
// behind the object's name, in the log.
TEST(LODGroupWriterTests, SettingsTheGroupWouldRepairAreRefusedAndNothingIsAdded)
{
    struct Row
    {
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*change)(LODGroupSettings& settings);
        const char* reason;
    };
    // The row with nine LODs also breaks the height order, as the added levels default to 0.5
    // after 0.1. It still reports the count, because that is tested first.
    const Row rows[] = {
        { [](LODGroupSettings& s) { s.lods.resize(9); }, "a LOD group holds at most 8 LODs" },
        { [](LODGroupSettings& s) { s.size = std::nanf(""); }, "the size must be finite and not negative" },
        { [](LODGroupSettings& s) { s.fadeMode = 3; }, "the fade mode is 0, 1 or 2" },
        { [](LODGroupSettings& s) { s.lods[1].screenRelativeHeight = 0.6f; }, "each screen-relative height lies in (0, 1] below the one before" },
        { [](LODGroupSettings& s) { s.lods[0].fadeTransitionWidth = 2.0f; }, "each fade transition width lies in [0, 1]" },
        { [](LODGroupSettings& s) { s.lods[0].renderers.push_back(nullptr); }, "a LOD lists no renderer" },
    };
    GameObject& tree = GameObjectUtility::CreateGameObjectWithComponents("Tree", "Transform", nullptr);
    for (const Row& row : rows)
    {
        LODGroupSettings settings;
        // Both levels default to a height of 0.5, so distinct falling heights are set before the
        // row makes its change.
        settings.lods.resize(2);
        settings.lods[0].screenRelativeHeight = 0.5f;
        settings.lods[1].screenRelativeHeight = 0.1f;
        row.change(settings);
        EXPECT_EQ(row.reason, std::string(CheckLODGroupSettings(settings).c_str()));
        // Capture begins after the direct check, so the single message counted below comes from
        // AddLODGroup.
        TestLogCapture log;
        EXPECT_EQ(nullptr, AddLODGroup(tree, settings));
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(std::string("The LOD group of 'Tree' is not written: ") + row.reason, log.Messages()[0]);
    }
    // All rows share one game object, so one look at the end shows that none of the refusals left
    // a component behind.
    EXPECT_EQ(nullptr, tree.FindComponentByTypeIndex(LODGroup::GetTypeStatic()));
    GameObjectUtility::DestroyObjectFully(&tree);
}

TEST(LODGroupWriterTests, TheWrittenGroupListsItsRenderersByLevel)
{
    // The component names form a variable argument list that ends at the null pointer.
    GameObject& near = GameObjectUtility::CreateGameObjectWithComponents("Near", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    GameObject& far = GameObjectUtility::CreateGameObjectWithComponents("Far", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    GameObject& tree = GameObjectUtility::CreateGameObjectWithComponents("Tree", "Transform", nullptr);
    auto* nearRenderer = static_cast<Renderer*>(near.FindComponentByExactType(MeshRenderer::GetTypeStatic()));
    auto* farRenderer = static_cast<Renderer*>(far.FindComponentByExactType(MeshRenderer::GetTypeStatic()));
    LODGroupSettings settings;
    settings.size = 2.0f;
    settings.fadeMode = 1;
    // Each entry gives height, fade width and renderers in the order the struct declares them, so
    // reordering those fields would change what is written here.
    settings.lods = { LODLevelSettings{ 0.4f, 0.25f, { nearRenderer } }, LODLevelSettings{ 0.05f, 0.0f, { farRenderer } } };
    LODGroup* group = AddLODGroup(tree, settings);
    ASSERT_NE(nullptr, group);
    EXPECT_EQ(2.0f, group->GetSize());
    EXPECT_EQ(1, group->GetFadeMode());
    ASSERT_EQ(2, group->GetLODCount());
    EXPECT_EQ(0.25f, group->GetLODs()[0].fadeTransitionWidth);
    // Compared by instance id, as the group holds the renderer through a PPtr and not a raw
    // pointer.
    EXPECT_EQ(farRenderer->GetInstanceID(), group->GetLODs()[1].renderers[0].renderer.GetInstanceID());
    uint32_t index = 0;
    uint8_t mask = 0;
    group->GetLODGroupIndexAndMask(*farRenderer, index, mask);
    // The mask has one bit for each level: the far renderer sits in level 1 only, so 1 << 1 gives
    // 0x2.
    EXPECT_EQ(0x2, mask);
    EXPECT_EQ(group, farRenderer->GetLODGroup());
    for (GameObject* object : { &tree, &near, &far })
        GameObjectUtility::DestroyObjectFully(object);
}
