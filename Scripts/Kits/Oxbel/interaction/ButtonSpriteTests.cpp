// The sprites buttons show per state: a button over an atlas sprite and over an engine-sprite
// widget (the hover sprite falling back to the normal one, an unset pressed one keeping what is
// shown, the same state applying its sprite again, the normal sprite replaced, pixel snapping),
// and the image button (names left empty taking the sprite's own, hover, press and release, the
// collider as its switch, a name the atlas lacks), the event camera's state set by hand.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Sprite.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Oxbel/assets/UIAtlasAsset.h"
#include "Scripts/Kits/Oxbel/assets/UISpriteData.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/interaction/UIButtonColor.h"
#include "Scripts/Kits/Oxbel/interaction/UIImageButton.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UISprite.h"
#include "Scripts/Kits/Oxbel/widgets/UITrelm2DSprite.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"

#include <string>

namespace ButtonSpriteTest
{
using namespace Oxbel;
using OxbelTest::Text;
using OxbelTest::Utf8;
using Tarnix::Collector;
using State = UIButtonColor::State;

// Offers four named atlas sprites, and engine sprites made on request, whose sizes identify them
// after a pixel snap.
class ButtonSpriteTests : public OxbelTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        ResetUICameraState();
        // Sprites of different sizes, so that a snap to pixels shows which one is shown.
        atlas = TE::ScriptableObject::CreateInstance<UIAtlasAsset>();
        TE::Material* material = NewMaterial("atlas", 1);
        material->SetMainTexture(TE::Texture2D::New(64, 64));
        atlas->SetSpriteMaterial(material);
        // The sizes come out as up 10, over 12, down 14 and off 16. The rectangles all start at
        // the same corner, since just their size matters here.
        int32_t size = 10;
        for (const char* name : {"up", "over", "down", "off"})
        {
            UISpriteData* data = UISpriteData::New();
            Collector::StoreReference(&data->name, Text(name));
            data->SetRect(0, 0, size, size);
            atlas->sprites->Add(data);
            size += 2;
        }
        panel = NewPanel("panel");
    }
    void TearDown() override
    {
        // The atlas is an asset on no game object, so it is destroyed by hand.
        TE::Object::DestroyImmediate(atlas);
        ResetUICameraState();
        WidgetFixture::TearDown();
    }
    // The argument names the game object; the sprite shown at first is "up" in each case. The box
    // is there for the buttons, which use it as their enabled switch.
    UISprite* NewAtlasSprite(const char* name)
    {
        TE::GameObject* go = NewWrapped(name);
        go->GetTransform()->SetParent(panel->GetTransform(), false);
        auto* sprite = go->AddComponent<UISprite>();
        sprite->SetAtlas(atlas);
        sprite->SetSpriteName(Text("up"));
        go->AddComponent<TE::BoxCollider2D>();
        return sprite;
    }
    TE::Sprite* NewEngineSprite(int32_t size)
    {
        // Each sprite gets its own texture, and the square's side is the width and height a
        // snapped widget should take.
        TE::Sprite* made = TE::Sprite::Create(TE::Texture2D::New(64, 64), TE::Rect{0, 0, float(size), float(size)}, TE::Vector2{0.5f, 0.5f});
        // An EXPECT, because a fatal ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(IsLive(made));
        return made;
    }
    static std::string Shown(UISprite* sprite) { return Utf8(sprite->GetSpriteName()); }

    UIAtlasAsset* atlas = nullptr;
    UIPanel* panel = nullptr;
};

