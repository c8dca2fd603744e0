// The sprite-visibility kit scene: a kit camera over one plain sprite that the game's
// Game.CircleMover carries round a circle which leaves the view through its right edge and
// comes back, and Game.VisibilityLogger on the sprite, which writes each "OnBecameVisible" and
// "OnBecameInvisible" its renderer hears. The lines are computed here from the circle and the
// view alone: the renderer is culled in while any of its box lies inside the view, so it hears
// "OnBecameVisible" at the first frame that draws it after frames that did not, and
// "OnBecameInvisible" early in the frame after the first one that culled it out, or when it
// leaves the scene while seen.

#include "Scripts/Game/CircleMover.h"
#include "Scripts/Game/VisibilityLogger.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSprite.h"
#include "Tools/SpriteKitScene/KitProbes.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <cmath>
#include <string>

namespace
{
// Tall enough that the circle never leaves through the top or bottom.
constexpr int kWidth = 160, kHeight = 240;
constexpr float kPixelsPerUnit = 8.0f;
constexpr float kHalfViewWidth = kWidth / kPixelsPerUnit / 2.0f;
constexpr KitTexel kBackground = {30, 40, 60, 255};
constexpr KitTexel kSpriteColour = {230, 170, 40, 255};
constexpr int kPageSize = 8;
constexpr float kTexelsPerUnit = 2.0f;
constexpr float kHalfSprite = kPageSize / kTexelsPerUnit / 2.0f;
const KitSpriteRegion kRegions[] = {{"dot", 0, 0, kPageSize, kPageSize}};
// The circle's far side lies half a unit past the view's right edge: the sprite is out from
// update 4 to update 12 and back from update 13, no box edge within 0.4 units of the view's
// edge at any update.
constexpr float kCentreX = 12.5f, kCentreY = 0.0f, kRadius = 10.0f;
constexpr float kStartAngle = 3.14159265f, kStep = 3.14159265f / 8.0f;
constexpr int kFrames = 16;
const KitView kView = {kWidth, kHeight, 0.0f, 0.0f, kPixelsPerUnit};

float XAfter(int updates) { return kCentreX + kRadius * std::cos(kStartAngle + float(updates) * kStep); }
float YAfter(int updates) { return kCentreY + kRadius * std::sin(kStartAngle + float(updates) * kStep); }
bool InViewAfter(int updates) { return XAfter(updates) - kHalfSprite < kHalfViewWidth; }

KitTexel PageTexel(int, int) { return kSpriteColour; }

bool Write(KitSceneBuilder& builder, std::string& error)
{
    builder.AddKitCamera("Camera", kView.x, kView.y, kPixelsPerUnit, kBackground, kWidth, kHeight);
    Texture2D* page = builder.AddAtlasPage("sprite page", kPageSize, kPageSize, &PageTexel, error);
    Material* material = page != nullptr ? builder.AddMaterial("sprite page", *page, KitShader::UnlitTexture, error) : nullptr;
    if (material == nullptr)
        return false;
    Pennaro::pnroSpriteCollectionData* collection =
        builder.AddCollection("sprites", *material, *page, kTexelsPerUnit, {std::begin(kRegions), std::end(kRegions)});
    Pennaro::pnroSprite* sprite = builder.AddSprite("Wanderer", collection, 0, Vector3f(XAfter(0), YAfter(0), 0));
    TrelmEngine::GameObject* holder = sprite != nullptr ? sprite->GetGameObject() : nullptr;
    auto* mover = holder != nullptr ? builder.AddScript<Game::CircleMover>(holder) : nullptr;
    auto* logger = holder != nullptr ? builder.AddScript<Game::VisibilityLogger>(holder) : nullptr;
    if (collection == nullptr || mover == nullptr || logger == nullptr)
    {
        error = "a kit component could not be added";
        return false;
    }
    mover->centerX = kCentreX;
    mover->centerY = kCentreY;
    mover->radius = kRadius;
    mover->angle = kStartAngle;
    mover->step = kStep;
    return true;
}

// Captured frame k shows the sprite after k + 1 updates (README.md).
std::vector<KitProbe> Probes()
{
    std::vector<KitProbe> probes;
    const KitTexel c = kSpriteColour;
    for (int frame = 1; frame <= kFrames; ++frame)
    {
        const int updates = frame + 1;
        if (!InViewAfter(updates))
            continue;
        // A unit inside the sprite's left edge, level with its centre: on the screen whenever
        // the sprite is in view.
        const float x = XAfter(updates) - kHalfSprite + 1.0f, y = YAfter(updates);
        probes.push_back({frame, KitPixelX(kView, x), KitPixelY(kView, y), c.r, c.g, c.b, c.a, 0,
                          "frame " + std::to_string(frame) + ": the sprite after update " + std::to_string(updates)});
    }
    // Where frame 1 drew it, once it has left.
    const KitTexel b = kBackground;
    probes.push_back({4, KitPixelX(kView, XAfter(2)), KitPixelY(kView, YAfter(2)), b.r, b.g, b.b, b.a, 0, "frame 4: the sprite has gone"});
    return probes;
}

std::string Line(int updates, bool visible)
{
    return "VisibilityLogger: after update " + std::to_string(updates) + (visible ? ": became visible" : ": became invisible");
}

// The lines the logger must write, from the circle and the view: the first frame (after update
// 1) draws the sprite; then each change of being in view; last, a renderer that leaves the
// scene while seen (the quit after the last update) hears "OnBecameInvisible".
std::vector<std::string> Lines()
{
    std::vector<std::string> lines = {Line(1, true)};
    const int lastUpdate = kFrames + 1;
    bool inView = InViewAfter(1);
    for (int updates = 2; updates <= lastUpdate; ++updates)
    {
        if (InViewAfter(updates) == inView)
            continue;
        inView = !inView;
        lines.push_back(Line(updates, inView));
    }
    if (inView)
        lines.push_back(Line(lastUpdate, false));
    return lines;
}

KitScene MakeScene()
{
    KitScene scene = {
        "sprite-visibility",
        "a kit camera over a plain sprite that Game.CircleMover carries out of the view's right edge and back; Game.VisibilityLogger writes "
        "the \"OnBecameVisible\" and \"OnBecameInvisible\" its renderer hears: visible, invisible, visible, and invisible as it leaves at the quit",
        kFrames, kWidth, kHeight, &Write, &Probes, Lines(), nullptr,
    };
    scene.orderedOutput = true;
    scene.exactOutputPrefix = "VisibilityLogger:";
    return scene;
}
} // namespace

extern const KitScene kSpriteVisibilityScene = MakeScene();
