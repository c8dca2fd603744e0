// The animator-states animation scene: an orthographic camera (24 pixels a unit, the origin in
// the middle of a 240 x 240 screen) over two sprites of 2 x 2 units drawn with "Sprites/Default":
//   P  the child "P" of "P-root", whose Animator (update mode 0, culling 0) plays the controller
//      "P-states": the float "speed" and the trigger "jump"; state "Move", a 1-D blend tree on
//      "speed" (thresholds 0 and 1) over "P-sway" (1 s, looping: x and the renderer's red) and
//      "P-bob" (0.5 s, looping: y and the renderer's green); state "Jump" playing "P-jump"
//      (0.6 s, once: scale). Move -> Jump on "jump" (no exit time, 0.25 s), Jump -> Move at exit
//      time 1 (0.1 s). Game.AnimatorDriver on "P-root" ramps "speed" from 0 to 1 over frames
//      10-40, sets "jump" in frame 50 and logs layer 0's state every frame;
//   Q  whose Animator applies root motion and plays the override controller "Q-override": the
//      controller "Q-states" (one state "Walk" playing "Q-still") with "Q-still" replaced by
//      "Q-walk" (1 s, looping, the root's position), so Q moves by the clip's steps, the clip's
//      start-to-stop displacement added at each loop.
// Both carry Game.AnimationProbe. The expected values come from the clips' keys and the
// controllers alone, outside the engine (tools/animation-reference.py).

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/AnimatorController.h"
#include "Modules/Animation/AnimatorOverrideController.h"
#include "Platform/Tarnix/Collector.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Scripts/Engine/Animation/Animator.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/SpriteRenderer.h"
#include "Scripts/Game/AnimationProbe.h"
#include "Scripts/Game/AnimatorDriver.h"
#include "Tools/AnimationScene/AnimationKeysJson.h"
#include "Tools/DataBuilder/AnimationClipWriter.h"
#include "Tools/DataBuilder/AnimatorControllerWriter.h"
#include "Tools/DataBuilder/AnimatorOverrideControllerWriter.h"
#include "Tools/DataBuilder/AnimatorWriter.h"
#include "Tools/DataBuilder/SpriteWriter.h"
#include "Tools/SpriteKitScene/KitProbes.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <string>
#include <vector>