TEST_F(ButtonSpriteTests, AButtonShowsItsStatesAtlasSprites)
{
    UISprite* sprite = NewAtlasSprite("button");
    auto* button = sprite->GetGameObject()->AddComponent<UIButton>();
    Collector::StoreReference(&button->tweenTarget, sprite->GetGameObject());
    Collector::StoreReference(&button->disabledSprite, Text("off"));
    // Nobody assigned a normal sprite: the button takes the one its widget shows, and later
    // fallbacks rest on that name.
    EXPECT_EQ("up", Utf8(button->GetNormalSprite())) << "read at initialisation";

    button->SetState(int32_t(State::Hover), true);
    EXPECT_EQ("up", Shown(sprite)) << "no hover sprite: the normal one";
    Collector::StoreReference(&button->hoverSprite, Text("over"));
    // The state is already Hover, yet the sprite is applied again, so a name assigned late becomes
    // visible without leaving the state.
    button->SetState(int32_t(State::Hover), true);
    EXPECT_EQ("over", Shown(sprite)) << "the same state applies its sprite again";
    // Unlike hover, an unset pressed sprite does not fall back to the normal one: "over" stays,
    // not "up".
    button->SetState(int32_t(State::Pressed), true);
    EXPECT_EQ("over", Shown(sprite)) << "no pressed sprite: what is shown stays";
    button->SetState(int32_t(State::Disabled), true);
    EXPECT_EQ("off", Shown(sprite));

    // The button is in its disabled state, so the new name is stored and shows up at the change to
    // Normal below.
    button->SetNormalSprite(Text("down"));
    EXPECT_EQ("off", Shown(sprite)) << "kept for the normal state";
    // With snapping on, the next sprite change also resizes the widget, to the 14 pixels of
    // "down".
    button->pixelSnap = true;
    button->SetState(int32_t(State::Normal), true);
    EXPECT_EQ("down", Shown(sprite));
    EXPECT_EQ(14, sprite->GetWidth()) << "snapped to the sprite's pixels";
    button->SetNormalSprite(Text("up"));
    EXPECT_EQ("up", Shown(sprite)) << "shown at once while normal";
}

TEST_F(ButtonSpriteTests, AButtonShowsItsStatesEngineSprites)
{
    TE::GameObject* go = NewWrapped("engine button");
    go->GetTransform()->SetParent(panel->GetTransform(), false);
    auto* widget = go->AddComponent<UITrelm2DSprite>();
    TE::Sprite* up = NewEngineSprite(10);
    TE::Sprite* over = NewEngineSprite(12);
    TE::Sprite* down = NewEngineSprite(14);
    TE::Sprite* off = NewEngineSprite(16);
    // Set before the button exists, so that the button finds this sprite as its normal one.
    widget->SetSprite2D(up);
    go->AddComponent<TE::BoxCollider2D>();
    auto* button = go->AddComponent<UIButton>();
    Collector::StoreReference(&button->tweenTarget, go);
    Collector::StoreReference(&button->pressedSprite2D, down);
    Collector::StoreReference(&button->disabledSprite2D, off);
    // The getter comes before the two field checks because reading it makes the button look up its
    // widget.
    EXPECT_EQ(up, button->GetNormalSprite2D());
    EXPECT_EQ(widget, button->sprite2D);
    EXPECT_EQ(nullptr, button->sprite) << "not an atlas sprite";

    button->SetState(int32_t(State::Hover), true);
    EXPECT_EQ(up, widget->GetSprite2D()) << "no hover sprite: the normal one";
    Collector::StoreReference(&button->hoverSprite2D, over);
    button->SetState(int32_t(State::Hover), true);
    EXPECT_EQ(over, widget->GetSprite2D());
    button->SetState(int32_t(State::Pressed), true);
    EXPECT_EQ(down, widget->GetSprite2D());
    // The cast gives the null the type of the field it clears.
    Collector::StoreReference(&button->pressedSprite2D, static_cast<TE::Sprite*>(nullptr));
    // The button is still pressed and shows "down". Going through Hover first puts "over" on the
    // widget, so the following press has something else to leave in place.
    button->SetState(int32_t(State::Hover), true);
    button->SetState(int32_t(State::Pressed), true);
    EXPECT_EQ(over, widget->GetSprite2D()) << "no pressed sprite: what is shown stays";

    button->pixelSnap = true;
    // Goes through the collider instead of SetState, and must end with the disabled sprite at its
    // own 16 pixels.
    button->SetIsEnabled(false);
    EXPECT_EQ(off, widget->GetSprite2D());
    EXPECT_EQ(16, widget->GetWidth()) << "snapped to the sprite's pixels";
    button->SetNormalSprite2D(down);
    EXPECT_EQ(off, widget->GetSprite2D()) << "kept for the normal state";
    // Nothing is hovered, so enabling leads to the normal state, which now shows the sprite stored
    // while disabled.
    button->SetIsEnabled(true);
    EXPECT_EQ(down, widget->GetSprite2D());
    button->SetNormalSprite2D(up);
    EXPECT_EQ(up, widget->GetSprite2D()) << "shown at once";
    // The width was checked above; this shows that the snap sets the height too.
    EXPECT_EQ(10, widget->GetHeight());
}

