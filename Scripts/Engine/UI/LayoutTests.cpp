// Layout: the size queries over several sources by priority, the layout root found through the
// active child drivers above, one queued rebuild a root, and the four passes in their order.
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/CanvasRebuildRegistry.h"
#include "Scripts/Engine/UI/LayoutElement.h"
#include "Scripts/Engine/UI/LayoutQuery.h"
#include "Scripts/Engine/UI/LayoutRebuild.h"
#include "Scripts/Engine/UI/LayoutTestScripts.h"
#include "TestSupport/ScriptKits/ScriptKitFixture.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace CanvasUI;
namespace TE = TrelmEngine;
using CanvasUITest::ChildDriver;
using CanvasUITest::SelfDriver;
using CanvasUITest::SizeSource;
using Strings = std::vector<std::string>;

class LayoutTests : public ScriptKitTest::ScriptKitFixture
{
protected:
    void SetUp() override
    {
        ScriptKitFixture::SetUp();
        ScriptKitTest::Take();
    }
    void TearDown() override
    {
        CanvasRebuildRegistry::LayoutQueue()->Clear();
        ScriptKitFixture::TearDown();
    }
    // A game object with a rect transform, under the parent when one is given.
    TE::RectTransform* Rect(const char* name, TE::RectTransform* parent = nullptr)
    {
        ::GameObject& native = GameObjectUtility::CreateGameObjectWithComponents(name, "RectTransform", nullptr);
        gameObjects.push_back(native.GetInstanceID());
        auto* object = static_cast<TE::GameObject*>(Scripting::ScriptingWrapperFor(&native));
        auto* rect = static_cast<TE::RectTransform*>(object->GetTransform());
        if (parent != nullptr)
            rect->SetParent(parent, false);
        return rect;
    }
    template<class T>
    T* Add(TE::RectTransform* rect)
    {
        return rect->GetGameObject()->AddComponent<T>();
    }
    // The roots of the queued rebuilders, by name.
    Strings QueuedRoots()
    {
        Strings roots;
        CanvasRebuildRegistry::Queue* queue = CanvasRebuildRegistry::LayoutQueue();
        for (int32_t i = 0; i < queue->Count(); ++i)
            roots.push_back(Tarnix::Utf8Of(RebuildElement::TransformOf(queue->GetItem(i))->GetName()));
        return roots;
    }
};

TEST_F(LayoutTests, TheHighestPriorityThatReportsASizeWinsAndTheLargestAmongEquals)
{
    TE::RectTransform* rect = Rect("sized");
    // No source reports: the default.
    EXPECT_EQ(0.0f, LayoutQuery::PreferredWidth(rect));
    LayoutElement* element = Add<LayoutElement>(rect);
    SizeSource* source = Add<SizeSource>(rect);
    source->priority = 0;
    source->minWidth = 0.0f;
    source->preferredWidth = 80.0f;
    // The element at its default priority 1 with every size unset changes nothing.
    EXPECT_EQ(80.0f, LayoutQuery::PreferredWidth(rect));
    element->SetPreferredWidth(50.0f);
    EXPECT_EQ(50.0f, LayoutQuery::PreferredWidth(rect));
    TE::Component* winner = nullptr;
    LayoutQuery::LayoutProperty(rect, &LayoutCalls::PreferredWidth, 0.0f, winner);
    EXPECT_EQ(element, winner);
    source->priority = 1;
    EXPECT_EQ(80.0f, LayoutQuery::PreferredWidth(rect));
    // The preferred size is never below the minimum, whoever reports each.
    element->SetMinWidth(120.0f);
    EXPECT_EQ(120.0f, LayoutQuery::PreferredSize(rect, 0));
    EXPECT_EQ(120.0f, LayoutQuery::MinSize(rect, 0));
    // A disabled source is passed over; the height form reads the height getters.
    element->SetEnabled(false);
    EXPECT_EQ(80.0f, LayoutQuery::PreferredWidth(rect));
    source->flexibleHeight = 2.0f;
    EXPECT_EQ(2.0f, LayoutQuery::FlexibleSize(rect, 1));
    EXPECT_EQ(0.0f, LayoutQuery::FlexibleSize(rect, 0));
    EXPECT_EQ(0.0f, LayoutQuery::MinWidth(nullptr));
}

TEST_F(LayoutTests, MarkingQueuesOneRebuildForTheTopmostActiveGroupAbove)
{
    TE::RectTransform* outer = Rect("outer");
    TE::RectTransform* inner = Rect("inner", outer);
    TE::RectTransform* leaf = Rect("leaf", inner);
    ChildDriver* outerGroup = Add<ChildDriver>(outer);
    Add<ChildDriver>(inner);
    LayoutRootRebuilder::MarkForLayout(leaf);
    // The pool may hold rebuilders of earlier tests: the ones in use are counted.
    const int32_t inUse = LayoutRootRebuilder::Pool()->GetActiveCount();
    LayoutRootRebuilder::MarkForLayout(inner);
    EXPECT_EQ((Strings{"outer"}), QueuedRoots());
    // The second rebuilder for the same root went straight back.
    EXPECT_EQ(inUse, LayoutRootRebuilder::Pool()->GetActiveCount());
    CanvasRebuildRegistry::LayoutQueue()->Clear();

    // A disabled group ends the climb below it.
    outerGroup->SetEnabled(false);
    LayoutRootRebuilder::MarkForLayout(leaf);
    EXPECT_EQ((Strings{"inner"}), QueuedRoots());
    CanvasRebuildRegistry::LayoutQueue()->Clear();

    // No driver of its own and none above: nothing; a null or destroyed one neither.
    TE::RectTransform* alone = Rect("alone");
    LayoutRootRebuilder::MarkForLayout(alone);
    LayoutRootRebuilder::MarkForLayout(nullptr);
    TE::Object::DestroyImmediate(leaf->GetGameObject());
    LayoutRootRebuilder::MarkForLayout(leaf);
    EXPECT_TRUE(QueuedRoots().empty());
    // Its own active driver makes a rect transform its own root.
    Add<SelfDriver>(alone);
    LayoutRootRebuilder::MarkForLayout(alone);
    EXPECT_EQ((Strings{"alone"}), QueuedRoots());
}

