// The popup list over the grid font and a two-sprite atlas, its popup a quad with a 2-D box in a
// panel: the same choice twice with and without persistent selection, refusals (no items, no
// font), the down arrow, a click in the opening frame, the right-click trigger, the list kept in
// the outermost panel on whole units, a font of default size 0 (after the mend), closing, hostile
// items (10,000, null texts) and a notification destroying the popup; then the language selection
// and the localise component over it, receivers destroyed inside a language change, and the
// scheme variant through a popup's localised items.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Oxbel/assets/BitmapFont.h"
#include "Scripts/Kits/Oxbel/assets/UIAtlasAsset.h"
#include "Scripts/Kits/Oxbel/assets/UIFontAsset.h"
#include "Scripts/Kits/Oxbel/assets/UISpriteData.h"
#include "Scripts/Kits/Oxbel/core/OxbelTestScripts.h"
#include "Scripts/Kits/Oxbel/events/EventTestScripts.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/events/UIEventListener.h"
#include "Scripts/Kits/Oxbel/interaction/UIButtonColor.h"
#include "Scripts/Kits/Oxbel/interaction/UIInput.h"
#include "Scripts/Kits/Oxbel/interaction/UIPopupList.h"
#include "Scripts/Kits/Oxbel/localisation/LocalisationTestScripts.h"
#include "Scripts/Kits/Oxbel/localisation/Localization.h"
#include "Scripts/Kits/Oxbel/localisation/UILanguageSelection.h"
#include "Scripts/Kits/Oxbel/localisation/UILocalize.h"
#include "Scripts/Kits/Oxbel/text/TextTestSupport.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIRoot.h"
#include "Scripts/Kits/Oxbel/widgets/UISprite.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestScripts.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace UIPopupListTest
{
using namespace Oxbel;
using OxbelTest::Text;
using OxbelTest::Utf8;
using Tarnix::Collector;
using Strings = std::vector<std::string>;

// Sets up a screen, an input manager, a font, an atlas and a panel for each test. The popup keeps
// its open list in class-wide state, so that state is reset both before and after a test, and no
// list can carry over into the next one.
class UIPopupListTests : public OxbelTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        platform.screenWidth = 320;
        platform.screenHeight = 480;
        inputManager = CreateObjectFromCode<InputManager>();
        // The manager is created here and not by the base fixture, so TearDown has to empty the
        // slot before destroying it.
        SetManagerBySlot(ManagerContext::kInputManager, inputManager);
        ResetUICameraState();
        ResetUIPopupListState();
        ResetLocalization();
        OxbelTest::StoredPreferences().clear();
        // Language choices are stored as preferences; keeping these in memory gives the tests
        // something to inspect and leaves nothing behind.
        OxbelTest::InstallMemoryPreferences();
        ScriptKitTest::Recorded().clear();
        font = OxbelTest::NewGridFont("grid");
        OxbelTest::ResetLayout();
        atlas = TE::ScriptableObject::CreateInstance<UIAtlasAsset>();
        TE::Material* material = NewMaterial("atlas", 1);
        material->SetMainTexture(TE::Texture2D::New(32, 32));
        atlas->SetSpriteMaterial(material);
        // The two names are the ones NewPopup hands to the popup. No border is given to either
        // sprite, which keeps the expected sizes down to text and padding.
        for (const char* name : {"bg", "hl"})
        {
            UISpriteData* sprite = UISpriteData::New();
            Collector::StoreReference(&sprite->name, Text(name));
            sprite->SetRect(0, 0, 8, 8);
            atlas->sprites->Add(sprite);
        }
        panel = NewPanel("panel");
    }
    void TearDown() override
    {
        // The shared state is dropped before the font and atlas are destroyed, so it no longer
        // refers to a list that uses them.
        ResetUIPopupListState();
        ResetLocalization();
        ResetUICameraState();
        OxbelTest::UninstallMemoryPreferences();
        OxbelTest::ResetLayout();
        TE::Object::DestroyImmediate(font);
        TE::Object::DestroyImmediate(atlas);
        WidgetFixture::TearDown();
        SetManagerBySlot(ManagerContext::kInputManager, nullptr);
        ::Object::DestroyObject(inputManager);
    }
    // Makes a popup 80 by 20 under the panel, with a 2-D box and a recorder listening to its
    // changes. An empty list of entries is allowed, and a null entry becomes a null item.
    UIPopupList* NewPopup(std::initializer_list<const char*> entries)
    {
        OxbelTest::QuadTestWidget* quad = NewQuad("popup", panel->GetGameObject(), 0, NewMaterial("M"));
        quad->SetWidth(80);
        quad->SetHeight(20);
        quad->GetGameObject()->AddComponent<TE::BoxCollider2D>();
        auto* popup = quad->GetGameObject()->AddComponent<UIPopupList>();
        // Without the animation a list is destroyed with no delay, and an opened one has its final
        // positions at once.
        popup->animated = false;
        Collector::StoreReference(&popup->glyphFont, static_cast<TE::Object*>(font));
        Collector::StoreReference(&popup->spriteAtlas, static_cast<TE::Object*>(atlas));
        Collector::StoreReference(&popup->backgroundSpriteName, Text("bg"));
        Collector::StoreReference(&popup->highlightSpriteName, Text("hl"));
        for (const char* entry : entries)
            popup->AppendItem(entry != nullptr ? Text(entry) : nullptr);
        auto* recorder = quad->GetGameObject()->AddComponent<OxbelTest::CallRecorder>();
        // Each notification adds one line, "popup play", so counting the lines counts the
        // notifications.
        EventDelegate::Add(popup->onChange, EventDelegate::New(recorder, Text("OnPlay")));
        return popup;
    }
    // Joins the row texts with commas. A null item gives an empty piece, so a null followed by
    // "Red" reads ",Red".
    static std::string Names(UIPopupList* popup)
    {
        std::string names;
        for (int32_t i = 0; i < popup->labelList->Count(); ++i)
            names += (i ? "," : "") + Utf8((*popup->labelList)[i]->GetText());
        return names;
    }
    // The highlighted label's index, -1 for none.
    static int32_t Highlighted(UIPopupList* popup) { return popup->labelList->IndexOf(popup->highlightedLabel); }
    // Calls the handler that a row's click listener is bound to, leaving pointer events out of the
    // test. The list must be open, or there is no row to index.
    static void Choose(UIPopupList* popup, int32_t index) { popup->ItemChosen((*popup->labelList)[index]->GetGameObject()); }

    UIFontAsset* font = nullptr;
    UIAtlasAsset* atlas = nullptr;
    UIPanel* panel = nullptr;
    InputManager* inputManager = nullptr;
};

