// The engine-sprite widget and its frame animation: the drawn rectangle of an odd-sized sprite,
// the fixed aspect's draw region, the widget's texture coordinates from the sprite's rectangle,
// and the animation's steps, its end without a loop, its rewind and a frame rate of 0.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/List.h"
#include "Runtime/Input/TimeManager.h"
#include "Scripts/Engine/Core/Sprite.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UITrelm2DSprite.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"

namespace UITrelm2DSpriteTest
{
using namespace Oxbel;

class UITrelm2DSpriteTests : public OxbelTest::WidgetFixture
{
protected:
    void TearDown() override
    {
        UIPanel::StaticClass()->EnsureInitialized();
        WidgetFixture::TearDown();
    }
    TE::Sprite* NewSprite(int32_t w, int32_t h)
    {
        TE::Texture2D* texture = TE::Texture2D::New(128, 64);
        TE::Sprite* sprite = TE::Sprite::Create(texture, TE::Rect{0, 0, float(w), float(h)}, TE::Vector2{0.5f, 0.5f});
        EXPECT_TRUE(IsLive(sprite));
        return sprite;
    }
    UITrelm2DSprite* NewWidget(int32_t w, int32_t h, TE::Sprite* sprite)
    {
        auto* widget = NewComponent<UITrelm2DSprite>("engine sprite");
        widget->width = w;
        widget->height = h;
        widget->pivot = int32_t(UIWidget::Pivot::Center);
        widget->sprite = sprite;
        return widget;
    }
    void Advance(double seconds)
    {
        *platform.clock += seconds;
        time->Update();
    }
};

TEST_F(UITrelm2DSpriteTests, TheDrawnRectangleKeepsOutTheOddPixel)
{
    // 33 x 20 in 100 x 50: the odd column is padding on the right, a sprite pixel 100/33 units.
    UITrelm2DSprite* widget = NewWidget(100, 50, NewSprite(33, 20));
    const TE::Vector4 d = widget->GetDrawingDimensions();
    EXPECT_EQ(d.x, -50.0f);
    EXPECT_FLOAT_EQ(d.z, 50.0f - 100.0f / 33.0f);
    EXPECT_EQ(d.y, -25.0f);
    EXPECT_EQ(d.w, 25.0f);
    // Texture coordinates from the sprite's rectangle in its 128 x 64 texture.
    auto* verts = Tarnix::List<TE::Vector3>::New();
    auto* uvs = Tarnix::List<TE::Vector2>::New();
    auto* cols = Tarnix::List<TE::Color>::New();
    widget->OnFill(verts, uvs, cols);
    ASSERT_EQ(uvs->Count(), 4);
    EXPECT_EQ((*uvs)[2].x, 33.0f / 128.0f);
    EXPECT_EQ((*uvs)[2].y, 20.0f / 64.0f);
    // Pixel perfect: the sprite's size, raised to even.
    widget->MakePixelPerfect();
    EXPECT_EQ(widget->width, 34);
    EXPECT_EQ(widget->height, 20);
    // No sprite, material or texture: nothing drawn.
    verts->Clear();
    NewWidget(10, 10, nullptr)->OnFill(verts, uvs, cols);
    EXPECT_EQ(verts->Count(), 0);
}

TEST_F(UITrelm2DSpriteTests, AFixedAspectNarrowsTheDrawRegion)
{
    UITrelm2DSprite* widget = NewWidget(100, 100, NewSprite(64, 32));
    widget->SetFixedAspect(true);
    widget->OnUpdate();
    const TE::Vector4 r = widget->drawRegion;
    EXPECT_EQ(r.x, 0.0f);
    EXPECT_EQ(r.y, 0.25f);
    EXPECT_EQ(r.z, 1.0f);
    EXPECT_EQ(r.w, 0.75f);
}

TEST_F(UITrelm2DSpriteTests, TheAnimationStepsEndsAndRewinds)
{
    auto* frames = Tarnix::ArrayOf<TE::Sprite*>::New(3);
    for (int32_t i = 0; i < 3; ++i)
        frames->Data()[i] = NewSprite(8 + 2 * i, 8);
    UITrelm2DSprite* widget = NewWidget(10, 10, nullptr);
    auto* animation = widget->GetGameObject()->AddComponent<UITrelm2DSpriteAnimation>();
    animation->frames = frames;
    animation->framerate = 10;
    animation->SetEnabled(false);
    animation->Play();
    EXPECT_TRUE(animation->GetIsPlaying());
    EXPECT_EQ(widget->nextSprite, frames->Data()[0]);
    // A frame after a tenth of a second; the widget takes it at its next update.
    Advance(0.125);
    animation->Update();
    EXPECT_EQ(animation->frameIndex, 1);
    widget->OnUpdate();
    EXPECT_EQ(widget->sprite, frames->Data()[1]);
    EXPECT_EQ(widget->nextSprite, nullptr);
    // Backwards without a loop from 0: off at once; Play rewinds to the last frame.
    animation->framerate = -10;
    animation->loop = false;
    animation->frameIndex = 0;
    Advance(0.125);
    animation->Update();
    EXPECT_FALSE(animation->GetIsPlaying());
    EXPECT_EQ(animation->frameIndex, 0);
    animation->Play();
    EXPECT_EQ(animation->frameIndex, 2);
    EXPECT_TRUE(animation->GetIsPlaying());
    // A frame rate of 0 never advances and leaves the next frame's time.
    animation->framerate = 0;
    animation->nextFrameTime = 123.0f;
    Advance(1.0);
    animation->Update();
    animation->UpdateSprite();
    EXPECT_EQ(animation->frameIndex, 2);
    EXPECT_EQ(animation->nextFrameTime, 123.0f);
    // No frames: the animation switches itself off.
    animation->frames = nullptr;
    animation->Update();
    EXPECT_FALSE(animation->GetIsPlaying());
}
} // namespace UITrelm2DSpriteTest
