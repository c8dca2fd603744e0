// The drop-down menu: entries cloned from the template at Awake and placed below the menu (by
// its heights or by two layouts), selection clamping and reports, entry objects reused when the
// strings change, unfolding with the selected entry lit, choosing by tap and by code, and a menu
// destroyed by its own report.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/text/pnroTextMesh.h"
#include "Scripts/Kits/Pennaro/ui/ControlTestSupport.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIDropDownItem.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIDropDownMenu.h"
#include "Scripts/Kits/Pennaro/ui/pnroUILayout.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIUpDownHoverButton.h"

#include <gtest/gtest.h>

namespace PennaroTest
{
using Pennaro::pnroTextMesh;
using Pennaro::pnroUIDropDownItem;
using Pennaro::pnroUIDropDownMenu;
using Pennaro::pnroUIItem;
using Pennaro::pnroUIUpDownHoverButton;
using Tarnix::Collector;
using Strings = std::vector<std::string>;

namespace
{
// A menu over "a", "b", "c" with index 1, menu height 20, and a template entry at local
// (5, 7, 1) with entry height 10; its reports recorded as "changed" and messages to "target".
class UIDropDownTests : public ControlFixture
{
protected:
    // The menu object stays inactive while its fields are filled, because the menu reads the
    // template, the initial strings and the index when it wakes. The listener is added before
    // activation too, so the report of the initial selection is already on record when a test body
    // starts. Tests that compare later reports call Take first to discard it.
    void SetUp() override
    {
        ControlFixture::SetUp();
        receiver = Receiver("target");
        TE::GameObject* object = NewWrapped("menu");
        object->SetActive(false);
        auto* button = object->AddComponent<pnroUIItem>();
        // The menu is given no message target of its own here; its selection message reaches the
        // receiver through the target set on its button item.
        Collector::StoreReference(&button->notifyTarget, receiver->GetGameObject());
        label = NewWrapped("selection")->AddComponent<pnroTextMesh>();
        pnroUIDropDownItem* entryTemplate = NewTemplate(object);
        menu = object->AddComponent<pnroUIDropDownMenu>();
        Collector::StoreReference(&menu->boundItem, button);
        Collector::StoreReference(&menu->selectionLabel, label);
        Collector::StoreReference(&menu->entryTemplate, entryTemplate);
        Collector::StoreReference(&menu->selectionMessage, Text("OnUIItemSignal"));
        menu->menuHeight = 20.0f;
        auto* initial = Tarnix::ArrayOf<Tarnix::String*>::New(3);
        for (int32_t i = 0; i < 3; ++i)
            Collector::StoreReference(&(*initial)[i], Text(std::string(1, char('a' + i)).c_str()));
        Collector::StoreReference(&menu->initialEntries, initial);
        menu->initialIndex = 1;
        menu->add_SelectionChanged(Listen<Pennaro::pnroUISignal>("changed", "Signal", 0));
        object->SetActive(true);
    }
    pnroUIDropDownItem* NewTemplate(TE::GameObject* menuObject)
    {
        TE::GameObject* object = NewWrapped("template");
        // Parenting comes first so that the position is local to the menu. The entries take over
        // its x and z but not its y: 7 must not show up in any row.
        object->GetTransform()->SetParent(menuObject->GetTransform());
        object->GetTransform()->SetLocalPosition(TE::Vector3{5.0f, 7.0f, 1.0f});
        auto* item = object->AddComponent<pnroUIItem>();
        auto* entry = object->AddComponent<pnroUIDropDownItem>();
        Collector::StoreReference(&entry->boundItem, item);
        Collector::StoreReference(&entry->label, object->AddComponent<pnroTextMesh>());
        entry->entryHeight = 10.0f;
        auto* hover = object->AddComponent<pnroUIUpDownHoverButton>();
        // The hover button and the entry share one item on the template. Each clone must share an
        // item in the same way, and it must be the clone's own.
        Collector::StoreReference(&hover->boundItem, item);
        return entry;
    }
    // Unchecked: i must be below the count of entry objects, and the menu must still hold its
    // list.
    pnroUIDropDownItem* Entry(int32_t i) { return (*menu->entryObjects)[i]; }
    void SetStrings(std::initializer_list<const char*> strings)
    {
        // The list is changed in place, behind the menu's back, so the explicit refresh is what
        // makes, relabels or deactivates the entry objects.
        menu->entries->Clear();
        for (const char* s : strings)
            menu->entries->Add(Text(s));
        menu->RefreshEntries();
    }
    // '1' for each active entry object, '0' for each inactive one.
    std::string Active()
    {
        std::string active;
        for (int32_t i = 0; i < menu->entryObjects->Count(); ++i)
            active += Entry(i)->GetGameObject()->GetActiveSelf() ? '1' : '0';
        return active;
    }
    // One digit per entry object, inactive ones included, so "010" means that entry 1 is lit and
    // its neighbours are not.
    std::string Lit()
    {
        std::string lit;
        for (int32_t i = 0; i < menu->entryObjects->Count(); ++i)
            lit += Entry(i)->hoverButton->get_IsLit() ? '1' : '0';
        return lit;
    }
    std::string Selected() { return Pennaro::Utf8(menu->get_SelectedEntry()); }

