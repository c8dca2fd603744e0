// The widget-sprites kit scene: the widget kit's sprites and textures at a texel a pixel (240 x
// 160, an orthographic camera of size 1 under a root that makes a widget unit a pixel). One
// point-sampled atlas page (an asset of sprite records over the kit's shader) gives a sliced
// frame (100 x 60, borders of 4: red corners, green edges, blue centre), a tiled strip two and a
// half tiles long (orange and purple halves), radial fills of a quarter and a half, and a
// horizontally flipped sprite (cyan then magenta); a texture widget shows the right half of a
// second page. A soft-edged panel (120 x 80, softness 8) clips a yellow sprite larger than it.
// Probes computed from the same numbers: both sides of each slice line, the tile seams and the
// cut tile's end, the fills' edges, the flip, the texture's halves, and inside, outside and on
// the clip's ramp.

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Kits/Oxbel/assets/UIAtlasAsset.h"
#include "Scripts/Kits/Oxbel/assets/UISpriteData.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIRoot.h"
#include "Scripts/Kits/Oxbel/widgets/UISprite.h"
#include "Scripts/Kits/Oxbel/widgets/UITexture.h"
#include "Tools/SpriteKitScene/KitProbes.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"
#include "Tools/SpriteKitScene/KitWidgetSprite.h"

#include <cmath>
#include <cstring>

