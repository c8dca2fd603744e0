// Dropdowns over real rect transforms and canvases: the list built from the template with the
// current row on, its canvas above everything and the blocker just below it, the flip near the
// root canvas's edge, picking a row (one event, the fade, the list and blocker gone after it), the
// blocker's tap, values set silently, clamped or refused, the template's faults, and a value
// listener that destroys the dropdown while a row is picked.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/UI/Button.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/ControlTestFixture.h"
#include "Scripts/Engine/UI/Dropdown.h"
#include "Scripts/Engine/UI/EventData.h"
#include "Scripts/Engine/UI/SelectableTestScripts.h"
#include "Scripts/Engine/UI/Text.h"
#include "Scripts/Engine/UI/Toggle.h"
#include "Scripts/Engine/UIModule/Canvas.h"
#include "Scripts/Engine/UIModule/CanvasGroup.h"
#include "Scripts/Engine/UIModule/CanvasRenderer.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace CanvasUI;
namespace TE = TrelmEngine;
using CanvasUITest::ClickCounter;
using Strings = std::vector<std::string>;

constexpr float kRowHeight = 20.0f;

class DropdownTests : public CanvasUITest::ControlFixture
{
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        // The root canvas spans 320 x 480 about the origin.
        Rect(canvas)->SetSizeDelta({320.0f, 480.0f});
        Frame(0.05);
    }
    // A 160 x 30 dropdown centred at (x, y) over "Red", "Green", "Blue", its caption a text, and a
    // template hanging 150 below it: a viewport over a content column whose one item is a toggle
    // row of 20 with its label.
    Dropdown* NewDropdown(float x = 0.0f, float y = 0.0f)
    {
        TE::GameObject* object = RectObject("Dropdown", canvas, "CanvasRenderer");
        Rect(object)->SetSizeDelta({160.0f, 30.0f});
        Rect(object)->SetAnchoredPosition({x, y});
        TE::GameObject* caption = Stretched("Label", object);
        auto* captionText = AddText(caption);
        TE::GameObject* listTemplate = RectObject("Template", object);
        TE::RectTransform* templateRect = Rect(listTemplate);
        templateRect->SetAnchorMin({0.0f, 0.0f});
        templateRect->SetAnchorMax({1.0f, 0.0f});
        templateRect->SetPivot({0.5f, 1.0f});
        templateRect->SetSizeDelta({0.0f, 150.0f});
        templateRect->SetAnchoredPosition({0.0f, -2.0f});
        TE::GameObject* content = RectObject("Content", Stretched("Viewport", listTemplate));
        Rect(content)->SetAnchorMin({0.0f, 1.0f});
        Rect(content)->SetAnchorMax({1.0f, 1.0f});
        Rect(content)->SetPivot({0.5f, 1.0f});
        Rect(content)->SetSizeDelta({0.0f, 28.0f});
        TE::GameObject* item = RectObject("Item", content);
        Rect(item)->SetAnchorMin({0.0f, 0.5f});
        Rect(item)->SetAnchorMax({1.0f, 0.5f});
        Rect(item)->SetSizeDelta({0.0f, kRowHeight});
        item->AddComponent<Toggle>();
        auto* itemText = AddText(Stretched("Item Label", item));
        auto* dropdown = object->AddComponent<Dropdown>();
        dropdown->SetTemplate(templateRect);
        dropdown->SetCaptionText(captionText);
        dropdown->SetItemText(itemText);
        auto* texts = Tarnix::List<Tarnix::String*>::New();
        for (const char* name : {"Red", "Green", "Blue"})
            texts->Add(Tarnix::String::New(name));
        dropdown->AddOptions(texts);
        dropdown->GetOnValueChanged()->Subscribe(Recorder(object)->IntAction());
        listTemplate->SetActive(false);
        return dropdown;
    }
    Text* AddText(TE::GameObject* object)
    {
        object->AddComponent<TE::CanvasRenderer>();
        return object->AddComponent<Text>();
    }
    static std::string Caption(Dropdown* dropdown) { return Tarnix::Utf8Of(dropdown->GetCaptionText()->GetText()); }
    static Strings RowNames(Dropdown* dropdown)
    {
        Strings names;
        for (int32_t i = 0; i < dropdown->m_Rows->Count(); ++i)
            names.push_back(Tarnix::Utf8Of((*dropdown->m_Rows)[i]->GetName()) + ((*dropdown->m_Rows)[i]->GetToggle()->GetIsOn() ? " on" : " off"));
        return names;
    }
    static float ListAlpha(Dropdown* dropdown) { return dropdown->m_ShownList->GetComponent<TE::CanvasGroup>()->GetAlpha(); }
    // The lowest and highest world y of the shown list.
    static std::pair<float, float> ListSpan(Dropdown* dropdown)
    {
        auto* corners = Tarnix::ArrayOf<TE::Vector3>::New(4);
        Rect(dropdown->m_ShownList)->GetCornersWorld(corners);
        return {corners->Data()[0].y, corners->Data()[1].y};
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            Frame(0.05);
            EndOfFrame();
        }
    }
};

