// The physics-taps kit scene: a replayed finger taps quads that the 3-D physics queries find.
// An orthographic kit camera of a pixel a unit carries Game.PhysicsTapper, which casts the
// camera's screen ray for each touch that begins (50 hits, the camera's event mask, triggers
// hit), tints the nearest hit quad's sprite yellow and prints what it hit. Five quads of one
// colour each, 24 x 24 units, each with a 3-D box collider over it:
// - Front (red, at depth -1) overlapping Back (green, at depth 0): a tap where both lie finds
//   Front, the nearer;
// - Trigger (blue), a trigger collider, which the tapper's casts still hit;
// - Masked (magenta) on layer 8, outside the camera's event mask: never hit;
// - Disabled (cyan), its collider disabled: never hit.
// The probes check each quad's centre in the frame before each tap's effect and in the frame
// that first shows it (README.md): exactly the hit quads turn yellow.

#include "Modules/Physics/Public/BoxCollider.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Game/PhysicsTapper.h"
#include "Scripts/Kits/Pennaro/camera/pnroCamera.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSprite.h"
#include "Tools/SpriteKitScene/KitProbes.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"
#include "Tools/SpriteKitScene/KitWidgetSprite.h"

#include <string>

namespace
{
namespace TE = TrelmEngine;

constexpr int kWidth = 160, kHeight = 120;
constexpr float kPixelsPerUnit = 1.0f;
constexpr KitTexel kBackground = {30, 30, 40, 255};
const KitView kView = {kWidth, kHeight, 0.0f, 0.0f, kPixelsPerUnit};
constexpr int kQuadSize = 24;
constexpr int kMaskedLayer = 8;
constexpr KitTexel kTint = {255, 255, 0, 255};

struct Quad
{
    const char* name;
    float x, y, z;
    KitTexel colour;
    bool trigger, masked, disabled;
};
constexpr Quad kFront = {"Front", -40, 20, -1, {255, 0, 0, 255}, false, false, false};
constexpr Quad kBack = {"Back", -28, 12, 0, {0, 255, 0, 255}, false, false, false};
constexpr Quad kTrigger = {"Trigger", 30, 20, 0, {0, 0, 255, 255}, true, false, false};
constexpr Quad kMasked = {"Masked", -30, -30, 0, {255, 0, 255, 255}, false, true, false};
constexpr Quad kDisabled = {"Disabled", 30, -30, 0, {0, 255, 255, 255}, false, false, true};
const Quad* const kQuads[] = {&kFront, &kBack, &kTrigger, &kMasked, &kDisabled};

// A tap's place and the quad it finds (null: none).
struct Tap
{
    int tick;
    float x, y;
    const Quad* hit;
};
// The first where Front and Back overlap.
const Tap kTaps[] = {
    {4, -34, 16, &kFront},
    {10, kTrigger.x, kTrigger.y, &kTrigger},
    {16, kMasked.x, kMasked.y, nullptr},
    {22, kDisabled.x, kDisabled.y, nullptr},
};
constexpr int kFrames = 26;

KitTexel WhiteTexel(int, int)
{
    return {255, 255, 255, 255};
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    Pennaro::pnroCamera* camera = builder.AddKitCamera("Camera", kView.x, kView.y, kPixelsPerUnit, kBackground, kWidth, kHeight);
    auto* tapper = camera != nullptr ? builder.AddScript<Game::PhysicsTapper>(camera->GetGameObject()) : nullptr;
    if (tapper == nullptr)
    {
        error = "the tapper could not be added";
        return false;
    }
    tapper->eventMask = ~(1 << kMaskedLayer);
    tapper->tint = KitColour(kTint);
    Texture2D* page = builder.AddAtlasPage("white page", kQuadSize, kQuadSize, &WhiteTexel, error);
    Material* material = page != nullptr ? builder.AddMaterial("quads", *page, KitShader::Sprites, error) : nullptr;
    if (material == nullptr)
        return false;
    Pennaro::pnroSpriteCollectionData* collection = builder.AddCollection("quads", *material, *page, 1.0f, {{"white", 0, 0, kQuadSize, kQuadSize}});
    if (collection == nullptr)
    {
        error = "the quads' collection could not be made";
        return false;
    }
    for (const Quad* q : kQuads)
    {
        Pennaro::pnroSprite* sprite = builder.AddSprite(q->name, collection, 0, Vector3f(q->x, q->y, q->z));
        if (sprite == nullptr)
        {
            error = std::string("the quad ") + q->name + " could not be made";
            return false;
        }
        sprite->set_color(KitColour(q->colour));
        auto& object = *static_cast<::GameObject*>(sprite->GetGameObject()->m_CachedPtr);
        auto* box = static_cast<::BoxCollider*>(GameObjectUtility::AddComponent(object, ::BoxCollider::GetTypeStatic()));
        if (box == nullptr)
        {
            error = std::string("the quad ") + q->name + " got no box collider";
            return false;
        }
        box->SetSize(Vector3f(kQuadSize, kQuadSize, 1));
        box->SetIsTrigger(q->trigger);
        box->SetEnabled(!q->disabled);
        if (q->masked)
            object.SetLayer(kMaskedLayer);
    }
    return true;
}

std::vector<KitTouch> Touches()
{
    std::vector<KitTouch> touches;
    for (const Tap& tap : kTaps)
        AddKitTap(touches, tap.tick, kView, tap.x, tap.y);
    return touches;
}

std::vector<std::string> Lines()
{
    // Each tap lands in the middle of its pixel; the hit point is on the collider's face towards
    // the camera, half a unit before the quad.
    return {
        "tap: Front at (-33.5, 16.5, -1.5)",
        "tap: Trigger at (30.5, 20.5, -0.5)",
    };
}

std::vector<KitProbe> Probes()
{
    std::vector<KitProbe> probes;
    // Whether the quad shows the tint once the taps up to and including tap `last` took effect.
    auto tinted = [](const Quad* q, int last) {
        for (int i = 0; i <= last; ++i)
            if (kTaps[i].hit == q)
                return true;
        return false;
    };
    const int tapCount = int(sizeof(kTaps) / sizeof(kTaps[0]));
    for (int t = 0; t < tapCount; ++t)
        for (const Quad* q : kQuads)
        {
            // Back's centre lies under Front; its lower right corner shows it.
            const float x = q == &kBack ? q->x + kQuadSize / 2 - 2 : q->x;
            const float y = q == &kBack ? q->y - kQuadSize / 2 + 2 : q->y;
            const std::string name = q->name;
            const std::string tap = " at tap " + std::to_string(t + 1);
            for (int before = 1; before >= 0; --before)
            {
                const KitTexel c = tinted(q, before ? t - 1 : t) ? kTint : q->colour;
                probes.push_back({kTaps[t].tick + (before ? 1 : 2), KitPixelX(kView, x), KitPixelY(kView, y), c.r, c.g, c.b, c.a, 1,
                                  name + (before ? " before" : " after") + tap});
            }
        }
    // The overlap shows Front, the nearer, and the space beside the quads the background.
    probes.push_back({kFrames, KitPixelX(kView, -34), KitPixelY(kView, 16), kTint.r, kTint.g, kTint.b, kTint.a, 1, "the overlap shows Front"});
    probes.push_back({kFrames, KitPixelX(kView, 0), KitPixelY(kView, 0), kBackground.r, kBackground.g, kBackground.b, kBackground.a, 1, "the space between"});
    return probes;
}
} // namespace

extern const KitScene kPhysicsTapsScene = {
    "physics-taps",
    "3-D physics queries under a replayed finger: taps on overlapping, trigger, masked and disabled box-collider quads tint the nearest hit",
    kFrames, kWidth, kHeight, &Write, &Probes, Lines(), &Touches, false, true,
};