TEST_F(LayoutTests, PassesRunSizesBottomUpThenPlacementTopDownPerAxis)
{
    TE::RectTransform* root = Rect("root");
    TE::RectTransform* row = Rect("row", root);
    TE::RectTransform* cell = Rect("cell", row);
    TE::RectTransform* plain = Rect("plain", root);
    Rect("hidden", plain);
    Add<SizeSource>(Rect("unseen", plain));
    Add<ChildDriver>(root);
    Add<SelfDriver>(root);
    Add<ChildDriver>(row);
    Add<SizeSource>(cell);
    LayoutRootRebuilder::MarkForLayout(cell);
    CanvasRebuildRegistry::RunRebuilds();
    // "plain" has neither sizes nor drivers: nothing below it is visited.
    EXPECT_EQ((Strings{"cell calc-h", "row calc-h", "root calc-h", "root fit-h", "root apply-h", "row apply-h", "cell calc-v", "row calc-v",
                       "root calc-v", "root fit-v", "root apply-v", "row apply-v"}),
              ScriptKitTest::Take());
    // The rebuilder went back to the pool after its pass, and RebuildNow runs the same passes
    // at once.
    EXPECT_TRUE(CanvasRebuildRegistry::LayoutQueue()->Count() == 0);
    LayoutRootRebuilder::RebuildNow(row);
    EXPECT_EQ((Strings{"cell calc-h", "row calc-h", "row apply-h", "cell calc-v", "row calc-v", "row apply-v"}), ScriptKitTest::Take());
    EXPECT_EQ(0u, ScriptKitTest::Raised([] { LayoutRootRebuilder::RebuildNow(nullptr); }).find("System.NullReferenceException"));
}

TEST_F(LayoutTests, ARebuilderOfADestroyedRootIsDroppedBackIntoThePool)
{
    TE::RectTransform* root = Rect("root");
    Add<ChildDriver>(root);
    LayoutRootRebuilder::MarkForLayout(root);
    const int32_t free = LayoutRootRebuilder::Pool()->GetInactiveCount();
    TE::Object::DestroyImmediate(root->GetGameObject());
    CanvasRebuildRegistry::RunRebuilds();
    EXPECT_EQ(free + 1, LayoutRootRebuilder::Pool()->GetInactiveCount());
    EXPECT_TRUE(ScriptKitTest::Take().empty());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(LayoutTests, DisabledDriversArePassedOverWhileADisabledGroupStillLetsSizesDescend)
{
    TE::RectTransform* root = Rect("root");
    TE::RectTransform* cell = Rect("cell", root);
    ChildDriver* group = Add<ChildDriver>(root);
    SelfDriver* fitter = Add<SelfDriver>(root);
    Add<SizeSource>(cell);
    fitter->SetEnabled(false);
    LayoutRootRebuilder::RebuildNow(root);
    EXPECT_EQ((Strings{"cell calc-h", "root calc-h", "root apply-h", "cell calc-v", "root calc-v", "root apply-v"}), ScriptKitTest::Take());
    group->SetEnabled(false);
    LayoutRootRebuilder::RebuildNow(root);
    EXPECT_EQ((Strings{"cell calc-h", "cell calc-v"}), ScriptKitTest::Take());
}

TEST_F(LayoutTests, ALayoutElementMarksItsRootOnlyWhenASettingChanges)
{
    TE::RectTransform* group = Rect("group");
    TE::RectTransform* item = Rect("item", group);
    Add<ChildDriver>(group);
    LayoutElement* element = Add<LayoutElement>(item);
    // Enabling marked it once.
    EXPECT_EQ((Strings{"group"}), QueuedRoots());
    CanvasRebuildRegistry::LayoutQueue()->Clear();
    element->SetPreferredWidth(-1.0f);
    element->SetPriority(1);
    element->SetExcludeFromLayout(false);
    EXPECT_TRUE(QueuedRoots().empty());
    element->SetExcludeFromLayout(true);
    EXPECT_TRUE(element->GetExcludeFromLayout());
    EXPECT_EQ((Strings{"group"}), QueuedRoots());
    CanvasRebuildRegistry::LayoutQueue()->Clear();
    // A disabled element marks nothing.
    element->SetEnabled(false);
    CanvasRebuildRegistry::LayoutQueue()->Clear();
    element->SetMinWidth(10.0f);
    EXPECT_TRUE(QueuedRoots().empty());
}
} // namespace