TEST_F(ButtonSpriteTests, AnImageButtonSwapsItsTargetsSpritePerState)
{
    // The target below the button's object; the pressed and disabled names left empty.
    TE::GameObject* go = NewWrapped("image button");
    go->GetTransform()->SetParent(panel->GetTransform(), false);
    go->AddComponent<TE::BoxCollider2D>();
    // The helper puts a box on this child as well. The button has to use the box on its own
    // object, which is checked further down.
    UISprite* sprite = NewAtlasSprite("image");
    sprite->GetTransform()->SetParent(go->GetTransform(), false);
    // Inactive while the names are filled in: enabling replaces empty names by the target's
    // current one, so an active object would be initialised before "over" is set.
    go->SetActive(false);
    auto* image = go->AddComponent<UIImageButton>();
    EXPECT_TRUE(image->pixelSnap);
    Collector::StoreReference(&image->normalSprite, Text("up"));
    Collector::StoreReference(&image->hoverSprite, Text("over"));
    go->SetActive(true);
    ASSERT_EQ(sprite, image->target) << "found below at enable";
    EXPECT_EQ("up", Utf8(image->pressedSprite)) << "an empty name takes the target's";
    EXPECT_EQ("up", Utf8(image->disabledSprite));

    image->OnHover(true);
    EXPECT_EQ("over", Shown(sprite));
    EXPECT_EQ(12, sprite->GetWidth()) << "snapped to the sprite's pixels";
    image->OnHover(false);
    EXPECT_EQ("up", Shown(sprite));
    // Replaces the "up" filled in at enable, so that a press becomes visible.
    Collector::StoreReference(&image->pressedSprite, Text("down"));
    image->OnPress(true);
    EXPECT_EQ("down", Shown(sprite));
    // The release asks the camera what is highlighted. With this object hovered it shows "over";
    // after the hovered object is cleared, the same call shows "up".
    UICamera::SetHoveredObject(go);
    image->OnPress(false);
    EXPECT_EQ("over", Shown(sprite)) << "released while highlighted";
    UICamera::SetHoveredObject(nullptr);
    image->OnPress(false);
    EXPECT_EQ("up", Shown(sprite));

    // A name that cannot be resolved leaves the current sprite alone instead of blanking the
    // widget.
    image->SetSprite(Text("missing"));
    EXPECT_EQ("up", Shown(sprite)) << "a name the atlas lacks";
    // The disabled name was filled with "up" too, which would make the switch below invisible.
    Collector::StoreReference(&image->disabledSprite, Text("off"));
    EXPECT_TRUE(image->GetIsEnabled());
    image->SetIsEnabled(false);
    EXPECT_FALSE(go->GetComponent<TE::BoxCollider2D>()->GetEnabled()) << "the 2-D box is the switch";
    EXPECT_EQ("off", Shown(sprite));
    image->OnHover(true);
    EXPECT_EQ("off", Shown(sprite)) << "no hover while disabled";
    image->SetIsEnabled(true);
    EXPECT_EQ("up", Shown(sprite));

    // With neither a collider nor a sprite below, the calls must pass without effect, and the
    // target stays null.
    auto* bare = NewWrapped("bare")->AddComponent<UIImageButton>();
    EXPECT_FALSE(bare->GetIsEnabled()) << "no collider";
    bare->SetIsEnabled(true);
    bare->OnPress(true);
    EXPECT_EQ(nullptr, bare->target);
}
} // namespace ButtonSpriteTest