// Follows one popup through opening, choosing, closing and opening again, with a selection that
// isn't persistent.
TEST_F(UIPopupListTests, OpensItsItemsAndAChoiceNotifiesAndCloses)
{
    UIPopupList* popup = NewPopup({"Red", "Green", "Blue"});
    popup->OpenList();
    ASSERT_TRUE(IsLive(UIPopupList::openList));
    EXPECT_TRUE(UIPopupList::GetAnyOpen());
    EXPECT_EQ(popup, UIPopupList::current);
    EXPECT_EQ("Red,Green,Blue", Names(popup));
    EXPECT_EQ(0, Highlighted(popup)) << "the first, with nothing selected";
    // Nothing is hovered, so OpenList selects the popup's own object and records it as the origin.
    EXPECT_EQ(popup->GetGameObject(), UIPopupList::GetOpenedFrom());
    // Whole units, labels as wide as the widest, the background around them.
    const int32_t labelWidth = (*popup->labelList)[1]->width;
    EXPECT_EQ(labelWidth, (*popup->labelList)[0]->width);
    // The atlas sprites have no border, so the difference of 8 is the horizontal padding alone, 4
    // on each side.
    EXPECT_EQ(labelWidth + 8, popup->background->width) << "the item padding on both sides";
    Choose(popup, 2);
    EXPECT_EQ(Strings{"popup play"}, ScriptKitTest::Recorded());
    // Checked before the next frame because CloseList clears the pointer itself and doesn't wait
    // for the object's destruction.
    EXPECT_FALSE(IsLive(UIPopupList::current));
    Frame();
    EXPECT_FALSE(IsLive(UIPopupList::openList)) << "destroyed at once without the animation";
    EXPECT_EQ(nullptr, popup->GetValue()) << "not persistent: cleared after the notification";
    popup->OpenList();
    // The value was cleared after the first notification, so choosing "Blue" again counts as a
    // change.
    Choose(popup, 2);
    EXPECT_EQ((Strings{"popup play", "popup play"}), ScriptKitTest::Recorded()) << "the same choice notifies again";
    EXPECT_TRUE(Errors().empty());
}

