// The physics-drop kit scene: boxes with rigid bodies fall under the 3-D physics onto a static
// ground, seen edge-on by an orthographic kit camera of 16 pixels a unit.
// - BoxA (red) falls from y = 2.5 through a trigger volume (no sprite) onto the ground; the
//   volume's Game.TriggerTinter tints the indicator quad yellow at "OnTriggerEnter" and magenta
//   at "OnTriggerExit", printing "trigger: <message> BoxA";
// - BoxB (green) falls from y = 1;
// - BoxC (blue) is kinematic: Game.KinematicMover moves it up by 0.05 each fixed step through
//   Rigidbody.MovePosition, 40 steps.
// The probes follow the free fall y = y0 - g dt^2 n (n + 1) / 2 of the kit's integrator for the
// fixed steps n that frame k has run (README.md: the first at time 0, then one each 0.02 s of
// frame time, a frame 1/30 s), the rest on the ground, the kinematic box at its end and the
// indicator's tints after the enter and after the exit.

#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Game/PhysicsDropScripts.h"
#include "Scripts/Kits/Pennaro/camera/pnroCamera.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSprite.h"
#include "Tools/SpriteKitScene/KitProbes.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"
#include "Tools/SpriteKitScene/KitWidgetSprite.h"

#include <cmath>
#include <string>

