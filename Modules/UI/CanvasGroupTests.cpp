// The canvas group: its alpha's clamp, when it tells the subtree, and the alpha it gives the
// renderers below and a canvas.
#include "Modules/UI/CanvasGroup.h"

#include "Modules/UI/CanvasTestTypes.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    class CanvasGroupTests : public testing::Test
    {
    protected:
        // The counter is static and shared by every receiver, so it would otherwise carry over
        // from the previous test.
        void SetUp() override { CanvasDimensionsReceiver::s_GroupMessages = 0; }
        void TearDown() override
        {
            // Goes backwards, so children made after their parents are destroyed first. Looking
            // each ID up skips objects that are already gone.
            for (size_t i = m_Objects.size(); i-- > 0;)
                if (Object* object = Object::IDToPointer(m_Objects[i]))
                    GameObjectUtility::DestroyObjectFully(object);
        }

        // An active game object under parent with a group of the alpha and a message receiver.
        UI::CanvasGroup& MakeGroup(float alpha, GameObject* parent = nullptr, bool ignoreParents = false)
        {
            // Created inactive, so the switches and the alpha can be set without messages.
            // Activating it at the end announces the finished values, which is why tests that
            // count reset the counter after calling this.
            GameObject& object = GameObjectUtility::CreateGameObject("Group", false, "RectTransform", "CanvasDimensionsReceiver", nullptr);
            m_Objects.push_back(object.GetInstanceID());
            if (parent != nullptr)
                object.GetTransformPtr()->SetParent(parent->GetTransformPtr());
            UI::CanvasGroup& group = *static_cast<UI::CanvasGroup*>(GameObjectUtility::AddComponent(object, UI::CanvasGroup::GetTypeStatic()));
            group.SetStoredSwitches(true, true, ignoreParents);
            group.SetAlpha(alpha);
            object.Activate();
            return group;
        }

        std::vector<int32_t> m_Objects;
    };
}

TEST_F(CanvasGroupTests, TheAlphaIsClampedAndNaNIgnored)
{
    UI::CanvasGroup& group = MakeGroup(1);
    const struct
    {
        float value, stored;
    } cases[] = { { 1.5f, 1 }, { -2, 0 }, { 0.25f, 0.25f }, { std::nanf(""), 0.25f } };
    // The rows run on one group and build on each other: the NaN row expects the 0.25 left by the
    // row before it.
    for (const auto& row : cases)
    {
        group.SetAlpha(row.value);
        EXPECT_EQ(row.stored, group.GetAlpha()) << row.value;
    }
}

TEST_F(CanvasGroupTests, OnlyAnEnabledActiveGroupTellsItsSubtree)
{
    UI::CanvasGroup& group = MakeGroup(1);
    GameObject& child = GameObjectUtility::CreateGameObject("Child", true, "RectTransform", "CanvasDimensionsReceiver", nullptr);
    m_Objects.push_back(child.GetInstanceID());
    child.GetTransformPtr()->SetParent(group.GetGameObject().GetTransformPtr());
    // Making the group and activating the objects may already have sent messages, so counting
    // starts here.
    CanvasDimensionsReceiver::s_GroupMessages = 0;
    group.SetAlpha(0.5f);
    EXPECT_EQ(2, CanvasDimensionsReceiver::s_GroupMessages) << "the group's object and its child";
    group.SetAlpha(0.5f);
    EXPECT_EQ(2, CanvasDimensionsReceiver::s_GroupMessages) << "an equal value does nothing";

    group.SetEnabled(false);
    // Disabling the group sends a message of its own, so the counter is reset after it and not
    // before.
    CanvasDimensionsReceiver::s_GroupMessages = 0;
    group.SetAlpha(0.75f);
    EXPECT_EQ(0.75f, group.GetAlpha());
    EXPECT_EQ(0, CanvasDimensionsReceiver::s_GroupMessages) << "a disabled group stores without a message";

    // There is no reset from here on, so the final 0 covers the deactivation as well as the
    // enabling on an inactive object.
    group.GetGameObject().SetActive(false);
    group.SetEnabled(true);
    EXPECT_EQ(0, CanvasDimensionsReceiver::s_GroupMessages) << "enabled on an inactive object";
}

TEST_F(CanvasGroupTests, GroupAlphaMultipliesEnabledGroupsUpToTheStopOrAnIgnoringOne)
{
    // The top alpha is 0, so a walk that wrongly reaches it shows up as a product of 0.
    UI::CanvasGroup& top = MakeGroup(0);
    UI::CanvasGroup& middle = MakeGroup(0.5f, &top.GetGameObject(), true);
    UI::CanvasGroup& leaf = MakeGroup(0.5f, &middle.GetGameObject());
    Transform* leafTransform = leaf.GetGameObject().GetTransformPtr();
    Transform* middleTransform = middle.GetGameObject().GetTransformPtr();
    // 0.5 of the leaf times 0.5 of the middle group is 0.25, and the 0 above is not reached.
    EXPECT_EQ(0.25f, UI::CanvasGroup::GetGroupAlpha(leafTransform, nullptr, 1)) << "the ignoring group ends the walk";
    EXPECT_EQ(0.5f, UI::CanvasGroup::GetGroupAlpha(middleTransform, nullptr, 0.1f)) << "without the base";
    EXPECT_EQ(0.3f, UI::CanvasGroup::GetGroupAlpha(nullptr, nullptr, 0.3f));

    // With the middle group disabled, neither its alpha nor its ignore flag applies. The walk goes
    // on to the top and gives 0.5 * 0 = 0.
    middle.SetEnabled(false);
    EXPECT_EQ(0.0f, UI::CanvasGroup::GetGroupAlpha(leafTransform, nullptr, 1)) << "a disabled group counts for nothing, its ignore flag too";
    // Leaf and stop are the same transform, so one group counts: 0.5 times the base of 0.5.
    EXPECT_EQ(0.25f, UI::CanvasGroup::GetGroupAlpha(leafTransform, leafTransform, 0.5f)) << "the stop is visited, then the base";
}

TEST_F(CanvasGroupTests, OneChangeSendsOneMessage)
{
    // The object is active from the start, unlike in MakeGroup, so adding the group wakes and
    // enables it in one go. Both paths can notify, and the recorded values must hold that to one
    // message.
    GameObject& object = GameObjectUtility::CreateGameObject("Group", true, "RectTransform", "CanvasDimensionsReceiver", nullptr);
    m_Objects.push_back(object.GetInstanceID());
    CanvasDimensionsReceiver::s_GroupMessages = 0;
    UI::CanvasGroup& group = *static_cast<UI::CanvasGroup*>(GameObjectUtility::AddComponent(object, UI::CanvasGroup::GetTypeStatic()));
    EXPECT_EQ(1, CanvasDimensionsReceiver::s_GroupMessages) << "a group added to an active object, awoken and enabled at once";

    // The equality test comes after the clamp: a value clamped to the stored one is no change.
    const struct
    {
        float value;
        int messages;
    } cases[] = { { 1.5f, 0 }, { -2, 1 }, { -5, 0 }, { 0, 0 }, { 2, 1 } };
    // The rows depend on their order, starting from the default alpha of 1. 1.5 clamps to 1 and is
    // silent, -2 stores 0 and tells, -5 and 0 find 0 already stored, and 2 goes back to 1 and
    // tells again.
    for (const auto& row : cases)
    {
        CanvasDimensionsReceiver::s_GroupMessages = 0;
        group.SetAlpha(row.value);
        EXPECT_EQ(row.messages, CanvasDimensionsReceiver::s_GroupMessages) << row.value;
    }
}