// Counterpart of the test before: here the value stays, so choosing the same row twice is one
// change and gives one record.
TEST_F(UIPopupListTests, APersistentSelectionNotifiesOncePerChange)
{
    UIPopupList* popup = NewPopup({"Red", "Green", "Blue"});
    popup->persistentSelection = true;
    popup->OpenList();
    Choose(popup, 2);
    Frame();
    popup->OpenList();
    // The kept value is matched against the rows while they are built, which moves the highlight
    // to "Blue" and not to the first row.
    EXPECT_EQ(2, Highlighted(popup)) << "the list opens on the selection";
    Choose(popup, 2);
    EXPECT_EQ(Strings{"popup play"}, ScriptKitTest::Recorded());
    EXPECT_EQ("Blue", Utf8(popup->GetValue()));
}

// Covers two of the refusals at the top of OpenList. They return before anything is created or
// logged, so the error list must stay empty.
TEST_F(UIPopupListTests, NoItemsOrNoFontNeverOpens)
{
    UIPopupList* empty = NewPopup({});
    empty->OpenList();
    EXPECT_FALSE(IsLive(UIPopupList::openList));
    UIPopupList* fontless = NewPopup({"Red"});
    // NewPopup sets no dynamic font, so taking the bitmap font away leaves the popup with none.
    Collector::StoreReference(&fontless->glyphFont, static_cast<TE::Object*>(nullptr));
    fontless->OpenList();
    EXPECT_FALSE(IsLive(UIPopupList::openList));
    EXPECT_TRUE(Errors().empty());
}

// Opens with a click, moves the highlight by keys and chooses with a second click, all through the
// popup's own event methods.
TEST_F(UIPopupListTests, KeysAndClicksWhileOpen)
{
    UIPopupList* popup = NewPopup({"Red", "Green", "Blue"});
    popup->OnClick();
    ASSERT_TRUE(IsLive(UIPopupList::openList));
    // No frame has passed, so this click still belongs to the opening: it must neither choose nor
    // close.
    popup->OnClick();
    EXPECT_TRUE(IsLive(UIPopupList::openList)) << "a click in the opening frame is ignored";
    EXPECT_TRUE(ScriptKitTest::Recorded().empty());
    // Puts the popup in the state where no row is highlighted; the first step down then counts
    // from row 0 and lands on row 1.
    popup->highlightedLabel = nullptr;
    popup->OnNavigate(TE::KeyCode(274));
    EXPECT_EQ(1, Highlighted(popup)) << "down with nothing highlighted: the second";
    // From row 1 the first of these reaches row 2, the last, and the second has to stay there.
    popup->OnNavigate(TE::KeyCode(274));
    popup->OnNavigate(TE::KeyCode(274));
    EXPECT_EQ(2, Highlighted(popup)) << "not past the last";
    popup->OnNavigate(TE::KeyCode(273));
    EXPECT_EQ(1, Highlighted(popup));
    // Moves the frame count past the opening frame, which is what makes the next click count as a
    // choice.
    Frame();
    popup->OnClick();
    EXPECT_EQ(Strings{"popup play"}, ScriptKitTest::Recorded()) << "a later click chooses the highlighted item";
    EXPECT_FALSE(IsLive(UIPopupList::current));
}