// Show lays the rows out from the top, the chosen one on, on the list's own canvas above
// everything, with the full-screen blocker one below it; the list fades in over the fade time.
TEST_F(DropdownTests, ShowBuildsARowPerOptionWithTheCurrentOneOn)
{
    Dropdown* dropdown = NewDropdown();
    dropdown->SetValue(1);
    EXPECT_EQ("Green", Caption(dropdown));
    ScriptKitTest::Take();
    dropdown->OnPointerClick(Pointer({0.0f, 0.0f}));
    ASSERT_TRUE(IsAlive(dropdown->m_ShownList));
    EXPECT_EQ((Strings{"Row 0: Red off", "Row 1: Green on", "Row 2: Blue off"}), RowNames(dropdown));
    for (int32_t i = 1; i < 3; ++i)
    {
        const float above = (*dropdown->m_Rows)[i - 1]->GetTransform()->GetPosition().y;
        EXPECT_FLOAT_EQ(kRowHeight, above - (*dropdown->m_Rows)[i]->GetTransform()->GetPosition().y) << i;
    }
    TE::Canvas* listCanvas = dropdown->m_ShownList->GetComponent<TE::Canvas>();
    EXPECT_TRUE(listCanvas->GetOverrideSorting());
    EXPECT_EQ(30000, listCanvas->GetSortingOrder());
    ASSERT_TRUE(IsAlive(dropdown->m_Blocker));
    EXPECT_EQ(29999, dropdown->m_Blocker->GetComponent<TE::Canvas>()->GetSortingOrder());
    EXPECT_EQ(canvas->GetTransform(), dropdown->m_Blocker->GetTransform()->GetParent());
    EXPECT_TRUE(IsAlive(dropdown->m_Blocker->GetComponent<TE::CanvasRenderer>())) << "the raycast reads its image's depth from it";
    EXPECT_FALSE(dropdown->GetTemplate()->GetGameObject()->GetActiveSelf());
    // Navigation runs down the rows.
    Toggle* first = (*dropdown->m_Rows)[0]->GetToggle();
    EXPECT_EQ((*dropdown->m_Rows)[1]->GetToggle(), first->GetNavigation().m_SelectOnDown);
    // The fade in: a third of the 0.15 s a frame of 0.05 s.
    EXPECT_NEAR(1.0f / 3.0f, ListAlpha(dropdown), 1e-5f);
    Frames(3);
    EXPECT_EQ(1.0f, ListAlpha(dropdown));
    // Shown once: a second click builds nothing.
    TE::GameObject* list = dropdown->m_ShownList;
    dropdown->OnSubmit(nullptr);
    EXPECT_EQ(list, dropdown->m_ShownList);
    EXPECT_TRUE(ScriptKitTest::Take().empty());
    EXPECT_TRUE(Errors().empty());
}

// Near the root canvas's bottom edge the list would leave it below: it unfolds upwards instead.
TEST_F(DropdownTests, TheListFlipsUpwardsNearTheBottomEdge)
{
    for (bool nearBottom : {false, true})
    {
        Dropdown* dropdown = NewDropdown(0.0f, nearBottom ? -200.0f : 100.0f);
        dropdown->Show();
        const float dropdownBottom = (nearBottom ? -200.0f : 100.0f) - 15.0f;
        const auto [low, high] = ListSpan(dropdown);
        if (nearBottom)
            EXPECT_GE(low, dropdownBottom + 30.0f) << "above the dropdown";
        else
            EXPECT_LE(high, dropdownBottom) << "below the dropdown";
        EXPECT_GE(low, -240.0f);
        TE::Object::DestroyImmediate(dropdown->GetGameObject());
    }
}

// Picking "Blue" sets the value to 2 with one event, closes the blocker at once and fades the
// list out, destroying it once the fade's time has passed; the caption shows the choice.
TEST_F(DropdownTests, PickingARowSetsTheValueAndClosesAfterTheFade)
{
    Dropdown* dropdown = NewDropdown();
    dropdown->Show();
    Frames(3);
    Toggle* blue = (*dropdown->m_Rows)[2]->GetToggle();
    blue->OnPointerClick(Pointer({0.0f, 0.0f}));
    EXPECT_EQ(2, dropdown->GetValue());
    EXPECT_EQ(Strings{"2"}, ScriptKitTest::Take());
    EXPECT_EQ("Blue", Caption(dropdown));
    EXPECT_EQ(nullptr, dropdown->m_Blocker);
    TE::GameObject* list = dropdown->m_ShownList;
    ASSERT_TRUE(IsAlive(list));
    dropdown->Show();
    EXPECT_EQ(list, dropdown->m_ShownList) << "no second list while the first fades out";
    Frames(2);
    EXPECT_TRUE(IsAlive(list));
    EXPECT_NEAR(0.0f, ListAlpha(dropdown), 0.34f);
    Frames(3);
    EXPECT_FALSE(IsAlive(list));
    EXPECT_EQ(nullptr, dropdown->m_ShownList);
    EXPECT_TRUE(ScriptKitTest::Take().empty());
    EXPECT_TRUE(Errors().empty());
}

