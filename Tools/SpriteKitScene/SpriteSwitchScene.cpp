// The sprite-switch kit scene: a kit camera over two plain sprites of one collection, and the
// game's Game.SpriteSwitcher, which switches the right one by name after frame 2. Frames 1 and
// 2 show "a" twice; frame 3 shows "a" on the left and "b" on the right (README.md: which
// updates a frame shows).
//
// The atlas page is 16 x 8 texels, each its own colour; "a" is its left half, "b" its right
// half. At 2 texels a unit and 8 pixels a unit each texel covers 4 x 4 pixels, and every sprite
// edge falls on a pixel edge, so point sampling gives each probe its texel exactly.

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Game/SpriteSwitcher.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSprite.h"
#include "Tools/SpriteKitScene/KitProbes.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

namespace
{
constexpr int kWidth = 160, kHeight = 120;
constexpr float kPixelsPerUnit = 8.0f;
constexpr KitTexel kBackground = {30, 40, 60, 255};
constexpr int kPageWidth = 16, kPageHeight = 8;
constexpr float kTexelsPerUnit = 2.0f;
const KitSpriteRegion kRegions[] = {{"a", 0, 0, 8, 8}, {"b", 8, 0, 8, 8}};
constexpr float kLeftX = -4.0f, kRightX = 4.0f, kSpriteY = 0.0f;
// Captured frame k shows the scene after k + 1 updates: the switch in update 4 first shows in
// frame 3, and frame 2 still shows "a" on both.
constexpr int kFrames = 3;
constexpr int kSwitchFrame = 3;
constexpr int kSwitchAfterUpdates = kSwitchFrame;
const KitView kView = {kWidth, kHeight, 0.0f, 0.0f, kPixelsPerUnit};

KitTexel PageTexel(int x, int y)
{
    return {uint8_t(30 + 14 * x), uint8_t(30 + 25 * y), uint8_t(x < 8 ? 90 : 210), 255};
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    builder.AddKitCamera("Camera", kView.x, kView.y, kPixelsPerUnit, kBackground, kWidth, kHeight);
    Texture2D* page = builder.AddAtlasPage("sprite page", kPageWidth, kPageHeight, &PageTexel, error);
    Material* material = page != nullptr ? builder.AddMaterial("sprite page", *page, KitShader::UnlitTexture, error) : nullptr;
    if (material == nullptr)
        return false;
    Pennaro::pnroSpriteCollectionData* collection =
        builder.AddCollection("sprites", *material, *page, kTexelsPerUnit, {std::begin(kRegions), std::end(kRegions)});
    Pennaro::pnroSprite* left = builder.AddSprite("left", collection, 0, Vector3f(kLeftX, kSpriteY, 0));
    Pennaro::pnroSprite* right = builder.AddSprite("right", collection, 0, Vector3f(kRightX, kSpriteY, 0));
    auto* switcher = builder.AddScript<Game::SpriteSwitcher>(builder.AddGameObject("Switcher", Vector3f(0, 0, 0)));
    if (collection == nullptr || left == nullptr || right == nullptr || switcher == nullptr)
    {
        error = "a kit component could not be added";
        return false;
    }
    Tarnix::Collector::StoreReference(&switcher->target, right);
    Tarnix::Collector::StoreReference(&switcher->spriteName, Tarnix::String::New(kRegions[1].name));
    switcher->switchAfterUpdates = kSwitchAfterUpdates;
    return true;
}

std::vector<KitProbe> Probes()
{
    std::vector<KitProbe> probes;
    for (int frame = kSwitchFrame - 1; frame <= kFrames; ++frame)
    {
        const std::string when = "frame " + std::to_string(frame) + ": ";
        AddRegionProbes(probes, frame, when + "left sprite", kView, kLeftX, kSpriteY, kRegions[0], kTexelsPerUnit, &PageTexel, kBackground);
        const KitSpriteRegion& shown = frame >= kSwitchFrame ? kRegions[1] : kRegions[0];
        AddRegionProbes(probes, frame, when + "right sprite", kView, kRightX, kSpriteY, shown, kTexelsPerUnit, &PageTexel, kBackground);
    }
    return probes;
}
} // namespace

extern const KitScene kSpriteSwitchScene = {
    "sprite-switch",
    "a kit camera over two plain sprites of one collection; Game.SpriteSwitcher switches the right one to \"b\" by name after frame 2",
    kFrames, kWidth, kHeight, &Write, &Probes,
    {"SpriteSwitcher: update 4: switched to \"b\""}, nullptr,
};