namespace
{
using Tarnix::Collector;
namespace TE = TrelmEngine;

constexpr int kWidth = 240, kHeight = 160;
constexpr KitTexel kBackground = {30, 40, 60, 255};
// Widget units are pixels: the probes count from the middle of the screen.
const KitView kView = {kWidth, kHeight, 0.0f, 0.0f, 1.0f};
constexpr int kFrames = 3;

constexpr KitTexel kRed = {220, 40, 40, 255}, kGreen = {40, 200, 60, 255}, kBlue = {50, 90, 230, 255};
constexpr KitTexel kOrange = {250, 150, 20, 255}, kPurple = {150, 50, 200, 255}, kYellow = {250, 230, 40, 255};
constexpr KitTexel kCyan = {0, 220, 220, 255}, kMagenta = {230, 0, 200, 255};
constexpr KitTexel kQuarters[2][2] = {{{200, 200, 200, 255}, {0, 160, 80, 255}}, {{90, 60, 30, 255}, {240, 240, 120, 255}}};

// The atlas page (64 x 16) and its regions, x and y from its lower left.
constexpr int kPageWidth = 64, kPageHeight = 16, kBorder = 4;
constexpr KitSpriteRegion kFrame = {"frame", 0, 0, 12, 12};
constexpr KitSpriteRegion kTile = {"tile", 16, 0, 16, 8};
constexpr KitSpriteRegion kSolid = {"solid", 32, 0, 8, 8};
constexpr KitSpriteRegion kArrow = {"arrow", 40, 0, 16, 16};
const KitSpriteRegion kRegions[] = {kFrame, kTile, kSolid, kArrow};
constexpr int kSecondPage = 16;

bool In(const KitSpriteRegion& r, int x, int y)
{
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

KitTexel PageTexel(int x, int y)
{
    if (In(kFrame, x, y))
    {
        const bool edgeX = x < kBorder || x >= kFrame.width - kBorder, edgeY = y < kBorder || y >= kFrame.height - kBorder;
        return edgeX && edgeY ? kRed : edgeX || edgeY ? kGreen : kBlue;
    }
    if (In(kTile, x, y))
        return x - kTile.x < kTile.width / 2 ? kOrange : kPurple;
    if (In(kSolid, x, y))
        return kYellow;
    if (In(kArrow, x, y))
        return x - kArrow.x < kArrow.width / 2 ? kCyan : kMagenta;
    return {0, 0, 0, 0};
}

KitTexel SecondTexel(int x, int y)
{
    return kQuarters[y < kSecondPage / 2 ? 0 : 1][x < kSecondPage / 2 ? 0 : 1];
}

// The widgets: place (in the panel), size, type and what each shows.
struct Placed
{
    const char* name;
    const char* sprite;
    float x, y;
    int width, height, type, depth;
};
constexpr int kSimple = 0, kSliced = 1, kTiled = 2, kFilled = 3;
constexpr Placed kSlicedFrame = {"Sliced", "frame", -65, 45, 100, 60, kSliced, 0};
constexpr Placed kStrip = {"Tiled", "tile", -65, 0, 40, 8, kTiled, 1};
constexpr Placed kQuarter = {"Quarter", "solid", -100, -50, 24, 24, kFilled, 2};
constexpr Placed kHalf = {"Half", "solid", -70, -50, 24, 24, kFilled, 3};
constexpr Placed kFlipped = {"Flipped", "arrow", -40, -50, 16, 16, kSimple, 4};
// The texture widget (after the sprites: a draw call of its own) and its part of the page.
constexpr float kTextureX = -15, kTextureY = -50;
constexpr int kTextureWidth = 8, kTextureHeight = 16;
// The clipping panel and the sprite it clips.
constexpr float kClipX = 60, kClipY = 0, kClipWidth = 120, kClipHeight = 80, kSoftness = 8;
constexpr int kClippedWidth = 140, kClippedHeight = 100;

TE::Color White()
{
    return {1, 1, 1, 1};
}

Oxbel::UISpriteData* Record(const KitSpriteRegion& region)
{
    Oxbel::UISpriteData* sprite = Oxbel::UISpriteData::New();
    Collector::StoreReference(&sprite->name, Tarnix::String::New(region.name));
    // Records count rows from the page's top.
    sprite->SetRect(region.x, kPageHeight - region.y - region.height, region.width, region.height);
    if (std::strcmp(region.name, kFrame.name) == 0)
        sprite->SetBorder(kBorder, kBorder, kBorder, kBorder);
    return sprite;
}

Oxbel::UISprite* AddSprite(KitSceneBuilder& builder, TE::GameObject* panel, Oxbel::UIAtlasAsset* atlas, const Placed& p, int width, int height)
{
    return AddKitWidgetSprite(builder, panel, atlas, p.name, p.sprite, p.x, p.y, width, height, p.type, p.depth, White());
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    AddKitWidgetCamera(builder, kBackground);
    Texture2D* page = builder.AddAtlasPage("sprite page", kPageWidth, kPageHeight, &PageTexel, error);
    Texture2D* second = page != nullptr ? builder.AddAtlasPage("second page", kSecondPage, kSecondPage, &SecondTexel, error) : nullptr;
    Material* material = second != nullptr ? builder.AddMaterial("sprite atlas", *page, KitShader::Widgets, error) : nullptr;
    if (material == nullptr)
        return false;
    auto* atlas = builder.AddScriptAsset<Oxbel::UIAtlasAsset>();
    Collector::StoreReference(&atlas->material, static_cast<TE::Material*>(Scripting::ScriptingWrapperFor(material)));
    for (const KitSpriteRegion& region : kRegions)
        atlas->sprites->Add(Record(region));

    // The root makes the camera's two units of height the screen's 160 pixels.
    TE::GameObject* rootObject = builder.AddGameObject("Root", Vector3f(0, 0, 0));
    auto* root = builder.AddScript<Oxbel::UIRoot>(rootObject);
    TE::GameObject* plainObject = builder.AddGameObject("Panel", Vector3f(0, 0, 0), {}, rootObject);
    TE::GameObject* clipObject = builder.AddGameObject("Clip", Vector3f(kClipX, kClipY, 0), {}, rootObject);
    auto* plain = builder.AddScript<Oxbel::UIPanel>(plainObject);
    auto* clip = builder.AddScript<Oxbel::UIPanel>(clipObject);
    if (root == nullptr || plain == nullptr || clip == nullptr)
    {
        error = "the root or a panel could not be added";
        return false;
    }
    root->minHeight = kHeight;
    clip->depth = 1;
    clip->clipping = int32_t(Oxbel::UIPanel::ClipMode::SoftEdges);
    clip->baseClipRegion = {0, 0, kClipWidth, kClipHeight};
    clip->clipSoftness = {kSoftness, kSoftness};

    Oxbel::UISprite* quarter = AddSprite(builder, plainObject, atlas, kQuarter, kQuarter.width, kQuarter.height);
    Oxbel::UISprite* half = AddSprite(builder, plainObject, atlas, kHalf, kHalf.width, kHalf.height);
    Oxbel::UISprite* flipped = AddSprite(builder, plainObject, atlas, kFlipped, kFlipped.width, kFlipped.height);
    const Placed clipped = {"Clipped", "solid", 0, 0, kClippedWidth, kClippedHeight, kSimple, 0};
    if (AddSprite(builder, plainObject, atlas, kSlicedFrame, kSlicedFrame.width, kSlicedFrame.height) == nullptr ||
        AddSprite(builder, plainObject, atlas, kStrip, kStrip.width, kStrip.height) == nullptr || quarter == nullptr || half == nullptr ||
        flipped == nullptr || AddSprite(builder, clipObject, atlas, clipped, kClippedWidth, kClippedHeight) == nullptr)
    {
        error = "a sprite could not be added";
        return false;
    }
    quarter->fillDirection = half->fillDirection = int32_t(Oxbel::FillDirection::Radial360);
    quarter->fillAmount = 0.25f;
    half->fillAmount = 0.5f;
    flipped->flip = int32_t(Oxbel::SpriteFlip::Horizontally);

    TE::GameObject* textureObject = builder.AddGameObject("Texture", Vector3f(kTextureX, kTextureY, 0), {}, plainObject);
    auto* texture = builder.AddScript<Oxbel::UITexture>(textureObject);
    if (texture == nullptr)
    {
        error = "the texture widget could not be added";
        return false;
    }
    Collector::StoreReference(&texture->texture, static_cast<TE::Texture*>(Scripting::ScriptingWrapperFor(second)));
    texture->uvRect = {0.5f, 0, 0.5f, 1};
    texture->width = kTextureWidth;
    texture->height = kTextureHeight;
    texture->depth = 5;
    texture->color = White();
    return true;
}

KitProbe At(float x, float y, KitTexel t, const std::string& what, int tolerance = 0)
{
    return {kFrames, KitPixelX(kView, x), KitPixelY(kView, y), t.r, t.g, t.b, t.a, tolerance, what};
}

KitTexel Blend(KitTexel over, float alpha)
{
    auto channel = [alpha](uint8_t top, uint8_t bottom) { return uint8_t(std::lround(top * alpha + bottom * (1.0f - alpha))); };
    return {channel(over.r, kBackground.r), channel(over.g, kBackground.g), channel(over.b, kBackground.b),
            uint8_t(std::lround(255.0f * (alpha * alpha + 1.0f - alpha)))};
}

// A placed widget's edges.
float Left(const Placed& p)
{
    return p.x - float(p.width) / 2;
}
float Bottom(const Placed& p)
{
    return p.y - float(p.height) / 2;
}

std::vector<KitProbe> Probes()
{
    std::vector<KitProbe> probes;
    // The sliced frame: each slice line (4 in from each edge) with a pixel on either side.
    const float l = Left(kSlicedFrame), b = Bottom(kSlicedFrame), r = l + float(kSlicedFrame.width), t = b + float(kSlicedFrame.height);
    const float midY = kSlicedFrame.y, midX = kSlicedFrame.x;
    probes.push_back(At(l + kBorder - 1, b + 1, kRed, "the frame's lower left corner, by the left slice line"));
    probes.push_back(At(l + kBorder, b + 1, kGreen, "the frame's bottom edge, past the left slice line"));
    probes.push_back(At(r - kBorder - 1, b + 1, kGreen, "the frame's bottom edge, before the right slice line"));
    probes.push_back(At(r - kBorder, b + 1, kRed, "the frame's lower right corner, past the right slice line"));
    probes.push_back(At(l + 1, b + kBorder - 1, kRed, "the frame's lower left corner, below the bottom slice line"));
    probes.push_back(At(l + 1, b + kBorder, kGreen, "the frame's left edge, above the bottom slice line"));
    probes.push_back(At(l + 1, t - kBorder - 1, kGreen, "the frame's left edge, below the top slice line"));
    probes.push_back(At(l + 1, t - kBorder, kRed, "the frame's upper left corner, above the top slice line"));
    probes.push_back(At(l + kBorder - 1, midY, kGreen, "the frame's left edge, by the centre"));
    probes.push_back(At(l + kBorder, midY, kBlue, "the frame's centre, past the left slice line"));
    probes.push_back(At(r - kBorder - 1, midY, kBlue, "the frame's centre, before the right slice line"));
    probes.push_back(At(r - kBorder, midY, kGreen, "the frame's right edge"));
    probes.push_back(At(midX, t - kBorder - 1, kBlue, "the frame's centre, below the top slice line"));
    probes.push_back(At(midX, t - kBorder, kGreen, "the frame's top edge"));
    probes.push_back(At(l - 1, midY, kBackground, "left of the frame (background)"));
    probes.push_back(At(midX, t, kBackground, "above the frame (background)"));
    // The strip: tiles of 16 from its left edge, each orange then purple; the third cut to 8.
    const float sl = Left(kStrip), sy = kStrip.y;
    for (int tile = 0; tile < 3; ++tile)
    {
        const float x0 = sl + float(16 * tile);
        const std::string which = "tile " + std::to_string(tile + 1);
        probes.push_back(At(x0, sy, kOrange, which + "'s first pixel (after the seam)"));
        probes.push_back(At(x0 + 7, sy, kOrange, which + "'s last orange pixel"));
        if (tile < 2)
        {
            probes.push_back(At(x0 + 8, sy, kPurple, which + "'s first purple pixel"));
            probes.push_back(At(x0 + 15, sy, kPurple, which + "'s last pixel (before the seam)"));
        }
    }
    probes.push_back(At(sl + 40, sy, kBackground, "past the cut tile (background)"));
    probes.push_back(At(sl, sy + 4, kBackground, "above the strip (background)"));
    // Radial fills about the centre: a quarter is the top-left quarter, a half the left half.
    for (const Placed* p : {&kQuarter, &kHalf})
    {
        const std::string which = p == &kQuarter ? "the quarter fill's " : "the half fill's ";
        const float cx = p->x, cy = p->y, h = float(p->width) / 2;
        probes.push_back(At(cx - 1, cy, kYellow, which + "top-left quarter, by the centre"));
        probes.push_back(At(cx - h, cy + h - 1, kYellow, which + "top-left corner"));
        probes.push_back(At(cx, cy, kBackground, which + "top-right quarter, by the centre"));
        probes.push_back(At(cx + h - 1, cy - h, kBackground, which + "bottom-right corner"));
        probes.push_back(At(cx - h, cy - h, p == &kHalf ? kYellow : kBackground, which + "bottom-left corner"));
        probes.push_back(At(cx - 1, cy - 1, p == &kHalf ? kYellow : kBackground, which + "bottom-left quarter, by the centre"));
    }
    // The flipped sprite: magenta first, then cyan.
    probes.push_back(At(Left(kFlipped), kFlipped.y, kMagenta, "the flipped sprite's left (its right half)"));
    probes.push_back(At(kFlipped.x - 1, kFlipped.y, kMagenta, "the flipped sprite by the middle"));
    probes.push_back(At(kFlipped.x, kFlipped.y, kCyan, "the flipped sprite past the middle (its left half)"));
    probes.push_back(At(kFlipped.x + 7, kFlipped.y, kCyan, "the flipped sprite's right"));
    // The texture widget: the second page's right half, bottom then top quarter.
    const float tl = kTextureX - kTextureWidth / 2.0f, tb = kTextureY - kTextureHeight / 2.0f;
    probes.push_back(At(tl, tb, kQuarters[0][1], "the texture's lower right quarter"));
    probes.push_back(At(tl + kTextureWidth - 1, tb + kTextureHeight / 2.0f - 1, kQuarters[0][1], "the texture's lower right quarter, by the middle"));
    probes.push_back(At(tl, tb + kTextureHeight / 2.0f, kQuarters[1][1], "the texture's upper right quarter"));
    probes.push_back(At(tl + kTextureWidth, tb, kBackground, "right of the texture (background)"));
    // The clip: inside, outside, and the ramps (the pixel d in from an edge has its centre
    // d + 0.5 from it; alpha that over the softness), a tolerance of 3 for the ramp's blend.
    const float cl = kClipX - kClipWidth / 2, ct = kClipY + kClipHeight / 2, cb = kClipY - kClipHeight / 2;
    probes.push_back(At(kClipX, kClipY, kYellow, "the clipped sprite well inside the clip"));
    probes.push_back(At(cl - 1, kClipY, kBackground, "left of the clip (background)"));
    probes.push_back(At(kClipX, ct, kBackground, "above the clip (background)"));
    probes.push_back(At(kClipX, cb - 1, kBackground, "below the clip (background)"));
    for (int d : {0, 3, 7})
    {
        const float alpha = (float(d) + 0.5f) / kSoftness;
        const std::string ramp = std::to_string(d) + " pixels inside the clip's ";
        probes.push_back(At(cl + float(d), kClipY, Blend(kYellow, alpha), ramp + "left edge", 3));
        probes.push_back(At(kClipX, ct - 1.0f - float(d), Blend(kYellow, alpha), ramp + "top edge", 3));
    }
    return probes;
}
} // namespace

extern const KitScene kWidgetSpritesScene = {
    "widget-sprites",
    "the widget kit's sprites from an atlas asset: sliced, tiled, radially filled and flipped, a texture widget's part of a page, and a soft-edged clip",
    kFrames, kWidth, kHeight, &Write, &Probes,
    // The batching rule's draw calls: the plain panel's sprites (one material), its texture widget
    // (another texture), the clipped panel's sprite.
    {"draws: frame 3, 3 draw calls"}, nullptr,
};