namespace
{
namespace TE = TrelmEngine;

constexpr int kWidth = 160, kHeight = 120;
constexpr float kPixelsPerUnit = 16.0f;
constexpr KitTexel kBackground = {30, 30, 40, 255};
const KitView kView = {kWidth, kHeight, 0.0f, 0.0f, kPixelsPerUnit};
constexpr int kTexels = 16;
constexpr int kFrames = 60;
constexpr double kGravity = 9.81;
constexpr double kFixedStep = 0.02;
// The player's display link runs at 30 frames a second: a headless frame is 1/30 s.
constexpr double kFrameTime = 1.0 / 30.0;

struct Box
{
    const char* name;
    float x, y;
    KitTexel colour;
    bool kinematic;
};
constexpr Box kBoxA = {"BoxA", -3.0f, 2.5f, {220, 40, 40, 255}, false};
constexpr Box kBoxB = {"BoxB", 0.0f, 1.0f, {40, 200, 60, 255}, false};
constexpr Box kBoxC = {"BoxC", 3.0f, -1.0f, {50, 90, 230, 255}, true};
const Box* const kBoxes[] = {&kBoxA, &kBoxB, &kBoxC};
constexpr float kMoverStep = 0.05f;
constexpr int kMoverSteps = 40;

// The ground's top face is at y = -3.
constexpr float kGroundY = -3.25f, kGroundWidth = 10.0f, kGroundHeight = 0.5f;
constexpr KitTexel kGroundColour = {150, 150, 150, 255};
// The trigger volume spans y in [-1, 0] under BoxA.
constexpr float kTriggerX = -3.0f, kTriggerY = -0.5f, kTriggerWidth = 2.0f, kTriggerHeight = 1.0f;
constexpr float kIndicatorX = 3.5f, kIndicatorY = 3.0f;
constexpr KitTexel kIndicatorColour = {128, 128, 128, 255};
constexpr KitTexel kEnterTint = {255, 255, 0, 255};
constexpr KitTexel kExitTint = {255, 0, 255, 255};

KitTexel WhiteTexel(int, int)
{
    return {255, 255, 255, 255};
}

::GameObject& Native(Pennaro::pnroSprite& sprite)
{
    return *static_cast<::GameObject*>(sprite.GetGameObject()->m_CachedPtr);
}

BoxCollider* AddBox(::GameObject& object, const Vector3f& size)
{
    auto* box = static_cast<BoxCollider*>(GameObjectUtility::AddComponent(object, BoxCollider::GetTypeStatic()));
    if (box != nullptr)
        box->SetSize(size);
    return box;
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    builder.AddKitCamera("Camera", kView.x, kView.y, kPixelsPerUnit, kBackground, kWidth, kHeight);
    Texture2D* page = builder.AddAtlasPage("white page", kTexels, kTexels, &WhiteTexel, error);
    Material* material = page != nullptr ? builder.AddMaterial("quads", *page, KitShader::Sprites, error) : nullptr;
    if (material == nullptr)
        return false;
    Pennaro::pnroSpriteCollectionData* collection = builder.AddCollection("quads", *material, *page, float(kTexels), {{"white", 0, 0, kTexels, kTexels}});
    if (collection == nullptr)
    {
        error = "the quads' collection could not be made";
        return false;
    }
    auto sprite = [&](const char* name, float x, float y, KitTexel colour) -> Pennaro::pnroSprite* {
        Pennaro::pnroSprite* made = builder.AddSprite(name, collection, 0, Vector3f(x, y, 0.0f));
        if (made == nullptr)
            error = std::string("the quad ") + name + " could not be made";
        else
            made->set_color(KitColour(colour));
        return made;
    };

    Pennaro::pnroSprite* ground = sprite("Ground", 0.0f, kGroundY, kGroundColour);
    if (ground == nullptr)
        return false;
    Native(*ground).GetTransformPtr()->SetLocalScale(Vector3f(kGroundWidth, kGroundHeight, 1.0f));
    if (AddBox(Native(*ground), Vector3f(1.0f, 1.0f, 1.0f)) == nullptr)
    {
        error = "the ground got no box collider";
        return false;
    }

    for (const Box* b : kBoxes)
    {
        Pennaro::pnroSprite* quad = sprite(b->name, b->x, b->y, b->colour);
        if (quad == nullptr)
            return false;
        ::GameObject& object = Native(*quad);
        auto* body = AddBox(object, Vector3f(1.0f, 1.0f, 1.0f)) != nullptr
            ? static_cast<Rigidbody*>(GameObjectUtility::AddComponent(object, Rigidbody::GetTypeStatic()))
            : nullptr;
        if (body == nullptr)
        {
            error = std::string(b->name) + " got no box collider or body";
            return false;
        }
        body->SetIsKinematic(b->kinematic);
        if (b->kinematic)
        {
            auto* mover = builder.AddScript<Game::KinematicMover>(quad->GetGameObject());
            if (mover == nullptr)
            {
                error = "the mover could not be added";
                return false;
            }
            mover->step = TE::Vector3 {0.0f, kMoverStep, 0.0f};
            mover->steps = kMoverSteps;
        }
    }

    Pennaro::pnroSprite* indicator = sprite("Indicator", kIndicatorX, kIndicatorY, kIndicatorColour);
    if (indicator == nullptr)
        return false;
    TE::GameObject* volume = builder.AddGameObject("Trigger", Vector3f(kTriggerX, kTriggerY, 0.0f));
    ::GameObject& volumeObject = *static_cast<::GameObject*>(volume->m_CachedPtr);
    BoxCollider* trigger = AddBox(volumeObject, Vector3f(kTriggerWidth, kTriggerHeight, 1.0f));
    auto* tinter = trigger != nullptr ? builder.AddScript<Game::TriggerTinter>(volume) : nullptr;
    if (tinter == nullptr)
    {
        error = "the trigger volume could not be made";
        return false;
    }
    trigger->SetIsTrigger(true);
    tinter->indicator = indicator;
    tinter->enterTint = KitColour(kEnterTint);
    tinter->exitTint = KitColour(kExitTint);
    return true;
}

// Fixed steps run by the end of captured frame k (frame k is the loop frame at k frame times).
int StepsBy(int frame)
{
    return 1 + int(std::floor(frame * kFrameTime / kFixedStep + 1e-9));
}

double FallenHeight(const Box& b, int steps)
{
    return b.y - kGravity * kFixedStep * kFixedStep * steps * (steps + 1) / 2.0;
}

std::vector<KitProbe> Probes()
{
    std::vector<KitProbe> probes;
    auto probe = [&](int frame, float x, float y, KitTexel c, const std::string& what) {
        probes.push_back({frame, KitPixelX(kView, x), KitPixelY(kView, y), c.r, c.g, c.b, c.a, 1, what});
    };
    // In free fall: the box's centre where the integrator puts it, background 0.25 above it.
    for (int frame : {6, 12, 18})
        for (const Box* b : {&kBoxA, &kBoxB})
        {
            const float y = float(FallenHeight(*b, StepsBy(frame)));
            const std::string at = std::string(b->name) + " falling at frame " + std::to_string(frame);
            probe(frame, b->x, y, b->colour, at);
            probe(frame, b->x, y + 0.75f, kBackground, "above " + at);
        }
    // At rest on the ground, and the kinematic box where its moves ended.
    for (const Box* b : {&kBoxA, &kBoxB})
    {
        probe(kFrames, b->x, -2.5f, b->colour, std::string(b->name) + " at rest");
        probe(kFrames, b->x, -1.75f, kBackground, std::string("above ") + b->name + " at rest");
    }
    const float moverEnd = kBoxC.y + kMoverStep * kMoverSteps;
    probe(kFrames, kBoxC.x, moverEnd, kBoxC.colour, "BoxC moved");
    probe(kFrames, kBoxC.x, moverEnd - 0.75f, kBackground, "below BoxC moved");
    probe(kFrames, 0.0f, -3.1f, kGroundColour, "the ground");
    // The indicator: untouched, after the enter, after the exit.
    // BoxA's bottom reaches the volume's top once it has fallen 2 (step 32), its top leaves the
    // bottom once it has fallen 4 (step 45); the kit reports each with the next step's contacts,
    // and frames 20 and 28 first show the tints. The probes keep two frames from each.
    probe(18, kIndicatorX, kIndicatorY, kIndicatorColour, "the indicator before the enter");
    probe(24, kIndicatorX, kIndicatorY, kEnterTint, "the indicator after the enter");
    probe(kFrames, kIndicatorX, kIndicatorY, kExitTint, "the indicator after the exit");
    return probes;
}
} // namespace

extern const KitScene kPhysicsDropScene = {
    "physics-drop",
    "3-D rigid bodies dropped onto a static ground: free fall, rest, a kinematic box moved each fixed step, a trigger's enter and exit tinting a quad",
    kFrames, kWidth, kHeight, &Write, &Probes, {"trigger: OnTriggerEnter BoxA", "trigger: OnTriggerExit BoxA"}, nullptr, false, true,
};