// Tries the triggers in turn on one popup: the pointer is set by hand before each click, so no
// mouse input is needed.
TEST_F(UIPopupListTests, TheRightClickTriggerIgnoresTheFirstButton)
{
    UIPopupList* popup = NewPopup({"Red"});
    popup->openTrigger = int32_t(UIPopupList::OpenTrigger::RightClick);
    // With the right-click trigger, pointer -1 must be refused and pointer -2 accepted.
    UICamera::currentPointerID = -1;
    popup->OnClick();
    EXPECT_FALSE(IsLive(UIPopupList::openList));
    UICamera::currentPointerID = -2;
    popup->OnClick();
    EXPECT_TRUE(IsLive(UIPopupList::openList));
    // The list has to be closed first: OpenList refuses while one is live, and the checks below
    // would only see the old list.
    popup->CloseList();
    popup->openTrigger = int32_t(UIPopupList::OpenTrigger::DoubleClick);
    Frame();
    // A single click must not open a double-click popup, while the double-click event must.
    popup->OnClick();
    EXPECT_FALSE(IsLive(UIPopupList::openList));
    popup->OnDoubleClick();
    EXPECT_TRUE(IsLive(UIPopupList::openList));
}

// Places a popup near the lower right corner of a clip region, so the list has to be shifted both
// left and up.
TEST_F(UIPopupListTests, TheListIsKeptInsideTheOutermostPanelOnWholeUnits)
{
    panel->SetClipping(int32_t(UIPanel::ClipMode::ConstrainOnly));
    // The region is 200 wide and high around the origin, so its edges are at 100 and -100, the
    // limits checked at the end.
    panel->SetBaseClipRegion(TE::Vector4{0, 0, 200, 200});
    UIPopupList* popup = NewPopup({"Red", "Green", "Blue"});
    // Fixed to Below because Auto could open upwards this low on the screen, and the shift up
    // would go untested.
    popup->placement = int32_t(UIPopupList::Placement::Below);
    // The fraction in 90.3 makes the rounding visible: without it the whole-unit checks could pass
    // by luck.
    popup->GetTransform()->SetLocalPosition(TE::Vector3{90.3f, -85.0f, 0});
    Frame();
    popup->OpenList();
    ASSERT_TRUE(IsLive(UIPopupList::openList));
    const TE::Vector3 at = UIPopupList::openList->GetTransform()->GetLocalPosition();
    EXPECT_EQ(at.x, std::nearbyint(at.x));
    EXPECT_EQ(at.y, std::nearbyint(at.y));
    // The background hangs from its top left corner, so the width is added to x and the height
    // taken from y.
    const float right = at.x + float(popup->background->width), bottom = at.y - float(popup->background->height);
    EXPECT_LE(right, 100.0f) << "shifted left into the clip area";
    EXPECT_GE(bottom, -100.0f) << "shifted up into the clip area";
}

// A default size of 0 would make the scale 12 / 0. It is held to the text size instead, giving 12
// / 12 = 1.
TEST_F(UIPopupListTests, AFontOfDefaultSizeZeroLaysOutAtScaleOne)
{
    UIPopupList* popup = NewPopup({"Red"});
    font->fontData->charSize = 0;
    popup->textSize = 12;
    EXPECT_EQ(12, popup->GetEffectiveTextSize());
    EXPECT_EQ(1.0f, popup->GetEffectiveTextScale());
    popup->OpenList();
    ASSERT_TRUE(IsLive(UIPopupList::openList));
    // An infinite or undefined scale would spread into the row positions and from there into the
    // highlight.
    EXPECT_TRUE(std::isfinite(popup->highlight->GetTransform()->GetLocalPosition().y));
    // Text height 12 at scale 1, plus a highlight border of 0.
    EXPECT_EQ(12 + 0, popup->highlight->height);
    int named = 0;
    // The size is asked for several times while the list is laid out, so a count of one shows that
    // the warning isn't repeated.
    for (const std::string& warning : Warnings())
        named += warning.find("popup list's text size: grid") != std::string::npos;
    EXPECT_EQ(1, named) << "one warning, naming the font";
}

