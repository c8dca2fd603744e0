// The sprite and texture widgets: the atlas's first sprite, name changes, minimum and
// pixel-perfect sizes, drawn rectangles with padding, odd sizes and fixed aspects, the texture
// widget's rectangle and border, its swap inside a draw call of its own, and stored records of any
// numbers drawn without a fault.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/assets/UIAtlasAsset.h"
#include "Scripts/Kits/Oxbel/assets/UISpriteData.h"
#include "Scripts/Kits/Oxbel/widgets/UIDrawCall.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UISprite.h"
#include "Scripts/Kits/Oxbel/widgets/UITexture.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"

#include <climits>
#include <string>
#include <vector>

namespace UISpriteTest
{
using namespace Oxbel;
using OxbelTest::Raised;
using OxbelTest::Text;
using OxbelTest::Utf8;
using Tarnix::Collector;

struct Record
{
    const char* name;
    int32_t x, y, width, height;
    int32_t borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
    int32_t paddingLeft = 0, paddingBottom = 0, paddingRight = 0, paddingTop = 0;
};

class UISpriteTests : public OxbelTest::WidgetFixture
{
protected:
    void TearDown() override
    {
        for (TE::Object* atlas : m_Atlases)
            if (IsLive(atlas))
                TE::Object::DestroyImmediate(atlas);
        // (The base's tear-down walks the panels' list, made with the first panel.)
        UIPanel::StaticClass()->EnsureInitialized();
        WidgetFixture::TearDown();
    }

    // An atlas over a page of the size, drawn by shader 1.
    UIAtlasAsset* NewAtlas(int32_t pageWidth, int32_t pageHeight, std::initializer_list<Record> records)
    {
        auto* atlas = TE::ScriptableObject::CreateInstance<UIAtlasAsset>();
        m_Atlases.push_back(atlas);
        TE::Material* material = NewMaterial("atlas", 1);
        material->SetMainTexture(TE::Texture2D::New(pageWidth, pageHeight));
        atlas->SetSpriteMaterial(material);
        for (const Record& r : records)
        {
            UISpriteData* sprite = UISpriteData::New();
            Collector::StoreReference(&sprite->name, Text(r.name));
            sprite->SetRect(r.x, r.y, r.width, r.height);
            sprite->SetBorder(r.borderLeft, r.borderBottom, r.borderRight, r.borderTop);
            sprite->SetPadding(r.paddingLeft, r.paddingBottom, r.paddingRight, r.paddingTop);
            atlas->sprites->Add(sprite);
        }
        return atlas;
    }
    template<class T>
    T* NewWidget(const char* name, UIPanel* panel, int32_t width, int32_t height)
    {
        TE::GameObject* object = NewWrapped(name);
        if (panel != nullptr)
            object->GetTransform()->SetParent(panel->GetGameObject()->GetTransform(), false);
        auto* widget = object->AddComponent<T>();
        widget->width = width;
        widget->height = height;
        return widget;
    }
    UISprite* NewSprite(UIAtlasAsset* atlas, const char* name, int32_t type = 0, int32_t width = 100, int32_t height = 100)
    {
        auto* sprite = NewWidget<UISprite>("sprite", nullptr, width, height);
        sprite->type = type;
        if (name != nullptr)
            sprite->SetSpriteName(Text(name));
        sprite->SetAtlas(atlas);
        return sprite;
    }

