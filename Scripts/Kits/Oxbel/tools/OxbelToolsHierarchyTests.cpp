// Children, hierarchy paths, layers and type names; activation in compatibility mode; destruction
// that leaves the hierarchy at once; messages to every active object.
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/core/EventDelegate.h"
#include "Scripts/Kits/Oxbel/core/OxbelTestScripts.h"
#include "Scripts/Kits/Oxbel/core/OxbelTestSupport.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"

#include <set>
#include <string>
#include <vector>

namespace OxbelToolsHierarchyTest
{
using Oxbel::OxbelTools;
using OxbelTest::Text;
using OxbelTest::Utf8;
namespace TE = TrelmEngine;

// Adds a list of parentless objects the base fixture has no record of. Children need no entry,
// because they go with their root.
class OxbelToolsHierarchyTests : public OxbelTest::OxbelFixture
{
protected:
    // A named child of the parent (destroyed with its root).
    TE::GameObject* Child(TE::GameObject* parent, const char* name)
    {
        TE::GameObject* child = OxbelTools::AddChild(parent);
        child->SetName(Text(name));
        return child;
    }
    void TearDown() override
    {
        // Runs before the base teardown and skips what a test has already destroyed. The immediate
        // form leaves nothing pending for the next test.
        for (TE::GameObject* object : made)
            if (OxbelTest::Alive(object))
                TE::Object::DestroyImmediate(object);
        OxbelFixture::TearDown();
    }
    // A parentless object the fixture does not know, destroyed at the end.
    TE::GameObject* Track(TE::GameObject* gameObject)
    {
        made.push_back(gameObject);
        return gameObject;
    }