// Runs a null item and then 10,000 items through the same opening path as ordinary ones.
TEST_F(UIPopupListTests, HostileItemsAreBoundedWork)
{
    UIPopupList* popup = NewPopup({nullptr, "Red"});
    popup->OpenList();
    ASSERT_TRUE(IsLive(UIPopupList::openList));
    EXPECT_EQ(",Red", Names(popup)) << "a null item shows nothing";
    // Row 0 is the null item. Its choice must close the list without a notification; a list left
    // open would make the second popup's OpenList refuse.
    Choose(popup, 0);
    EXPECT_TRUE(ScriptKitTest::Recorded().empty()) << "a null choice notifies nothing";
    Frame();
    UIPopupList* many = NewPopup({});
    for (int32_t i = 0; i < 10000; ++i)
        many->AppendItem(Text("x"));
    many->OpenList();
    ASSERT_TRUE(IsLive(UIPopupList::openList));
    // One label per item, with no cut-off, even though the texts are all the same.
    EXPECT_EQ(10000, many->labelList->Count());
    // However long the list is, the fitting scale may only shrink it.
    EXPECT_LE(many->GetScreenFitScale(), 1.0f);
    EXPECT_TRUE(Exceptions().empty());
}

// The popup is destroyed by its own change callback, in the middle of handling a choice.
TEST_F(UIPopupListTests, ANotificationThatDestroysThePopupEndsItsList)
{
    UIPopupList* popup = NewPopup({"Red", "Green"});
    // Taken beforehand, as the popup can't be asked for its object once it is destroyed.
    TE::GameObject* go = popup->GetGameObject();
    auto* recorder = go->GetComponent<OxbelTest::CallRecorder>();
    // Added after the recording entry, so the record shows first the notification and then the
    // destruction.
    EventDelegate::Add(popup->onChange, EventDelegate::New(recorder, Text("DestroySelf")));
    popup->OpenList();
    ASSERT_TRUE(IsLive(UIPopupList::openList));
    // Raised returns the exception's text, so an empty string means that nothing was thrown on the
    // way out of the destroyed popup.
    EXPECT_EQ("", OxbelTest::Raised([&] { Choose(popup, 1); }));
    EXPECT_FALSE(IsLive(go));
    EXPECT_EQ((Strings{"popup play", "popup destroy"}), ScriptKitTest::Recorded());
    Frame();
    EXPECT_FALSE(IsLive(UIPopupList::openList)) << "its list went with it";
    EXPECT_FALSE(IsLive(UIPopupList::current));
    // A pointer left behind in the shared state would make this opening refuse, so it shows that
    // the state was released.
    UIPopupList* next = NewPopup({"Blue"});
    next->OpenList();
    EXPECT_TRUE(IsLive(UIPopupList::openList)) << "another list opens";
    EXPECT_TRUE(Exceptions().empty());
}

// ---- Language selection and localise ----

class LanguageSelectionTests : public UIPopupListTests
{
protected:
    // Adds a small language table and a root to the popup fixture. The first column holds the keys
    // and the other two the languages, so there are two languages to choose from.
    void SetUp() override
    {
        UIPopupListTests::SetUp();
        const std::string table = "KEY,English,German\nTitle,Hello,Hallo\nName,Name,Name DE\nStart,Start,Los\nicon,flag-en,flag-de\n";
        auto* bytes = Tarnix::ArrayOf<uint8_t>::New(int32_t(table.size()));
        std::memcpy(bytes->Data(), table.data(), table.size());
        ASSERT_TRUE(Localization::LoadCsv(bytes, false));
        // The popups and labels that have to hear a language change are parented under this root
        // by the tests; the fixture's own panel stays outside it.
        root = NewWrapped("root");
        root->AddComponent<UIRoot>();
        root->AddComponent<UIPanel>();
    }
    UILabel* NewLabel(const char* name, const char* text)
    {
        TE::GameObject* go = NewWrapped(name);
        go->GetTransform()->SetParent(root->GetTransform());
        auto* label = go->AddComponent<UILabel>();
        label->SetBitmapFont(font);
        label->SetText(Text(text));
        return label;
    }
    TE::GameObject* root = nullptr;
};

