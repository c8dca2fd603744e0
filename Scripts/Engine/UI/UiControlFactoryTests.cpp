// The control factory: each operation's hierarchy (names, components, sizes, anchors, sprites,
// image types, text colours and the built-in font) as one table, the links between the parts,
// and a created slider and scrollbar dragged.
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Resources.h"
#include "Scripts/Engine/Core/Sprite.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/TextRendering/Font.h"
#include "Scripts/Engine/UI/Button.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/ControlTestFixture.h"
#include "Scripts/Engine/UI/DefaultResourcesTestSupport.h"
#include "Scripts/Engine/UI/Dropdown.h"
#include "Scripts/Engine/UI/EventData.h"
#include "Scripts/Engine/UI/Image.h"
#include "Scripts/Engine/UI/InputField.h"
#include "Scripts/Engine/UI/Mask.h"
#include "Scripts/Engine/UI/RawImage.h"
#include "Scripts/Engine/UI/ScrollRect.h"
#include "Scripts/Engine/UI/Scrollbar.h"
#include "Scripts/Engine/UI/Slider.h"
#include "Scripts/Engine/UI/Text.h"
#include "Scripts/Engine/UI/Toggle.h"
#include "Scripts/Engine/UI/UiControlFactory.h"
#include "Scripts/Engine/UIModule/CanvasRenderer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace CanvasUI;
namespace TE = TrelmEngine;
using TE::Vector2;

// Gives each test a set of seven distinct sprites and keeps the roots it makes, so that teardown
// destroys them even after a failed check. The objects need both the base fixture and the default
// resources, which is why those are set up first and taken down last.
class UiControlFactoryTests : public CanvasUITest::ControlFixture
{
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        UseTextures();
        // A fatal failure here leaves SetUp at once: the test body is skipped but TearDown still
        // runs, with no roots to destroy.
        ASSERT_TRUE(m_Resources.Open());
        // The addresses of the fields, so that the loop below writes straight into the set.
        // SpriteName lists the same seven fields; a field added to ControlSprites needs an entry
        // in both places.
        TE::Sprite** slots[] = {&sprites.standard, &sprites.background, &sprites.inputField, &sprites.knob, &sprites.checkmark, &sprites.dropdown, &sprites.mask};
        for (TE::Sprite** slot : slots)
        {
            // Each field gets its own texture and sprite. With one shared sprite SpriteName could
            // not tell which field a control had used, since it compares pointers.
            TE::Texture2D* texture = TE::Texture2D::New(8, 8);
            TrackAsset(texture);
            *slot = static_cast<TE::Sprite*>(TrackAsset(TE::Sprite::Create(texture, TE::Rect{0, 0, 8, 8}, Vector2{0.5f, 0.5f}, 100.0f, 0,
                                                                           TE::SpriteMeshType::FullRect, TE::Vector4{2, 2, 2, 2})));
        }
    }
    void TearDown() override
    {
        // Roots are destroyed while the base fixture is still up, including those a test has moved
        // under the canvas. One already destroyed is passed over.
        for (TE::GameObject* root : roots)
            if (IsAlive(root))
                TE::Object::DestroyImmediate(root);
        ControlFixture::TearDown();
        m_Resources.Close();
    }
    // Notes a root for teardown and hands it back, so that a creation call can be wrapped in
    // place. A root that does not pass through here is not destroyed by TearDown.
    TE::GameObject* Made(TE::GameObject* root)
    {
        roots.push_back(root);
        return root;
    }
    // The object at the path of names below the root ("" the root itself).
    static TE::GameObject* At(TE::GameObject* root, const std::string& path)
    {
        TE::Transform* at = root->GetTransform();
        std::stringstream names(path);
        std::string name;
        // Goes down one level per name: "Handle Track/Handle" looks for "Handle Track" among the
        // root's children, then for "Handle" among that object's children. An empty path yields no
        // name at all, so the walk stays at the root.
        while (at != nullptr && std::getline(names, name, '/'))
        {
            // A name with no match leaves this null, which ends the walk and makes the result
            // null. Only direct children are looked at, and the first of several with the same
            // name wins.
            TE::Transform* found = nullptr;
            for (int32_t i = 0; i < at->GetChildCount() && found == nullptr; ++i)
                if (Tarnix::Utf8Of(at->GetChild(i)->GetGameObject()->GetName()) == name)
                    found = at->GetChild(i);
            at = found;
        }
        return at != nullptr ? at->GetGameObject() : nullptr;
    }
    // Which of the sprites it is, by its field's name; "" for none.
    std::string SpriteName(TE::Sprite* sprite)
    {
        // SetUp has filled every field, so a null sprite matches none of these and gives "", as
        // does a sprite from elsewhere. The table uses that for the plain image, which has an
        // image component but none of the set's sprites.
        const std::pair<TE::Sprite*, const char*> named[] = {{sprites.standard, "standard"}, {sprites.background, "background"},
                                                             {sprites.inputField, "input field"}, {sprites.knob, "knob"},
                                                             {sprites.checkmark, "checkmark"}, {sprites.dropdown, "dropdown"},
                                                             {sprites.mask, "mask"}};
        for (const auto& [candidate, name] : named)
            if (sprite == candidate)
                return name;
        return "";
    }

    ControlSprites sprites{};
    std::vector<TE::GameObject*> roots;