    ControlReceiver* receiver = nullptr;
    pnroTextMesh* label = nullptr;
    pnroUIDropDownMenu* menu = nullptr;
};
} // namespace

TEST_F(UIDropDownTests, AwakeMakesFoldedEntriesBelowTheMenu)
{
    // The order matters as well as the content: listeners hear of the change before the message
    // goes out.
    EXPECT_EQ((Strings{"changed", "target OnUIItemSignal menu"}), Take()) << "the initial selection is applied";
    EXPECT_FALSE(menu->entryTemplate->GetGameObject()->GetActiveSelf()) << "the template hides";
    ASSERT_EQ(3, menu->entryObjects->Count());
    EXPECT_EQ("000", Active());
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        pnroUIDropDownItem* entry = Entry(i);
        EXPECT_EQ(Pennaro::kDropDownEntryName, ObjectName(entry->GetGameObject()));
        EXPECT_EQ(menu->GetTransform(), entry->GetTransform()->GetParent());
        EXPECT_EQ(i, entry->get_entryIndex());
        EXPECT_EQ(std::string(1, char('a' + i)), Pennaro::Utf8(entry->get_LabelText()));
        EXPECT_FALSE(entry->label->queuedForCommit) << "meshed as it was set";
        const TE::Vector3 position = entry->GetTransform()->GetLocalPosition();
        EXPECT_FLOAT_EQ(5.0f, position.x);
        // With menu height 20 and entry height 10 the three rows land at -20, -30 and -40.
        EXPECT_FLOAT_EQ(-20.0f - 10.0f * float(i), position.y);
        EXPECT_FLOAT_EQ(1.0f, position.z);
        // Cloning has to turn references inside the template into references inside the copy. If a
        // clone kept the template's item, a tap on the clone would go unheard by its entry.
        EXPECT_EQ(entry->GetComponent<pnroUIItem>(), entry->boundItem) << "the clone's own item";
        ASSERT_TRUE(Alive(entry->hoverButton));
        EXPECT_EQ(entry->GetGameObject(), entry->hoverButton->GetGameObject()) << "the clone's own button";
        EXPECT_EQ(entry->boundItem, entry->hoverButton->boundItem);
    }
    EXPECT_EQ(1, menu->get_SelectedIndex());
    EXPECT_EQ("b", Pennaro::Utf8(label->get_content()));
    EXPECT_FALSE(label->queuedForCommit);
}