// Two popups show the languages, and a choice in the first must reach the second as well as a
// localised label.
TEST_F(LanguageSelectionTests, TheListShowsTheLanguagesAndAChoiceSwitchesEveryone)
{
    UIPopupList* popup = NewPopup({});
    popup->GetGameObject()->GetTransform()->SetParent(root->GetTransform());
    auto* selection = popup->GetGameObject()->AddComponent<UILanguageSelection>();
    UIPopupList* other = NewPopup({});
    other->GetGameObject()->GetTransform()->SetParent(root->GetTransform());
    // The second popup keeps its value, so the language it shows can be read back; the first
    // clears its value after each notification.
    other->persistentSelection = true;
    auto* second = other->GetGameObject()->AddComponent<UILanguageSelection>();
    // Start is called by hand, so the items and the current language are in place without waiting
    // for a frame.
    EXPECT_EQ("", OxbelTest::Raised([&] { selection->Start(); }));
    EXPECT_EQ("", OxbelTest::Raised([&] { second->Start(); }));
    EXPECT_TRUE(selection->started);
    EXPECT_EQ(2, popup->items->Count());
    EXPECT_EQ("English", Utf8((*popup->items)[0]));
    EXPECT_EQ("German", Utf8((*popup->items)[1]));
    EXPECT_EQ("English", Utf8(other->GetValue()));
    UILabel* title = NewLabel("title", "Title");
    // No key is set, so the component takes the label's text, "Title", as its key and shows
    // "Hello".
    title->GetGameObject()->AddComponent<UILocalize>()->Start();
    EXPECT_EQ("Hello", Utf8(title->GetText())) << "the key taken from the label";
    EXPECT_EQ("", OxbelTest::Raised([&] { popup->OpenList(); }));
    // Row 1 is "German", the second language of the table.
    EXPECT_EQ("", OxbelTest::Raised([&] { Choose(popup, 1); }));
    EXPECT_EQ("German", Utf8(Localization::GetLanguage()));
    EXPECT_EQ("German", OxbelTest::StoredPreferences()[Localization::LanguagePrefKey]);
    EXPECT_EQ("German", Utf8(other->GetValue())) << "every selection shows it after the broadcast";
    EXPECT_EQ("Hallo", Utf8(title->GetText())) << "a visible label follows the language";
    EXPECT_TRUE(Errors().empty());
}

TEST_F(LanguageSelectionTests, ReceiversDestroyedInsideTheLanguageChangeAreLeftAlone)
{
    // A popup of localised items whose renotification destroys it, and one whose choice is the
    // language and whose own change destroys it first: the broadcast and the choice go on to the
    // rest.
    UIPopupList* localised = NewPopup({"Title"});
    localised->GetGameObject()->GetTransform()->SetParent(root->GetTransform());
    localised->localizeItems = true;
    // Set without notifying, and before the destroying entry is added, so that nothing runs until
    // the language changes.
    localised->SetValue(Text("Title"), false);
    auto* recorder = localised->GetGameObject()->GetComponent<OxbelTest::CallRecorder>();
    EventDelegate::Add(localised->onChange, EventDelegate::New(recorder, Text("DestroySelf")));
    UIPopupList* chooser = NewPopup({});
    chooser->GetGameObject()->GetTransform()->SetParent(root->GetTransform());
    auto* selection = chooser->GetGameObject()->AddComponent<UILanguageSelection>();
    EXPECT_EQ("", OxbelTest::Raised([&] { selection->Start(); }));
    auto* chooserRecorder = chooser->GetGameObject()->GetComponent<OxbelTest::CallRecorder>();
    // Put at the front, ahead of the entry that would switch the language, so the popup is already
    // gone when that entry's turn comes.
    chooser->onChange->Insert(0, EventDelegate::New(chooserRecorder, Text("DestroySelf")));
    // Created after the popup that destroys itself, so it stands behind it under the root and
    // shows whether the broadcast goes on.
    UILabel* title = NewLabel("title", "Title");
    title->GetGameObject()->AddComponent<UILocalize>()->Start();
    ScriptKitTest::Recorded().clear();
    chooser->OpenList();
    ASSERT_TRUE(IsLive(UIPopupList::openList));
    EXPECT_EQ("", OxbelTest::Raised([&] { Choose(chooser, 1); }));
    EXPECT_FALSE(IsLive(chooser));
    EXPECT_EQ("English", Utf8(Localization::GetLanguage())) << "a chooser gone before its own entry chooses nothing";
    // Changes the language directly, since the chooser is gone; the localised popup notifies again
    // and is destroyed inside the broadcast.
    EXPECT_EQ("", OxbelTest::Raised([&] { Localization::SetLanguage(Text("German")); }));
    EXPECT_FALSE(IsLive(localised));
    EXPECT_EQ("Hallo", Utf8(title->GetText())) << "the broadcast reached the label after the destroyed popup";
    Frame();
    EXPECT_FALSE(IsLive(UIPopupList::openList));
    EXPECT_TRUE(Exceptions().empty());
}