private:
    // Opened after the base fixture and closed after it too, so it outlasts the objects a test
    // creates. The font check looks its font up while this is open.
    CanvasUITest::DefaultResourcesScope m_Resources;
};

// One object: its path, its rect's anchors and size delta, and its image's sprite and type or
// its text's shown string ("-" for neither).
struct Part
{
    const char* path;
    Vector2 anchorMin, anchorMax, sizeDelta;
    // "-" skips the image check and does not claim that the object has no image. "" does check:
    // the image must be there, with none of the set's sprites.
    const char* sprite;
    // Compared with the image's type as a number, and only where the sprite is not "-"; in the
    // other entries the 0 just fills the place.
    int imageType;
    // "-" skips the text check, while "" demands a live text that shows nothing, as the input
    // field's "Text" does before anything is typed.
    const char* text;
};

TEST_F(UiControlFactoryTests, EachOperationBuildsItsHierarchy)
{
    // Shorthand for the table. As anchors, o to one spans the whole parent and mid to mid is its
    // centre; o also serves as a size delta of zero. The background of the slider, anchored from
    // 0.25 to 0.75 of a height of 20, is thus a band 10 high.
    const Vector2 o{0, 0}, one{1, 1}, mid{0.5f, 0.5f};
    struct Row
    {
        const char* name;
        // The operations share one signature, so a plain function pointer is enough to run them
        // all through the same loop.
        TE::GameObject* (*make)(ControlSprites);
        std::vector<Part> parts;
    };
    // Each entry gives path, lower anchor, upper anchor, size delta, sprite, image type and text,
    // in the order of Part's fields. Parts are looked up by name, so a renamed object fails here
    // as surely as one that is missing or sits under another parent.
    const Row kRows[] = {
        {"panel", &UiControlFactory::CreatePanel, {{"", o, one, o, "background", 1, "-"}}},
        {"button", &UiControlFactory::CreateButton, {{"", mid, mid, {160, 30}, "standard", 1, "-"}, {"Text", o, one, o, "-", 0, "Button"}}},
        {"text", &UiControlFactory::CreateText, {{"", mid, mid, {160, 30}, "-", 0, "New Text"}}},
        {"image", &UiControlFactory::CreateImage, {{"", mid, mid, {100, 100}, "", 0, "-"}}},
        {"slider",
         &UiControlFactory::CreateSlider,
         {{"", mid, mid, {160, 20}, "-", 0, "-"},
          {"Background", {0, 0.25f}, {1, 0.75f}, o, "background", 1, "-"},
          {"Fill Bounds", {0, 0.25f}, {1, 0.75f}, {-20, 0}, "-", 0, "-"},
          // The slider places the fill and the handle at its value, 0.
          {"Fill Bounds/Fill", o, {0, 1}, {10, 0}, "standard", 1, "-"},
          {"Handle Bounds", o, one, {-20, 0}, "-", 0, "-"},
          {"Handle Bounds/Handle", o, {0, 1}, {20, 0}, "knob", 0, "-"}}},
        {"scrollbar",
         &UiControlFactory::CreateScrollbar,
         {{"", mid, mid, {160, 20}, "background", 1, "-"}, {"Handle Track", o, one, {-20, -20}, "-", 0, "-"}, {"Handle Track/Handle", o, {0.2f, 1}, {20, 20}, "standard", 1, "-"}}},
        {"toggle",
         &UiControlFactory::CreateToggle,
         {{"Background", {0, 1}, {0, 1}, {20, 20}, "standard", 1, "-"}, {"Background/Check", mid, mid, {20, 20}, "checkmark", 0, "-"}, {"Label", o, one, {-28, -3}, "-", 0, "Toggle"}}},
        {"input field",
         &UiControlFactory::CreateInputField,
         {{"", mid, mid, {160, 30}, "input field", 1, "-"}, {"Placeholder", o, one, {-20, -13}, "-", 0, "Type here..."}, {"Text", o, one, {-20, -13}, "-", 0, ""}}},
        {"dropdown",
         &UiControlFactory::CreateDropdown,
         {{"", mid, mid, {160, 30}, "standard", 1, "-"},
          {"Label", o, one, {-35, -13}, "-", 0, "First"},
          {"Arrow", {1, 0.5f}, {1, 0.5f}, {20, 20}, "dropdown", 0, "-"},
          {"List Template", o, {1, 0}, {0, 150}, "standard", 1, "-"},
          {"List Template/Viewport", o, one, {-18, 0}, "mask", 1, "-"},
          {"List Template/Viewport/Content", {0, 1}, one, {0, 28}, "-", 0, "-"},
          {"List Template/Viewport/Content/Row", {0, 0.5f}, {1, 0.5f}, {0, 20}, "-", 0, "-"},
          {"List Template/Viewport/Content/Row/Row Check", {0, 0.5f}, {0, 0.5f}, {20, 20}, "checkmark", 0, "-"},
          {"List Template/Viewport/Content/Row/Row Label", o, one, {-30, -3}, "-", 0, "First"},
          {"List Template/Scrollbar", {1, 0}, one, {20, 0}, "background", 1, "-"}}},
        {"scroll view",
         &UiControlFactory::CreateScrollView,
         {{"", mid, mid, {200, 200}, "background", 1, "-"},
          {"Viewport", o, one, o, "mask", 1, "-"},
          {"Viewport/Content", {0, 1}, one, {0, 300}, "-", 0, "-"},
          {"Horizontal Bar", o, {1, 0}, {0, 20}, "background", 1, "-"},
          {"Vertical Bar", {1, 0}, one, {20, 0}, "background", 1, "-"}}},
    };
    for (const Row& row : kRows)
    {
        // The row's name, and below it the part's path, are added to each failure message; without
        // them a failed comparison would not tell which control it came from.
        SCOPED_TRACE(row.name);
        TE::GameObject* root = Made(row.make(sprites));
        // The caller places the control, so it has to come back without a parent.
        EXPECT_EQ(nullptr, root->GetTransform()->GetParent());
        for (const Part& part : row.parts)
        {
            SCOPED_TRACE(part.path);
            TE::GameObject* object = At(root, part.path);
            // The lines below use the object, so a missing part stops the whole test, not just
            // this row.
            ASSERT_NE(nullptr, object);
            TE::RectTransform* rect = Rect(object);
            EXPECT_EQ(part.anchorMin, rect->GetAnchorMin());
            EXPECT_EQ(part.anchorMax, rect->GetAnchorMax());
            EXPECT_EQ(part.sizeDelta, rect->GetSizeDelta());
            auto* image = object->GetComponent<Image>();
            if (std::string(part.sprite) != "-")
            {
                ASSERT_TRUE(IsAlive(image));
                // One side is a std::string, so this compares characters and not addresses.
                EXPECT_EQ(part.sprite, SpriteName(image->GetSprite()));
                EXPECT_EQ(part.imageType, static_cast<int>(image->GetType()));
            }
            auto* text = object->GetComponent<Text>();
            if (std::string(part.text) != "-")
            {
                ASSERT_TRUE(IsAlive(text));
                EXPECT_EQ(part.text, Tarnix::Utf8Of(text->GetText()));
                // The font is looked up again by name and must be the very same object, not merely
                // an equal one.
                EXPECT_EQ(TE::Resources::GetBuiltinResource<TE::Font>(Tarnix::String::New(kDefaultFontName)), text->GetFont());
                // The placeholder has the common text colour at half opacity. The path is compared
                // whole, which works because the placeholder lies directly below the root.
                const float alpha = std::string(part.path) == "Placeholder" ? 0.5f : 1.0f;
                // 50 / 255 is about 0.196, the red of the factory's dark grey.
                EXPECT_NEAR(50.0f / 255.0f, text->GetColor().r, 1e-6f);
                EXPECT_FLOAT_EQ(alpha, text->GetColor().a);
            }
        }
    }
}