// The blocker's button closes the list without a change; picking the current row closes it too,
// without an event.
TEST_F(DropdownTests, TheBlockerAndTheCurrentRowCloseWithoutAChange)
{
    for (bool viaBlocker : {true, false})
    {
        Dropdown* dropdown = NewDropdown();
        dropdown->Show();
        TE::GameObject* blocker = dropdown->m_Blocker;
        if (viaBlocker)
            blocker->GetComponent<Button>()->OnPointerClick(Pointer({0.0f, 0.0f}));
        else
            dropdown->OnSelectItem((*dropdown->m_Rows)[0]->GetToggle());
        EXPECT_EQ(0, dropdown->GetValue());
        EXPECT_EQ(nullptr, dropdown->m_Blocker);
        Frames(5);
        EXPECT_FALSE(IsAlive(blocker));
        EXPECT_EQ(nullptr, dropdown->m_ShownList);
        EXPECT_TRUE(ScriptKitTest::Take().empty()) << viaBlocker;
        TE::Object::DestroyImmediate(dropdown->GetGameObject());
    }
}

TEST_F(DropdownTests, ValuesAreClampedSetSilentlyOrRefused)
{
    Dropdown* dropdown = NewDropdown();
    dropdown->SetValueSilently(2);
    EXPECT_EQ("Blue", Caption(dropdown));
    EXPECT_TRUE(ScriptKitTest::Take().empty());
    dropdown->SetValue(0);
    dropdown->SetValue(9);
    EXPECT_EQ(2, dropdown->GetValue());
    EXPECT_EQ((Strings{"0", "2"}), ScriptKitTest::Take());
    dropdown->SetValue(2);
    EXPECT_TRUE(ScriptKitTest::Take().empty()) << "unchanged";
    dropdown->ClearOptions();
    EXPECT_EQ(0, dropdown->GetValue());
    EXPECT_EQ("", Caption(dropdown));
    dropdown->SetValue(1);
    EXPECT_EQ(0, dropdown->GetValue()) << "no options";
    EXPECT_TRUE(ScriptKitTest::Take().empty());
}

// A missing template, one without an item toggle, and an item text outside the toggle each log
// their error and show nothing.
TEST_F(DropdownTests, AFaultyTemplateIsReportedAndShowsNothing)
{
    struct Case
    {
        const char* fault;
        const char* error;
    };
    for (const Case& c : {Case{"none", kDropdownNoTemplate}, Case{"no toggle", kDropdownTemplateNoItem}, Case{"text outside", kDropdownItemTextOutside}})
    {
        Dropdown* dropdown = NewDropdown();
        const std::string fault = c.fault;
        if (fault == "none")
            dropdown->SetTemplate(nullptr);
        else if (fault == "no toggle")
            TE::Object::DestroyImmediate(dropdown->GetTemplate()->GetGameObject()->GetComponentInChildren<Toggle>(true));
        else
            dropdown->SetItemText(dropdown->GetCaptionText());
        dropdown->Show();
        EXPECT_EQ(nullptr, dropdown->m_ShownList) << fault;
        const Strings errors = Errors();
        ASSERT_EQ(1u, errors.size()) << fault;
        EXPECT_NE(std::string::npos, errors[0].find(c.error)) << errors[0];
        if (fault != "none")
            EXPECT_FALSE(dropdown->GetTemplate()->GetGameObject()->GetActiveSelf());
        ClearLog();
        TE::Object::DestroyImmediate(dropdown->GetGameObject());
    }
}

// A value listener that destroys the dropdown while a row is picked leaves nothing to close.
TEST_F(DropdownTests, AListenerThatDestroysTheDropdownEndsThePick)
{
    Dropdown* dropdown = NewDropdown();
    dropdown->Show();
    TE::GameObject* object = dropdown->GetGameObject();
    Tarnix::Collector::StoreReference(&object->GetComponent<ClickCounter>()->destroyOnValue, object);
    (*dropdown->m_Rows)[1]->GetToggle()->OnPointerClick(Pointer({0.0f, 0.0f}));
    EXPECT_FALSE(IsAlive(dropdown));
    EXPECT_EQ(Strings{"1"}, ScriptKitTest::Take());
    Frames(5);
    EXPECT_TRUE(Errors().empty());
}
} // namespace