    std::vector<TE::Object*> m_Atlases;
};

void ExpectRect(TE::Vector4 actual, TE::Vector4 expected, const std::string& what)
{
    EXPECT_EQ(actual.x, expected.x) << what;
    EXPECT_EQ(actual.y, expected.y) << what;
    EXPECT_EQ(actual.z, expected.z) << what;
    EXPECT_EQ(actual.w, expected.w) << what;
}

TEST_F(UISpriteTests, AnAtlasGivenWithoutANameTakesItsFirstSprite)
{
    UIAtlasAsset* atlas = NewAtlas(64, 64, {{"first", 0, 0, 8, 8}, {"second", 8, 0, 8, 8}});
    UISprite* sprite = NewSprite(atlas, nullptr);
    EXPECT_EQ(Utf8(sprite->GetSpriteName()), "first");
    EXPECT_TRUE(sprite->GetIsValid());
    EXPECT_EQ(sprite->GetMaterial(), atlas->material);
    // A name the atlas lacks: nothing found, asked again each time, nothing raised.
    sprite->SetSpriteName(Text("third"));
    EXPECT_FALSE(sprite->GetIsValid());
    ExpectRect(sprite->GetBorder(), {0, 0, 0, 0}, "no border without a record");
    // The same name again changes nothing; an empty one empties it once.
    sprite->SetSpriteName(Text("second"));
    EXPECT_TRUE(sprite->GetIsValid());
    sprite->changed = false;
    sprite->SetSpriteName(Text("second"));
    EXPECT_FALSE(sprite->changed);
    EXPECT_TRUE(sprite->spriteSet);
    sprite->SetSpriteName(Text(""));
    EXPECT_TRUE(sprite->changed);
    sprite->changed = false;
    sprite->SetSpriteName(nullptr);
    EXPECT_FALSE(sprite->changed);
    // Without an atlas: pixel size 1, no premultiplied alpha, no texture; the base's refusal.
    sprite->SetAtlas(nullptr);
    EXPECT_EQ(sprite->GetPixelSize(), 1.0f);
    EXPECT_FALSE(sprite->GetPremultipliedAlpha());
    EXPECT_EQ(sprite->GetMainTexture(), nullptr);
    EXPECT_NE(Raised([&] { sprite->SetMainTexture(nullptr); }).find("does not support setting the main texture"), std::string::npos);
}

TEST_F(UISpriteTests, SlicedSpritesAreAtLeastTheirBordersWideAndPixelPerfectSpritesTheirRecord)
{
    UIAtlasAsset* atlas = NewAtlas(64, 64, {{"four", 0, 0, 20, 20, 4, 4, 4, 4}, {"odd", 0, 0, 20, 20, 3, 0, 4, 0}, {"5 x 6", 0, 0, 20, 20, 5, 0, 6, 0},
                                             {"small", 0, 0, 5, 3}});
    constexpr int32_t kSliced = int32_t(SpriteType::Sliced);
    atlas->SetPixelSize(2);
    EXPECT_EQ(NewSprite(atlas, "four", kSliced)->GetMinWidth(), 16);
    atlas->SetPixelSize(1);
    EXPECT_EQ(NewSprite(atlas, "odd", kSliced)->GetMinWidth(), 8) << "7 rounds up to even";
    EXPECT_EQ(NewSprite(atlas, "5 x 6", kSliced)->GetMinWidth(), 12);
    EXPECT_EQ(NewSprite(atlas, "four", int32_t(SpriteType::Simple))->GetMinWidth(), 2) << "the widget's own minimum";
    UISprite* small = NewSprite(atlas, "small");
    small->MakePixelPerfect();
    EXPECT_EQ(small->width, 6);
    EXPECT_EQ(small->height, 4);
    // fillAmount is held to 0..1; an equal value leaves the changed flag alone.
    small->SetFillAmount(1.7f);
    EXPECT_EQ(small->fillAmount, 1.0f);
    small->changed = false;
    small->SetFillAmount(1.0f);
    EXPECT_FALSE(small->changed);
}

TEST_F(UISpriteTests, TheDrawnRectangleTakesPaddingOddSizesAndTheFixedAspect)
{
    UIAtlasAsset* atlas = NewAtlas(64, 64, {{"odd", 0, 0, 5, 4}, {"padded", 0, 0, 6, 6, 0, 0, 0, 0, 1, 2, 1, 2}, {"square", 0, 0, 50, 50}});
    // Filled, 5 wide in a 10 x 10 widget: one more unit of right padding, two units drawn.
    UISprite* odd = NewSprite(atlas, "odd", int32_t(SpriteType::Filled), 10, 10);
    ExpectRect(odd->GetDrawingDimensions(), {-5, -5, 3, 5}, "odd width");
    // Padded 1 left and right, 2 below and above, of 8 x 10 in a 16 x 20 widget (scale 2).
    UISprite* padded = NewSprite(atlas, "padded", int32_t(SpriteType::Simple), 16, 20);
    ExpectRect(padded->GetDrawingDimensions(), {-8 + 2, -10 + 4, 8 - 2, 10 - 4}, "padded");
    padded->SetFlip(int32_t(SpriteFlip::Horizontally));
    ExpectRect(padded->GetDrawingDimensions(), {-8 + 2, -10 + 4, 8 - 2, 10 - 4}, "padded alike on both sides");
    // A fixed aspect keeps the 50 x 50 sprite square in 200 x 100.
    UISprite* square = NewSprite(atlas, "square", int32_t(SpriteType::Simple), 200, 100);
    square->SetFixedAspect(true);
    square->OnUpdate();
    ExpectRect(square->drawRegion, {0.25f, 0, 0.75f, 1}, "fixed aspect");
    ExpectRect(square->GetDrawingDimensions(), {-50, -50, 50, 50}, "the square drawn");
}

TEST_F(UISpriteTests, TheTextureWidgetsRectangleBorderAndAspect)
{
    // 101 x 51 simple: one unit narrower at the right, lower at the top (left and bottom when
    // flipped).
    UITexture* odd = NewWidget<UITexture>("odd", nullptr, 101, 51);
    odd->SetMainTexture(TE::Texture2D::New(101, 51));
    ExpectRect(odd->GetDrawingDimensions(), {-50.5f, -25.5f, 49.5f, 24.5f}, "odd");
    odd->SetFlip(int32_t(SpriteFlip::Both));
    ExpectRect(odd->GetDrawingDimensions(), {-49.5f, -24.5f, 50.5f, 25.5f}, "odd, flipped");
    // The right half of a 256 x 256 texture with a border of 8 each side.
    UITexture* half = NewWidget<UITexture>("half", nullptr, 100, 100);
    half->SetMainTexture(TE::Texture2D::New(256, 256));
    half->SetUVRect({0.5f, 0, 0.5f, 1});
    half->SetBorder({8, 0, 8, 0});
    half->type = int32_t(SpriteType::Sliced);
    auto* verts = Tarnix::List<TE::Vector3>::New();
    auto* uvs = Tarnix::List<TE::Vector2>::New();
    auto* cols = Tarnix::List<TE::Color>::New();
    half->OnFill(verts, uvs, cols);
    EXPECT_EQ(half->outerUV.x, 0.5f);
    EXPECT_EQ(half->outerUV.GetXMax(), 1.0f);
    EXPECT_EQ(half->innerUV.x, 0.53125f);
    EXPECT_EQ(half->innerUV.GetXMax(), 0.96875f);
    EXPECT_EQ(verts->Count(), 36);
    // A 200 x 100 texture kept in its aspect in 100 x 100.
    UITexture* wide = NewWidget<UITexture>("wide", nullptr, 100, 100);
    wide->SetMainTexture(TE::Texture2D::New(200, 100));
    wide->SetFixedAspect(true);
    wide->OnUpdate();
    ExpectRect(wide->drawRegion, {0, 0.25f, 1, 0.75f}, "fixed aspect");
    // Pixel perfect: the texture's size rounded up to even.
    odd->MakePixelPerfect();
    EXPECT_EQ(odd->width, 102);
    EXPECT_EQ(odd->height, 52);
}

TEST_F(UISpriteTests, ATextureSwapAloneInItsDrawCallLeavesThePanelsBatches)
{
    UIPanel* panel = NewPanel("panel");
    // (The tests' shader stands in for the kit's default, which their mapper lacks.)
    auto* shader = static_cast<TE::Shader*>(Scripting::ScriptingWrapperFor(shaders[1]));
    UITexture* alone = NewWidget<UITexture>("alone", panel, 20, 20);
    alone->SetShader(shader);
    alone->SetMainTexture(TE::Texture2D::New(4, 4));
    alone->StartMessage();
    Frame();
    UIDrawCall* drawCall = alone->drawCall;
    ASSERT_TRUE(IsLive(drawCall));
    ASSERT_EQ(drawCall->widgetCount, 1);
    TE::Texture2D* next = TE::Texture2D::New(8, 8);
    alone->SetMainTexture(next);
    EXPECT_EQ(alone->panel, panel) << "still in its panel";
    EXPECT_EQ(drawCall->GetMainTexture(), next);
    EXPECT_FALSE(panel->rebuildAll);
    Frame();
    EXPECT_EQ(alone->drawCall, drawCall) << "the same draw call";
    // Two in one draw call: a swap takes the widget out for the panel to batch again.
    UITexture* second = NewWidget<UITexture>("second", panel, 20, 20);
    second->SetShader(shader);
    second->SetMainTexture(next);
    second->depth = 1;
    second->StartMessage();
    Frame();
    ASSERT_EQ(alone->drawCall, second->drawCall);
    second->SetMainTexture(TE::Texture2D::New(2, 2));
    EXPECT_EQ(second->panel, nullptr);
}

TEST_F(UISpriteTests, StoredRecordsOfAnyNumbersDrawWithoutAFault)
{
    UIPanel* panel = NewPanel("panel");
    UIAtlasAsset* atlas = NewAtlas(16, 16,
                                   {{"negative", -5, -5, -10, -3}, {"huge", INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX,
                                                                   INT_MAX, INT_MAX, INT_MAX},
                                    {"wide borders", 0, 0, 10, 10, 1000, 1000, 1000, 1000}, {"min", INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN,
                                                                                            INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN}});
    int32_t depth = 0;
    for (const char* name : {"negative", "huge", "wide borders", "min"})
        for (int32_t type = 0; type < 5; ++type)
        {
            auto* sprite = NewWidget<UISprite>(name, panel, 40, 40);
            sprite->type = type;
            sprite->depth = depth++;
            sprite->SetSpriteName(Text(name));
            sprite->SetAtlas(atlas);
            EXPECT_EQ("", Raised([&] {
                sprite->StartMessage();
                (void)sprite->GetMinWidth();
                (void)sprite->GetMinHeight();
                sprite->MakePixelPerfect();
            })) << name << ", type " << type;
        }
    Frame();
    Frame();
    EXPECT_TRUE(Errors().empty() || Errors()[0].find("Too many vertices") != std::string::npos);
}
} // namespace UISpriteTest