// Covers what the table cannot show: that the components point at the parts of their own
// hierarchy, and the settings that decide how they behave.
TEST_F(UiControlFactoryTests, ThePartsAreLinkedAndSelectionColoursStayDefault)
{
    TE::GameObject* field = Made(UiControlFactory::CreateInputField(sprites));
    auto* input = field->GetComponent<InputField>();
    EXPECT_EQ(At(field, "Text")->GetComponent<Text>(), input->GetTextComponent());
    // The text is compared through its Graphic base, the type under which the field's placeholder
    // is checked.
    EXPECT_EQ(static_cast<Graphic*>(At(field, "Placeholder")->GetComponent<Text>()), input->GetPlaceholder());
    EXPECT_EQ(TE::FontStyle::Italic, At(field, "Placeholder")->GetComponent<Text>()->GetFontStyle());
    EXPECT_FALSE(input->GetTextComponent()->GetRichText());
    EXPECT_TRUE(input->GetColors().Equals(SelectionColors::GetDefaultColorBlock()));

    TE::GameObject* toggleRoot = Made(UiControlFactory::CreateToggle(sprites));
    auto* toggle = toggleRoot->GetComponent<Toggle>();
    EXPECT_TRUE(toggle->GetIsOn());
    // Two different images: the check that shows the state, and the box behind it that is the
    // target graphic. Linking both to one image would fail one of these lines.
    EXPECT_EQ(static_cast<Graphic*>(At(toggleRoot, "Background/Check")->GetComponent<Image>()), toggle->checkGraphic);
    EXPECT_EQ(static_cast<Graphic*>(At(toggleRoot, "Background")->GetComponent<Image>()), toggle->GetTargetGraphic());

    TE::GameObject* dropdownRoot = Made(UiControlFactory::CreateDropdown(sprites));
    auto* dropdown = dropdownRoot->GetComponent<Dropdown>();
    EXPECT_EQ(3, dropdown->GetOptions()->Count());
    EXPECT_EQ(Rect(At(dropdownRoot, "List Template")), dropdown->GetTemplate());
    // The template is switched off itself. The lookups below still reach into it because At walks
    // the transforms and pays no heed to the active state.
    EXPECT_FALSE(At(dropdownRoot, "List Template")->GetActiveSelf());
    auto* list = At(dropdownRoot, "List Template")->GetComponent<ScrollRect>();
    EXPECT_EQ(Rect(At(dropdownRoot, "List Template/Viewport/Content")), list->GetContent());
    EXPECT_EQ(At(dropdownRoot, "List Template/Scrollbar")->GetComponent<Scrollbar>(), list->GetVerticalScrollbar());
    EXPECT_EQ(BarDirection::BottomToTop, list->GetVerticalScrollbar()->GetDirection());
    // The viewport has an image with the mask sprite, as the table demands, but the mask is set
    // not to show it.
    EXPECT_FALSE(At(dropdownRoot, "List Template/Viewport")->GetComponent<Mask>()->GetShowGraphic());

    TE::GameObject* view = Made(UiControlFactory::CreateScrollView(sprites));
    auto* scroll = view->GetComponent<ScrollRect>();
    EXPECT_EQ(At(view, "Horizontal Bar")->GetComponent<Scrollbar>(), scroll->GetHorizontalScrollbar());
    EXPECT_EQ(BarVisibility::AutoHideExpandView, scroll->GetVerticalBarVisibility());
    EXPECT_FLOAT_EQ(-3.0f, scroll->GetHorizontalBarSpacing());

    // A child takes its parent's layer.
    TE::GameObject* button = UiControlFactory::CreateButton(sprites);
    Made(button);
    EXPECT_EQ(button->GetLayer(), At(button, "Text")->GetLayer());
}