namespace
{
namespace TE = TrelmEngine;
using Description = orvane::ControllerDescription;
using Key = AnimationClipKeyDef;
using Curve = AnimationClipCurveDef;

// At 24 pixels a unit the screen shows 10 x 10 units, so x and y run from -5 to 5. The camera, the
// probes and the keys file take their numbers from these constants, which keeps the three in
// agreement.
constexpr int kWidth = 240, kHeight = 240;
constexpr float kPixelsPerUnit = 24.0f;
const KitView kView = {kWidth, kHeight, 0.0f, 0.0f, kPixelsPerUnit};
constexpr KitTexel kBackground = {20, 30, 50, 255};
constexpr int kFrames = 90;
// 4 texels at 2 texels a unit make a sprite 2 units wide; the keys file derives its spriteSize
// from the same two numbers.
constexpr int kTextureSize = 4;
constexpr float kTexelsPerUnit = 2.0f;
// Handed to the driver in Write and written to the keys file, so the scene and its expected values
// follow the same timetable.
constexpr int kRampFirst = 10, kRampLast = 40, kJumpFrame = 50;

struct AnimatedSprite
{
    const char* name;
    const char* root; // the animator's object above the sprite, or null: the sprite's own
    Vector3f position;
    bool rootMotion;
};
// The position is P's place under P-root, which stands at the origin, so it is also the world
// position. It equals the first position key of P-sway and P-bob; those clips set the position
// outright, so moving P means changing their keys too.
const AnimatedSprite kP = {"P", "P-root", Vector3f(-2.0f, 1.0f, 0.0f), false};
// Q has no object above it and carries the animator itself. Its clip's position is applied as
// motion from this start: each 1 s loop adds 1 unit of x, so -2.5 goes to -1.5 and then -0.5.
const AnimatedSprite kQ = {"Q", nullptr, Vector3f(-2.5f, -2.5f, 0.0f), true};

// Uses one slope for both sides of the key, so the curve has no kink there. Components left out of
// the braces are zero.
Key Smooth(float time, std::array<float, 4> value, std::array<float, 4> slope)
{
    return Key{time, value, slope, slope};
}

// The path is relative to the animator's object: "P" is the child under P-root, and an empty path
// is the animator's own object, as for Q.
Curve Vector(Curve::Kind kind, const char* path, std::vector<Key> keys)
{
    Curve curve;
    curve.kind = kind;
    curve.path = path;
    curve.keys = std::move(keys);
    return curve;
}

// A float curve needs the attribute and the class as well as the path, since they select the
// component's field: "m_Color.r" is the renderer's red.
Curve RendererField(const char* path, const char* attribute, std::vector<Key> keys)
{
    Curve curve = Vector(Curve::kFloat, path, std::move(keys));
    curve.attribute = attribute;
    curve.classID = SpriteRenderer::kClassID;
    return curve;
}

// The wrap mode keeps its default; looping is set through loopTime alone.
AnimationClipDef Clip(const char* name, bool loop, std::vector<Curve> curves)
{
    AnimationClipDef def;
    def.name = name;
    def.loopTime = loop;
    def.curves = std::move(curves);
    return def;
}

// Every clip of the scene, in the order the controllers' clip lists name them.
const std::vector<AnimationClipDef>& Clips()
{
    // Write and AnimatorStatesKeys pick clips by their place here: 0 to 2 for P, 3 for Q-still and
    // 4 for Q-walk, so a new clip belongs at the end. The curves of P-sway end with the value and
    // slope they start with and loop without a step. The green of P-bob ends at 0.4 and starts at
    // 1, so it jumps at each loop.
    static const std::vector<AnimationClipDef> clips = {
        Clip("P-sway", true, {Vector(Curve::kPosition, "P", {Smooth(0.0f, {-2.0f, 1.0f, 0.0f}, {4.0f, 0, 0}), Smooth(0.5f, {-0.5f, 1.0f, 0.0f}, {0, 0, 0}), Smooth(1.0f, {-2.0f, 1.0f, 0.0f}, {4.0f, 0, 0})}),
                              RendererField("P", "m_Color.r", {Smooth(0.0f, {1.0f}, {0}), Smooth(0.5f, {0.25f}, {0}), Smooth(1.0f, {1.0f}, {0})})}),
        Clip("P-bob", true, {Vector(Curve::kPosition, "P", {Smooth(0.0f, {-2.0f, 1.0f, 0.0f}, {0, 0, 0}), Smooth(0.25f, {-2.0f, 2.5f, 0.0f}, {0, 0, 0}), Smooth(0.5f, {-2.0f, 1.0f, 0.0f}, {0, 0, 0})}),
                             RendererField("P", "m_Color.g", {Smooth(0.0f, {1.0f}, {-3.0f}), Smooth(0.5f, {0.4f}, {0})})}),
        Clip("P-jump", false, {Vector(Curve::kScale, "P", {Smooth(0.0f, {1.0f, 1.0f, 1.0f}, {0, 0, 0}), Smooth(0.3f, {1.5f, 1.5f, 1.0f}, {0, 0, 0}), Smooth(0.6f, {1.0f, 1.0f, 1.0f}, {0, 0, 0})})}),
        Clip("Q-still", true, {Vector(Curve::kPosition, "", {Smooth(0.0f, {0, 0, 0}, {0, 0, 0}), Smooth(1.0f, {0, 0, 0}, {0, 0, 0})})}),
        // The root's rotation and scale are held (root motion moves a root bound in all three).
        Clip("Q-walk", true, {Vector(Curve::kPosition, "", {Smooth(0.0f, {0, 0, 0}, {1.0f, 2.0f, 0}), Smooth(0.5f, {0.5f, 0.75f, 0}, {1.0f, 0, 0}), Smooth(1.0f, {1.0f, 0, 0}, {1.0f, -2.0f, 0})}),
                              Vector(Curve::kEuler, "", {Smooth(0.0f, {0, 0, 0}, {0, 0, 0}), Smooth(1.0f, {0, 0, 0}, {0, 0, 0})}),
                              Vector(Curve::kScale, "", {Smooth(0.0f, {1, 1, 1}, {0, 0, 0}), Smooth(1.0f, {1, 1, 1}, {0, 0, 0})})}),
    };
    return clips;
}

// A leaf's time scale: each clip plays at its own speed (the leaf's share of the state's
// duration is its clip's length times this).
constexpr float kNaturalSpeed = 1.0f;

// The one description of P's states: Write builds the controller from it and AnimatorStatesKeys
// writes it to the keys file. Nodes, clips, trees and states refer to each other by index, so the
// order of the lists below is part of their meaning.
Description PStates()
{
    Description d;
    d.parameters = {{"speed", orvane::kFloatType, 0.0f}, {"jump", orvane::kTriggerType}};
    Description::BlendNode blend;
    blend.parameter = "speed";
    // Indices into the tree's node list {blend, sway, bob}, each paired with the threshold at the
    // same place. Speed 0 plays sway alone, 1 plays bob alone, and 0.25 mixes three quarters of
    // sway with one quarter of bob.
    blend.children = {1, 2};
    blend.thresholds = {0.0f, 1.0f};
    Description::BlendNode sway;
    // An index into the controller's own clip list, as given in Write, and not into Clips(). For P
    // the two happen to agree.
    sway.clipIndex = 0;
    sway.duration = kNaturalSpeed;
    Description::BlendNode bob;
    bob.clipIndex = 1;
    bob.duration = kNaturalSpeed;
    Description::BlendNode jumpLeaf;
    jumpLeaf.clipIndex = 2;
    jumpLeaf.duration = kNaturalSpeed;
    Description::State move;
    move.name = "Move";
    move.loop = true;
    // One tree whose root is node 0. The next line gives layer 0 that tree, by its index.
    move.blendTrees = {{{blend, sway, bob}}};
    move.blendTreePerLayer = {0};
    Description::Transition toJump;
    // The index of Jump in machine.states.
    toJump.destination = 1;
    toJump.conditions = {{orvane::kConditionIf, "jump", 0.0f}};
    // The duration is fixed, so this is a quarter of a second whatever the length of Move's
    // blended clips.
    toJump.duration = 0.25f;
    toJump.hasFixedDuration = true;
    move.transitions = {toJump};
    // The loop flag is not set here as it is for Move: Jump plays once and then waits for its
    // exit.
    Description::State jump;
    jump.name = "Jump";
    jump.blendTrees = {{{jumpLeaf}}};
    jump.blendTreePerLayer = {0};
    Description::Transition back;
    back.destination = 0;
    // There is no condition, so the exit time alone ends Jump. It counts in lengths of the state,
    // so 1 is the end of the 0.6 s clip.
    back.hasExitTime = true;
    back.exitTime = 1.0f;
    back.duration = 0.1f;
    back.hasFixedDuration = true;
    jump.transitions = {back};
    Description::StateMachine machine;
    machine.name = "Base";
    // The order gives the states their numbers: Move is 0 and Jump is 1, which the two
    // destinations above rely on.
    machine.states = {move, jump};
    d.stateMachines = {machine};
    // One layer with default settings, matching the single entry in each state's
    // blendTreePerLayer.
    d.layers = {Description::Layer{}};
    return d;
}

// A single state without parameters or transitions. AnimatorStatesKeys does not read this
// description but writes the names "Base" and "Walk" and clip 0 as fixed text, so a change here
// has to be repeated there.
Description QStates()
{
    Description d;
    Description::BlendNode leaf;
    // Clip 0 of Q-states' own list, which is Q-still, number 3 in Clips(). The override controller
    // puts Q-walk in its place.
    leaf.clipIndex = 0;
    leaf.duration = kNaturalSpeed;
    Description::State walk;
    walk.name = "Walk";
    walk.loop = true;
    walk.blendTrees = {{{leaf}}};
    walk.blendTreePerLayer = {0};
    Description::StateMachine machine;
    machine.name = "Base";
    machine.states = {walk};
    d.stateMachines = {machine};
    d.layers = {Description::Layer{}};
    return d;
}

// White texels leave the renderer's colour as it is when the shader multiplies the two, so the
// animated red and green show directly.
KitTexel White(int, int)
{
    return {255, 255, 255, 255};
}

// The casts are not checked at run time: T must be the script class that belongs to the native
// object's type.
template<class T>
T* ScriptWrapper(::Object* object)
{
    return static_cast<T*>(static_cast<Tarnix::Object*>(Scripting::ScriptingWrapperFor(object)));
}

// The sprite's object (under its animator's root object when it has one) with its renderer and
// probe; the animator's game object in *animatorObject.
::SpriteRenderer* AddSpriteObject(KitSceneBuilder& builder, const AnimatedSprite& def, Material& material, TE::GameObject*& animatorObject, std::string& error)
{
    // Steps that can fail return null, and the caller stops there. The texture comes first because
    // the sprite is cut from it, and the sprite has to exist before the renderer can refer to it.
    Texture2D* texture = builder.AddAtlasPage(def.name, kTextureSize, kTextureSize, &White, error);
    if (texture == nullptr)
        return nullptr;
    SpriteDef spriteDef;
    spriteDef.name = def.name;
    // The rectangle covers the whole page, so the sprite shows no texels from outside its own 4 x
    // 4.
    spriteDef.rect = Rectf(0, 0, float(kTextureSize), float(kTextureSize));
    spriteDef.pixelsPerUnit = kTexelsPerUnit;
    spriteDef.extrude = 0;
    Sprite* sprite = ::AddSprite(spriteDef, texture, &error);
    if (sprite == nullptr)
        return nullptr;
    builder.AddAsset(*sprite);
    // The root is made before the object that is placed under it. Its name and the child's matter,
    // since P's clips find the child by the path "P" from the root.
    TE::GameObject* root = def.root != nullptr ? builder.AddGameObject(def.root, Vector3f(0, 0, 0)) : nullptr;
    TE::GameObject* object = builder.AddGameObject(def.name, def.position, {"SpriteRenderer"}, root);
    animatorObject = root != nullptr ? root : object;
    auto& gameObject = *static_cast<::GameObject*>(object->GetNativePointer());
    auto& renderer = *static_cast<::SpriteRenderer*>(gameObject.FindComponentByExactType(::SpriteRenderer::GetTypeStatic()));
    renderer.SetSprite(PPtr<Sprite>(sprite));
    // The material slot has to exist before slot 0 can be set.
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(PPtr<Material>(&material), 0);
    auto* probe = builder.AddScript<Game::AnimationProbe>(object);
    if (probe == nullptr)
    {
        error = std::string("the probe of ") + def.name + " could not be added";
        return nullptr;
    }
    // Gives the probe the script-side wrapper of this renderer. The field is a collected
    // reference, so it is stored through the collector and not by plain assignment.
    Tarnix::Collector::StoreReference(&probe->target, ScriptWrapper<TE::SpriteRenderer>(&renderer));
    return &renderer;
}

::Animator* AddSceneAnimator(TE::GameObject* object, RuntimeAnimatorController& controller, bool rootMotion, std::string& error)
{
    // Shared by both sprites: the controller may be a plain or an override one. For P root motion
    // is off and the sampling optimization stays on. For Q it is the reverse, because Q-walk's
    // rotation and scale curves never change value and still have to count as bound.
    AnimatorSettings settings;
    settings.controller = &controller;
    settings.applyRootMotion = rootMotion;
    // The held root rotation and scale stay bound.
    settings.allowConstantClipSamplingOptimization = !rootMotion;
    ::Animator* animator = AddAnimator(*static_cast<::GameObject*>(object->GetNativePointer()), settings);
    // AddAnimator is given no error text to fill, so the message is set here.
    if (animator == nullptr)
        error = "an animator could not be added";
    return animator;
}

// Builds the scene from the bottom up: camera and material, clips, controllers, the override, then
// the objects with their animators, and the driver last. Controllers name clips by instance ID and
// animators point to controllers, so each must exist before its user. The first failure returns
// false.
bool Write(KitSceneBuilder& builder, std::string& error)
{
    TE::GameObject* cameraObject = builder.AddGameObject("Camera", Vector3f(kView.x, kView.y, -10.0f), {"Camera"});
    auto& camera = *static_cast<::Camera*>(static_cast<::GameObject*>(cameraObject->GetNativePointer())->FindComponentByExactType(::Camera::GetTypeStatic()));
    camera.SetOrthographic(true);
    // The orthographic size is half the visible height in units: 240 x 0.5 / 24 = 5.
    camera.SetOrthographicSize(kHeight * 0.5f / kPixelsPerUnit);
    camera.SetClearFlags(2);
    camera.SetBackgroundColor(ColorRGBAf(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1.0f));
    // One material serves both sprites. It needs a texture of its own to be created, and a single
    // white texel is enough.
    Texture2D* white = builder.AddAtlasPage("sprite material", 1, 1, &White, error);
    Material* material = white != nullptr ? builder.AddMaterial("sprites", *white, KitShader::Sprites, error) : nullptr;
    if (material == nullptr)
        return false;

    // Filled in the order of Clips(), so an index means the same clip in both lists.
    std::vector<AnimationClip*> clips;
    for (const AnimationClipDef& def : Clips())
    {
        AnimationClip* clip = AddAnimationClip(def, &error);
        if (clip == nullptr)
            return false;
        builder.AddAsset(*clip);
        clips.push_back(clip);
    }
    // These lists define what clipIndex means: for P-states 0 is P-sway, 1 is P-bob and 2 is
    // P-jump; for Q-states 0 is Q-still.
    AnimatorControllerDef pDef{"P-states", PStates(), {clips[0]->GetInstanceID(), clips[1]->GetInstanceID(), clips[2]->GetInstanceID()}};
    AnimatorControllerDef qDef{"Q-states", QStates(), {clips[3]->GetInstanceID()}};
    AnimatorController* pStates = AddAnimatorController(pDef, &error);
    // Not attempted when the first controller failed, so one null check covers both and the first
    // error text is kept.
    AnimatorController* qStates = pStates != nullptr ? AddAnimatorController(qDef, &error) : nullptr;
    if (qStates == nullptr)
        return false;
    builder.AddAsset(*pStates);
    builder.AddAsset(*qStates);
    // The pair holds the original clip and then its replacement: Q-still, number 3, gives way to
    // Q-walk, number 4. The base controller is named by ID and is itself an asset of the scene.
    AnimatorOverrideController* qOverride =
        AddAnimatorOverrideController({"Q-override", qStates->GetInstanceID(), {{clips[3]->GetInstanceID(), clips[4]->GetInstanceID()}}}, &error);
    if (qOverride == nullptr)
        return false;
    builder.AddAsset(*qOverride);

    TE::GameObject* pRoot = nullptr;
    TE::GameObject* qObject = nullptr;
    // Afterwards pRoot is P-root, the object above P, while qObject is Q itself. The animators
    // below go on exactly these objects, since the clip paths start there.
    if (AddSpriteObject(builder, kP, *material, pRoot, error) == nullptr || AddSpriteObject(builder, kQ, *material, qObject, error) == nullptr)
        return false;
    ::Animator* pAnimator = AddSceneAnimator(pRoot, *pStates, kP.rootMotion, error);
    if (pAnimator == nullptr || AddSceneAnimator(qObject, *qOverride, kQ.rootMotion, error) == nullptr)
        return false;
    auto* driver = builder.AddScript<Game::AnimatorDriver>(pRoot);
    if (driver == nullptr)
    {
        error = "the animator driver could not be added";
        return false;
    }
    // The driver reaches the animator through this reference, so it can be set only after the
    // animator has been added.
    Tarnix::Collector::StoreReference(&driver->animator, ScriptWrapper<TE::Animator>(pAnimator));
    driver->rampFirst = kRampFirst;
    driver->rampLast = kRampLast;
    driver->jumpFrame = kJumpFrame;
    return true;
}

// The probed point lies near a corner that the sprites do not reach, so the clear colour is
// expected there in the first and the last frame. By the keys, P's top stays within 2.5 + 1.5 = 4
// even at its largest scale, and Q's within -2.5 + 0.75 + 1 = -0.75, both below 4.5.
std::vector<KitProbe> Probes()
{
    const int x = KitPixelX(kView, 4.5f), y = KitPixelY(kView, 4.5f);
    return {{1, x, y, kBackground.r, kBackground.g, kBackground.b, kBackground.a, 0, "frame 1: the camera's clear"},
            {kFrames, x, y, kBackground.r, kBackground.g, kBackground.b, kBackground.a, 0, "the last frame: the camera's clear"}};
}

// The controller's name must be one of the keys of the "controllers" object that
// AnimatorStatesKeys writes, as the sprite is tied to its states by that name.
std::string SpriteJson(const AnimatedSprite& s, const char* controller)
{
    return "{\"name\": " + KeysQuoted(s.name) + ", \"position\": [" + KeysNumber(s.position.x) + ", " + KeysNumber(s.position.y) + ", " +
           KeysNumber(s.position.z) + "], \"controller\": " + KeysQuoted(controller) + ", \"rootMotion\": " + (s.rootMotion ? "true" : "false") + "}";
}
} // namespace