TEST_F(UIDropDownTests, TheSelectedIndexIsClampedIntoTheStrings)
{
    Take();
    // Three strings make 0 to 2 the valid range, so 10 becomes 2 here and -5 becomes 0 below.
    menu->set_SelectedIndex(10);
    EXPECT_EQ(2, menu->get_SelectedIndex());
    EXPECT_EQ("c", Selected());
    EXPECT_EQ("c", Pennaro::Utf8(label->get_content()));
    EXPECT_EQ((Strings{"changed", "target OnUIItemSignal menu"}), Take());
    menu->set_SelectedIndex(-5);
    EXPECT_EQ(0, menu->get_SelectedIndex());
    EXPECT_EQ("a", Selected());

    // Written straight to the field, because the setter would clamp 7 to 2 and the getter's own
    // range check would not be reached.
    menu->selectedIndex = 7;
    EXPECT_EQ("", Selected()) << "out of range reads empty";
    menu->selectedIndex = -1;
    EXPECT_EQ("", Selected());

    // The index is still -1 at this point. The refresh reapplies the selection, which turns it
    // into 0 although an empty list has no string 0. The three entry objects stay in their list,
    // inactive.
    SetStrings({});
    EXPECT_EQ(0, menu->get_SelectedIndex()) << "no strings: index 0 and an empty label";
    EXPECT_EQ("", Pennaro::Utf8(label->get_content()));
    EXPECT_EQ("", Selected());
    EXPECT_EQ("000", Active());
}

TEST_F(UIDropDownTests, FewerStringsDeactivateSurplusEntriesAndMoreReuseThem)
{
    // Awake made three entry objects, so five strings add two clones.
    SetStrings({"1", "2", "3", "4", "5"});
    ASSERT_EQ(5, menu->entryObjects->Count());
    std::vector<pnroUIDropDownItem*> made;
    for (int32_t i = 0; i < 5; ++i)
        made.push_back(Entry(i));
    menu->Unfold();
    EXPECT_EQ("11111", Active());

    // The column is open here, so the refresh itself must switch off entries 2 to 4 without
    // waiting for a fold.
    SetStrings({"x", "y"});
    EXPECT_EQ("11000", Active());
    EXPECT_EQ("y", Pennaro::Utf8(Entry(1)->get_LabelText()));
    menu->Fold();
    menu->Unfold();
    EXPECT_EQ("11000", Active()) << "only as many as there are strings unfold";

    // Going from two strings back to five must not clone: the count stays at 5 and each slot still
    // holds the pointer saved in made, only relabelled.
    SetStrings({"p", "q", "r", "s", "t"});
    ASSERT_EQ(5, menu->entryObjects->Count());
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(made[size_t(i)], Entry(i)) << "reused";
    EXPECT_EQ("t", Pennaro::Utf8(Entry(4)->get_LabelText()));
}

TEST_F(UIDropDownTests, ThePressUnfoldsWithTheSelectedEntryLitAndOnlyIt)
{
    menu->set_SelectedIndex(2);
    menu->Unfold();
    menu->Fold();
    // Lighting by code unlights the others just as hovering does, so entry 0 ends up alone
    // although entry 2 is the selected one.
    Entry(0)->hoverButton->set_IsLit(true);
    EXPECT_EQ("100", Lit()) << "lit by code while folded";
    // The beginning of the press is enough to unfold; no release is needed.
    menu->boundItem->BeginPress(Touch(0, 0, 0.0f, 0.0f));
    EXPECT_TRUE(menu->unfolded);
    EXPECT_EQ("111", Active());
    EXPECT_EQ("001", Lit()) << "lighting the selected one unlit the other";
    Entry(1)->boundItem->PointerEnter(nullptr);
    EXPECT_EQ("010", Lit()) << "hovering another entry unlights the selected one";
    // The press has to end before the item accepts another one. The release leaves the column
    // open: had it toggled too, the second press would unfold instead of fold.
    menu->boundItem->FinishPress();
    menu->boundItem->BeginPress(Touch(0, 0, 0.0f, 0.0f));
    EXPECT_FALSE(menu->unfolded) << "the next press folds";
    EXPECT_EQ("000", Active());
}