    std::vector<TE::GameObject*> made;
};

TEST_F(OxbelToolsHierarchyTests, ChildrenTakeTheLayerRuleAndPrefabInstancesComeActiveUnderTheirOwnName)
{
    // A null parent gives a loose object on the default layer 0. No root will take it along, hence
    // Track.
    TE::GameObject* loose = Track(OxbelTools::AddChild(static_cast<TE::GameObject*>(nullptr)));
    EXPECT_EQ(nullptr, loose->GetTransform()->GetParent());
    EXPECT_EQ(0, loose->GetLayer());

    TE::GameObject* parent = NewWrapped("Parent");
    // Layer 5 differs from the default 0, so a copied layer can be told from one left alone. The
    // int argument picks the layer overload and the bool one the undo overload: 40 is outside 0 to
    // 31 and leaves 0, 8 is applied, and true still copies 5.
    parent->SetLayer(5);
    EXPECT_EQ(5, OxbelTools::AddChild(parent)->GetLayer());
    EXPECT_EQ(0, OxbelTools::AddChild(parent, 40)->GetLayer());
    EXPECT_EQ(8, OxbelTools::AddChild(parent, 8)->GetLayer());
    EXPECT_EQ(5, OxbelTools::AddChild(parent, true)->GetLayer());
    EXPECT_EQ(parent->GetTransform(), OxbelTools::AddChild(parent, 8)->GetTransform()->GetParent());

    TE::GameObject* prefab = NewWrapped("Prefab");
    // Switched off so that an active instance proves AddChild turned it on.
    prefab->SetActive(false);
    TE::GameObject* instance = OxbelTools::AddChild(parent, prefab);
    ASSERT_TRUE(OxbelTest::Alive(instance));
    EXPECT_TRUE(instance->GetActiveSelf());
    EXPECT_EQ("Prefab", Utf8(instance->GetName()));
    EXPECT_EQ(5, instance->GetLayer());
    EXPECT_EQ(parent->GetTransform(), instance->GetTransform()->GetParent());
    // The overload taking a transform does not copy the parent's layer, so the instance keeps the
    // prefab's 0 where the one above got 5.
    TE::GameObject* underTransform = OxbelTools::AddChild(parent->GetTransform(), prefab);
    EXPECT_TRUE(underTransform->GetActiveSelf());
    EXPECT_EQ(0, underTransform->GetLayer());
}

TEST_F(OxbelToolsHierarchyTests, PathsRootsLayersAndTypeNames)
{
    TE::GameObject* a = NewWrapped("A");
    TE::GameObject* b = Child(a, "B");
    TE::GameObject* c = Child(b, "C");
    // The separator is a single backslash, doubled here only by the escape.
    EXPECT_EQ("A\\B\\C", Utf8(OxbelTools::GetHierarchyPath(c)));
    EXPECT_EQ("A", Utf8(OxbelTools::GetHierarchyPath(a)));
    EXPECT_EQ("", Utf8(OxbelTools::GetHierarchyPath(nullptr)));
    EXPECT_EQ(a, OxbelTools::GetHierarchyRoot(c));
    EXPECT_TRUE(OxbelTools::IsChild(a->GetTransform(), c->GetTransform()));
    EXPECT_FALSE(OxbelTools::IsChild(c->GetTransform(), a->GetTransform()));

    // SetChildLayer spares the object it starts from: A stays on 0 while C, two levels down, gets
    // 3. SetLayer then moves A as well.
    OxbelTools::SetChildLayer(a->GetTransform(), 3);
    EXPECT_EQ(0, a->GetLayer());
    EXPECT_EQ(3, c->GetLayer());
    OxbelTools::SetLayer(a, 9);
    EXPECT_EQ(9, a->GetLayer());
    EXPECT_EQ(9, b->GetLayer());

    EXPECT_EQ("Probe", Utf8(OxbelTools::GetTypeName(a->AddComponent<OxbelTest::UIProbe>())));
    EXPECT_EQ("Transform", Utf8(OxbelTools::GetTypeName(a->GetTransform())));
    EXPECT_EQ("OxbelTests.CallRecorder", Utf8(OxbelTools::GetTypeName(b->AddComponent<OxbelTest::CallRecorder>())));
    EXPECT_EQ("Null", Utf8(OxbelTools::GetTypeName(nullptr)));
    EXPECT_EQ("Parameter/value", Utf8(OxbelTools::GetTypeLabel(Oxbel::EventDelegateParameter::New(), Text("value"))));
    // The label keeps the engine namespace that the plain type name of the same transform drops
    // above.
    EXPECT_EQ("TrelmEngine.Transform", Utf8(OxbelTools::GetTypeLabel(a->GetTransform(), nullptr)));
    EXPECT_EQ("[None]", Utf8(OxbelTools::GetTypeLabel(nullptr, Text("value"))));

    EXPECT_EQ(3, OxbelTools::RandomRange(3, 3));
    std::set<int32_t> drawn;
    // Comparing the whole set checks both ends: nothing outside 1 to 6 may appear, and 6 itself
    // must. With even, independent draws the chance of missing a given value is (5/6)^400, about 2
    // in 10^32, so 400 rounds do not make the test flaky.
    for (int i = 0; i < 400; ++i)
        drawn.insert(OxbelTools::RandomRange(1, 6));
    EXPECT_EQ((std::set<int32_t>{1, 2, 3, 4, 5, 6}), drawn);
}

TEST_F(OxbelToolsHierarchyTests, CompatibilityActivationWakesInactiveSubtreesOnly)
{
    TE::GameObject* root = NewWrapped("Root");
    TE::GameObject* first = Child(root, "First");
    TE::GameObject* second = Child(root, "Second");
    TE::GameObject* deep = Child(first, "Deep");
    // With all four switched off no level has an active child, so the walk goes all the way down
    // to Deep.
    for (TE::GameObject* each : {root, first, second, deep})
        each->SetActive(false);
    OxbelTools::Activate(root->GetTransform(), true);
    for (TE::GameObject* each : {root, first, second, deep})
        EXPECT_TRUE(each->GetActiveSelf()) << Utf8(each->GetName());

    // First is left switched on. Activating Root finds it and stops there, so neither Second
    // beside it nor Deep below it is touched.
    for (TE::GameObject* each : {root, second, deep})
        each->SetActive(false);
    OxbelTools::Activate(root->GetTransform(), true);
    EXPECT_TRUE(root->GetActiveSelf());
    EXPECT_FALSE(second->GetActiveSelf()) << "a child active by itself stops the walk";
    EXPECT_FALSE(deep->GetActiveSelf());

    // Only the children are switched off; Root stays active, which the later checks rely on.
    OxbelTools::SetActiveChildren(root, false);
    EXPECT_FALSE(first->GetActiveSelf());
    EXPECT_TRUE(OxbelTools::GetActiveObject(root));
    EXPECT_FALSE(OxbelTools::GetActiveObject(first));
    // The recorder sits on an inactive object, so GetActive is false. Switching First back on is
    // enough to make it true, because its parent Root is active.
    auto* recorder = first->AddComponent<OxbelTest::CallRecorder>();
    EXPECT_FALSE(OxbelTools::GetActive(recorder));
    OxbelTools::SetActiveSelf(first, true);
    EXPECT_TRUE(OxbelTools::GetActive(recorder));
    EXPECT_FALSE(OxbelTools::GetActive(nullptr));
}

TEST_F(OxbelToolsHierarchyTests, DestructionLeavesTheHierarchyAtOnceAndBroadcastsReachActiveObjects)
{
    TE::GameObject* root = NewWrapped("Root");
    TE::GameObject* doomed = Child(root, "Doomed");
    // More than one child, so that DestroyChildren has to repeat its step; three must also remain
    // once Doomed is gone.
    for (int i = 0; i < 3; ++i)
        Child(root, "Extra");
    // Given the transform, Destroy must remove the whole object.
    OxbelTools::Destroy(doomed->GetTransform());
    if (TE::Application::GetIsPlaying())
    {
        ASSERT_TRUE(OxbelTest::Alive(doomed)) << "freed at the end of the frame";
        EXPECT_FALSE(doomed->GetActiveSelf());
        EXPECT_EQ(nullptr, doomed->GetTransform()->GetParent());
        // Now detached, it would no longer go with Root, so the fixture has to destroy it.
        Track(doomed);
    }
    else
        EXPECT_FALSE(OxbelTest::Alive(doomed));
    EXPECT_EQ(3, root->GetTransform()->GetChildCount());
    OxbelTools::DestroyChildren(root->GetTransform());
    EXPECT_EQ(0, root->GetTransform()->GetChildCount());
    // Both calls must accept null and do nothing.
    OxbelTools::Destroy(nullptr);
    OxbelTools::DestroyDeferred(nullptr);

    // Drops whatever was recorded so far, so the comparison below sees the broadcasts alone.
    ScriptKitTest::Take();
    NewWrapped("Awake")->AddComponent<OxbelTest::CallRecorder>();
    TE::GameObject* sleeping = NewWrapped("Asleep");
    sleeping->AddComponent<OxbelTest::CallRecorder>();
    sleeping->SetActive(false);
    OxbelTools::Broadcast(Text("OnPlay"));
    // A message that nobody handles must pass without an error, which the empty error list at the
    // end confirms. The single recorded line shows that the inactive object was not reached.
    OxbelTools::Broadcast(Text("NoReceiverAnywhere"));
    EXPECT_EQ(std::vector<std::string>{"Awake play"}, ScriptKitTest::Take());
    EXPECT_EQ(std::vector<std::string>{}, Errors());
}
} // namespace OxbelToolsHierarchyTest