TEST_F(UiControlFactoryTests, AMadeSliderAndScrollbarFollowADrag)
{
    // Placed on the canvas with its lower-left corner at the origin: screen points are its points.
    TE::GameObject* sliderRoot = Made(UiControlFactory::CreateSlider(sprites));
    Rect(sliderRoot)->SetParent(canvas->GetTransform(), false);
    Rect(sliderRoot)->SetAnchoredPosition({80.0f, 10.0f});
    auto* slider = sliderRoot->GetComponent<Slider>();
    // The handle area is 160 - 20 = 140 wide and runs from x = 10 to x = 150, so a press at 80
    // lies at (80 - 10) / 140 = 0.5.
    UIPointerEventData* drag = Pointer({80.0f, 10.0f});
    slider->OnPointerDown(drag);
    // The value has moved before any drag: at value 0 the handle is centred at x = 10, so the
    // press fell beside it and the slider jumped there.
    EXPECT_NEAR(0.5f, slider->GetValue(), 1e-5f);
    // The same event object goes on with a new position. At x = 150 the fraction is (150 - 10) /
    // 140 = 1.
    drag->position = {150.0f, 10.0f};
    slider->OnDrag(drag);
    EXPECT_NEAR(1.0f, slider->GetValue(), 1e-5f) << "past the handle area's end";

    TE::GameObject* barRoot = Made(UiControlFactory::CreateScrollbar(sprites));
    Rect(barRoot)->SetParent(canvas->GetTransform(), false);
    Rect(barRoot)->SetAnchoredPosition({80.0f, 10.0f});
    auto* bar = barRoot->GetComponent<Scrollbar>();
    // The size is set before the grip is worked out, because the grip depends on it: at value 0
    // the handle's anchors span a quarter of the 140 wide track, which is 35, so its centre is at
    // 10 + 17.5 = 27.5.
    bar->SetSize(0.25f);
    UIPointerEventData* grip = Pointer({10.0f + 0.125f * 140.0f, 10.0f});
    bar->OnPotentialDrag(grip);
    bar->OnBeginDrag(grip);
    // A move of 70 is half of the track, while the handle can travel only 0.75 * 140 = 105 of it.
    // That puts the value near 70 / 105 = 0.67, well inside the loose limits below.
    grip->position.x += 70.0f;
    bar->OnDrag(grip);
    EXPECT_GT(bar->GetValue(), 0.3f);
    EXPECT_LT(bar->GetValue(), 1.0f);
    // The lower anchor is the value times the part of the track that the handle leaves free, 1 -
    // 0.25. A value of 0.67 puts it near 0.5.
    EXPECT_NEAR(bar->GetValue() * 0.75f, Rect(At(barRoot, "Handle Track/Handle"))->GetAnchorMin().x, 1e-5f) << "the handle follows";
}
} // namespace