TEST_F(UIDropDownTests, ChoosingAnEntry)
{
    menu->Unfold();
    Take();
    // The tap goes through the entry's item, and the whole chain runs inside the call: the column
    // folds, the index changes and one report goes out.
    Entry(2)->boundItem->SimulateTap();
    EXPECT_FALSE(menu->unfolded) << "a tap folds";
    EXPECT_EQ("000", Active());
    EXPECT_EQ(2, menu->get_SelectedIndex());
    EXPECT_EQ((Strings{"changed", "target OnUIItemSignal menu"}), Take());

    // This takes the same route as the tap but with the column already folded, where a plain
    // toggle would open it.
    Entry(0)->ReportChosen();
    EXPECT_FALSE(menu->unfolded) << "chosen by code while folded: applied without unfolding";
    EXPECT_EQ("000", Active());
    EXPECT_EQ(0, menu->get_SelectedIndex());
    EXPECT_EQ("a", Pennaro::Utf8(label->get_content()));
}

TEST_F(UIDropDownTests, BothLayoutsPlaceTheEntries)
{
    auto* menuLayout = NewWrapped("menu layout")->AddComponent<Pennaro::pnroUILayout>();
    menuLayout->lowCorner = TE::Vector3{0.0f, -8.0f, 0.0f};
    auto* entryLayout = NewWrapped("entry layout")->AddComponent<Pennaro::pnroUILayout>();
    entryLayout->lowCorner = TE::Vector3{0.0f, -3.0f, 0.0f};
    // The entry layout spans y -3 to 0, a row step of 3, and the menu layout's low corner puts the
    // first row at -8, so the rows are -8, -11 and -14. The width of 4 has no effect on x, which
    // stays the template's 5.
    entryLayout->highCorner = TE::Vector3{4.0f, 0.0f, 0.0f};

    menu->set_MenuLayout(menuLayout);
    menu->RefreshEntries();
    EXPECT_FLOAT_EQ(-30.0f, Entry(1)->GetTransform()->GetLocalPosition().y) << "one layout alone: by the heights";
    menu->set_EntryLayout(entryLayout);
    menu->RefreshEntries();
    for (int32_t i = 0; i < 3; ++i)
    {
        const TE::Vector3 position = Entry(i)->GetTransform()->GetLocalPosition();
        EXPECT_FLOAT_EQ(-8.0f - 3.0f * float(i), position.y);
        EXPECT_FLOAT_EQ(5.0f, position.x);
        EXPECT_FLOAT_EQ(1.0f, position.z);
    }
    // Losing one of the two layouts brings the heights back: entry 2 returns from -14 to -20 - 2 *
    // 10 = -40.
    menu->set_MenuLayout(nullptr);
    menu->RefreshEntries();
    EXPECT_FLOAT_EQ(-40.0f, Entry(2)->GetTransform()->GetLocalPosition().y);
}

TEST_F(UIDropDownTests, AMenuDestroyedByItsOwnReportStopsThere)
{
    menu->Unfold();
    Take();
    // Fetched before the tap, while the menu can still be asked for its entries.
    pnroUIDropDownItem* chosen = Entry(1);
    // The hook runs inside the menu's own "changed" report and destroys the menu object with the
    // entries under it, while the tap that caused the report is still on the call stack. The menu
    // must notice this before it sends its message.
    s_UIHook = [&] { TE::Object::DestroyImmediate(menu->GetGameObject()); };
    chosen->boundItem->SimulateTap();
    EXPECT_FALSE(Alive(menu));
    EXPECT_EQ((Strings{"changed"}), Take()) << "no message from a destroyed menu";
}

TEST_F(UIDropDownTests, ATemplateWithoutAHoverButtonFailsItsClone)
{
    Take();
    // The existing clones keep their own hover buttons, so the first three strings still refresh.
    // The added fourth string needs a new clone, and that one fails; it must not enter the list of
    // entry objects.
    TE::Object::DestroyImmediate(menu->entryTemplate->GetComponent<pnroUIUpDownHoverButton>());
    menu->entries->Add(Text("d"));
    EXPECT_EQ("System.NullReferenceException: Object reference not set to an instance of an object.", Raised([&] { menu->RefreshEntries(); }));
    EXPECT_EQ(3, menu->entryObjects->Count());
}
} // namespace PennaroTest