// Writes what the reference check needs to work out the motion by itself: timetable, sprites,
// states and clips. P's part is read from PStates, so it follows changes there.
std::string AnimatorStatesKeys()
{
    // Kept in a named local because the references below point into it.
    const Description p = PStates();
    const Description::StateMachine& machine = p.stateMachines[0];
    auto transition = [](const Description::Transition& t) {
        // Only the first condition's parameter is written, so a transition with a second condition
        // would need more here. Move to Jump gives "jump"; Jump to Move has no condition and gives
        // null.
        return "{\"destination\": " + std::to_string(t.destination) + ", \"trigger\": " + (t.conditions.empty() ? std::string("null") : KeysQuoted(t.conditions[0].parameter)) +
               ", \"hasExitTime\": " + (t.hasExitTime ? "true" : "false") + ", \"exitTime\": " + KeysNumber(t.exitTime) + ", \"duration\": " + KeysNumber(t.duration) + "}";
    };
    std::string states;
    for (const Description::State& state : machine.states)
    {
        const std::vector<Description::BlendNode>& nodes = state.blendTrees[0].nodes;
        std::string motion;
        // A tree of one node is a plain clip. Otherwise node 0 must be the blend and nodes 1 and 2
        // its two children in threshold order; a third child would not be written.
        if (nodes.size() == 1)
            motion = "{\"clip\": " + std::to_string(nodes[0].clipIndex) + "}";
        else
            motion = "{\"parameter\": " + KeysQuoted(nodes[0].parameter) + ", \"thresholds\": [" + KeysNumber(nodes[0].thresholds[0]) + ", " +
                     KeysNumber(nodes[0].thresholds[1]) + "], \"clips\": [" + std::to_string(nodes[1].clipIndex) + ", " + std::to_string(nodes[2].clipIndex) + "]}";
        std::string transitions;
        for (const Description::Transition& t : state.transitions)
            transitions += (transitions.empty() ? "" : ", ") + transition(t);
        states += std::string(states.empty() ? "" : ", ") + "{\"name\": " + KeysQuoted(state.name) + ", \"motion\": " + motion + ", \"transitions\": [" + transitions + "]}";
    }
    const std::vector<AnimationClipDef>& clips = Clips();
    // Clip numbers in the states count within these name lists, so P's names keep the order of
    // pDef in Write. Q's list holds Q-walk, the clip that really plays after the override, and not
    // Q-still.
    const std::string controllers = "{\"P-states\": {\"machine\": " + KeysQuoted(machine.name) + ", \"clips\": [" + KeysQuoted(clips[0].name) + ", " + KeysQuoted(clips[1].name) + ", " + KeysQuoted(clips[2].name) +
                                    "], \"states\": [" + states + "]}, \"Q-override\": {\"clips\": [" + KeysQuoted(clips[4].name) +
                                    "], \"machine\": \"Base\", \"states\": [{\"name\": \"Walk\", \"motion\": {\"clip\": 0}, \"transitions\": []}]}}";
    // The driver's "speed" and "jump" are fixed text here and have to match the parameter names in
    // PStates.
    return "{\"kind\": \"animator\", \"frames\": " + std::to_string(kFrames) + ", \"screen\": [" + std::to_string(kWidth) + ", " + std::to_string(kHeight) +
           "], \"pixelsPerUnit\": " + KeysNumber(kPixelsPerUnit) + ", \"background\": [" + std::to_string(kBackground.r) + ", " + std::to_string(kBackground.g) + ", " +
           std::to_string(kBackground.b) + ", " + std::to_string(kBackground.a) + "], \"spriteSize\": " + KeysNumber(kTextureSize / kTexelsPerUnit) +
           ",\n \"driver\": {\"rampFirst\": " + std::to_string(kRampFirst) + ", \"rampLast\": " + std::to_string(kRampLast) + ", \"jumpFrame\": " + std::to_string(kJumpFrame) +
           ", \"parameter\": \"speed\", \"trigger\": \"jump\"},\n \"sprites\": [" + SpriteJson(kP, "P-states") + ", " + SpriteJson(kQ, "Q-override") +
           "],\n \"controllers\": " + controllers + ",\n \"clips\": " + AnimationClipsJson(clips) + "}\n";
}

// A const at namespace scope is private to its source file by default; extern makes it visible to
// the scene table in AnimationScenes.cpp.
extern const KitScene kAnimatorStatesScene = {
    "animator-states",
    "two sprites with animators: one driven by a script through a blend tree on a float and a triggered once state with exit-time return, one moved by root motion through an override controller, each logging its transform and colour every frame",
    kFrames, kWidth, kHeight, &Write, &Probes, {}, nullptr, false, false, nullptr, "AnimatorDriver: ",
};