// The component needs a popup list on its object. Without one it reports once, with the object's
// name, and must not throw.
TEST_F(LanguageSelectionTests, WithoutAPopupListStartLogsOneError)
{
    TE::GameObject* go = NewWrapped("lonely");
    go->AddComponent<UILanguageSelection>()->Start();
    // Stops the test here on a wrong count, because the next line reads the first entry.
    ASSERT_EQ(1u, Errors().size());
    EXPECT_NE(std::string::npos, Errors()[0].find("lonely"));
    EXPECT_TRUE(Exceptions().empty());
}

// Checks where the translated text goes for an input field and for a sprite under a button, first
// in English and then after a switch to German.
TEST_F(LanguageSelectionTests, LocaliseReachesAnInputFieldsDefaultTextAndASpriteUnderItsButton)
{
    UILabel* fieldLabel = NewLabel("field", "Name");
    auto* input = fieldLabel->GetGameObject()->AddComponent<UIInput>();
    // Ties the label to the field, which is what sends the translation to the default text instead
    // of the label alone.
    Collector::StoreReference(&input->label, fieldLabel);
    auto* fieldLocalize = fieldLabel->GetGameObject()->AddComponent<UILocalize>();
    // A sprite under a button that colours another object: only the sprite changes.
    TE::GameObject* buttonObject = NewWrapped("button");
    buttonObject->GetTransform()->SetParent(root->GetTransform());
    auto* button = buttonObject->AddComponent<UIButton>();
    // The button colours its own object and not the icon, so its normal sprite must stay untouched
    // by the translation.
    Collector::StoreReference(&button->tweenTarget, buttonObject);
    TE::GameObject* iconObject = NewWrapped("icon");
    iconObject->GetTransform()->SetParent(buttonObject->GetTransform());
    // Only the English flag is added to the atlas; the German name is still expected on the sprite
    // after the switch.
    atlas->sprites->Add([] {
        UISpriteData* sprite = UISpriteData::New();
        Collector::StoreReference(&sprite->name, Text("flag-en"));
        sprite->SetRect(0, 0, 4, 4);
        return sprite;
    }());
    auto* icon = iconObject->AddComponent<UISprite>();
    icon->SetAtlas(atlas);
    // Starts with another sprite's name, so the English flag found later can only come from the
    // component.
    icon->SetSpriteName(Text("hl"));
    auto* localize = iconObject->AddComponent<UILocalize>();
    Collector::StoreReference(&localize->key, Text("icon"));
    fieldLocalize->Start();
    localize->Start();
    EXPECT_EQ("Name", Utf8(input->GetDefaultText()));
    EXPECT_EQ("Name", Utf8(fieldLabel->GetText()));
    EXPECT_EQ("flag-en", Utf8(icon->GetSpriteName()));
    EXPECT_NE("flag-en", Utf8(button->GetNormalSprite()));
    Localization::SetLanguage(Text("German"));
    EXPECT_EQ("Name DE", Utf8(input->GetDefaultText())) << "the field's default text, not its value";
    // The field's value stays empty, which shows that the translation wasn't entered as if it had
    // been typed.
    EXPECT_EQ("", Utf8(input->GetValue()));
    EXPECT_EQ("flag-de", Utf8(icon->GetSpriteName()));
}
} // namespace UIPopupListTest
