// The humanoid animation scene: an orthographic camera (150 pixels a unit, looking along +z)
// over a humanoid rig of 19 bones named after the human body bones, standing in a T-pose with its
// feet on y = 0 and facing the camera (its left at +x). Every bone carries an unlit box (a hand a
// cube round the bone, a limb a bar from the bone to the next): the body's mesh, each part bound
// to one bone. On the rig's root:
//   - an Animator (culling 0) playing the controller "Humanoid-states": one layer with its IK
//     pass on and one looping state "Wave" playing the humanoid clip "Humanoid-wave" (1 s: the
//     body's place RootT and turn RootQ held, the right arm's muscle raising and lowering it);
//   - Game.HumanoidIK, which gives the animator a humanoid avatar of the rig at its wake and, in
//     each "OnAnimatorIK", puts the left hand's goal on "Target" at full weight; it logs the left
//     hand's and the target's world positions every frame.
// "Target" (not drawn) circles in front of the left shoulder by a legacy Animation playing
// "Target-path" (2 s, looping). The keys file gives the view, the target clip's keys and the
// bones' boxes; tools/humanoid-reference.py computes the target from the keys alone, checks the
// hand reached it each frame, and writes pixel probes there and at the T-pose places of both
// hands, which the arms have left.

#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/AnimatorController.h"
#include "Platform/Tarnix/Collector.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Transform/Transform.h"
#include "Scripts/Engine/Animation/Animator.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Game/HumanoidIK.h"
#include "Tools/AnimationScene/AnimationKeysJson.h"
#include "Tools/DataBuilder/AnimationClipWriter.h"
#include "Tools/DataBuilder/AnimationWriter.h"
#include "Tools/DataBuilder/AnimatorControllerWriter.h"
#include "Tools/DataBuilder/AnimatorWriter.h"
#include "Tools/DataBuilder/PrimitiveMeshes.h"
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

constexpr int kWidth = 240, kHeight = 320;
constexpr float kPixelsPerUnit = 150.0f;
const KitView kView = {kWidth, kHeight, 0.0f, 0.95f, kPixelsPerUnit};
constexpr KitTexel kBackground = {24, 28, 40, 255};
constexpr int kFrames = 120;
constexpr int kLeftHandGoal = 2;

// The colours of the body's parts.
enum Part
{
    kTorso,
    kSkin,
    kArm,
    kLeg,
    kFoot,
    kLeftHand,
    kRightHand,
    kPartCount
};
constexpr KitTexel kPartColours[kPartCount] = {{60, 110, 200, 255}, {230, 190, 150, 255}, {200, 90, 60, 255}, {80, 80, 100, 255},
                                               {40, 40, 40, 255},   {250, 220, 40, 255},  {240, 120, 200, 255}};

struct Bone
{
    const char* name;
    int parent; // an earlier row; -1: the rig's root
    Vector3f position; // in the T-pose, in the world
    // The bone's box: its centre from the bone and its size, in the T-pose's axes.
    Vector3f boxCentre, boxSize;
    Part part;
};
// Forward is -z: the left side is at +x.
const Bone kBones[] = {
    {"Hips", -1, {0.0f, 0.95f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.3f, 0.14f, 0.16f}, kTorso},
    {"LeftUpperLeg", 0, {0.1f, 0.9f, 0.0f}, {0.0f, -0.2f, 0.0f}, {0.1f, 0.4f, 0.1f}, kLeg},
    {"LeftLowerLeg", 1, {0.1f, 0.5f, 0.0f}, {0.0f, -0.2f, 0.0f}, {0.09f, 0.4f, 0.09f}, kLeg},
    {"LeftFoot", 2, {0.1f, 0.1f, 0.0f}, {0.0f, -0.05f, -0.06f}, {0.1f, 0.06f, 0.2f}, kFoot},
    {"LeftToes", 3, {0.1f, 0.02f, -0.12f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, kFoot},
    {"RightUpperLeg", 0, {-0.1f, 0.9f, 0.0f}, {0.0f, -0.2f, 0.0f}, {0.1f, 0.4f, 0.1f}, kLeg},
    {"RightLowerLeg", 5, {-0.1f, 0.5f, 0.0f}, {0.0f, -0.2f, 0.0f}, {0.09f, 0.4f, 0.09f}, kLeg},
    {"RightFoot", 6, {-0.1f, 0.1f, 0.0f}, {0.0f, -0.05f, -0.06f}, {0.1f, 0.06f, 0.2f}, kFoot},
    {"RightToes", 7, {-0.1f, 0.02f, -0.12f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, kFoot},
    {"Spine", 0, {0.0f, 1.05f, 0.0f}, {0.0f, 0.1f, 0.0f}, {0.24f, 0.2f, 0.14f}, kTorso},
    {"Chest", 9, {0.0f, 1.25f, 0.0f}, {0.0f, 0.12f, 0.0f}, {0.34f, 0.3f, 0.16f}, kTorso},
    {"Neck", 10, {0.0f, 1.5f, 0.0f}, {0.0f, 0.05f, 0.0f}, {0.07f, 0.1f, 0.07f}, kSkin},
    {"Head", 11, {0.0f, 1.6f, 0.0f}, {0.0f, 0.11f, 0.0f}, {0.18f, 0.22f, 0.18f}, kSkin},
    {"LeftUpperArm", 10, {0.18f, 1.45f, 0.0f}, {0.135f, 0.0f, 0.0f}, {0.27f, 0.08f, 0.08f}, kArm},
    {"LeftLowerArm", 13, {0.45f, 1.45f, 0.0f}, {0.125f, 0.0f, 0.0f}, {0.25f, 0.07f, 0.07f}, kArm},
    {"LeftHand", 14, {0.7f, 1.45f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.12f, 0.12f, 0.12f}, kLeftHand},
    {"RightUpperArm", 10, {-0.18f, 1.45f, 0.0f}, {-0.135f, 0.0f, 0.0f}, {0.27f, 0.08f, 0.08f}, kArm},
    {"RightLowerArm", 16, {-0.45f, 1.45f, 0.0f}, {-0.125f, 0.0f, 0.0f}, {0.25f, 0.07f, 0.07f}, kArm},
    {"RightHand", 17, {-0.7f, 1.45f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.12f, 0.12f, 0.12f}, kRightHand},
};
constexpr int kBoneCount = int(sizeof(kBones) / sizeof(kBones[0]));

Key Smooth(float time, std::array<float, 4> value, std::array<float, 4> slope = {0, 0, 0, 0})
{
    return Key{time, value, slope, slope};
}

Curve Muscle(const char* attribute, std::vector<Key> keys)
{
    Curve curve;
    curve.kind = Curve::kFloat;
    curve.attribute = attribute;
    curve.classID = ::Animator::kClassID;
    curve.keys = std::move(keys);
    return curve;
}

// The humanoid clip: the body's centre of mass held at its T-pose height (RootT.y 1, in units of
// the avatar's scale) and the right arm's muscle raising the arm and lowering it again; the other
// bones keep the avatar's neutral pose.
AnimationClipDef WaveClip()
{
    AnimationClipDef def;
    def.name = "Humanoid-wave";
    def.loopTime = true;
    def.curves = {Muscle("RootT.x", {Smooth(0.0f, {0}), Smooth(1.0f, {0})}),
                  Muscle("RootT.y", {Smooth(0.0f, {1.0f}), Smooth(1.0f, {1.0f})}),
                  Muscle("RootT.z", {Smooth(0.0f, {0}), Smooth(1.0f, {0})}),
                  Muscle("RootQ.x", {Smooth(0.0f, {0}), Smooth(1.0f, {0})}),
                  Muscle("RootQ.y", {Smooth(0.0f, {0}), Smooth(1.0f, {0})}),
                  Muscle("RootQ.z", {Smooth(0.0f, {0}), Smooth(1.0f, {0})}),
                  Muscle("RootQ.w", {Smooth(0.0f, {1.0f}), Smooth(1.0f, {1.0f})}),
                  Muscle("Right Arm Down-Up", {Smooth(0.0f, {0.2f}), Smooth(0.5f, {0.8f}), Smooth(1.0f, {0.2f})})};
    return def;
}

// The target's legacy clip: a loop round a point in front of the left shoulder, within the arm's
// reach.
AnimationClipDef TargetClip()
{
    AnimationClipDef def;
    def.name = "Target-path";
    def.legacy = true;
    def.wrapMode = 2;
    Curve curve;
    curve.kind = Curve::kPosition;
    curve.keys = {Smooth(0.0f, {0.5f, 1.25f, -0.15f}, {0.2f, 0, 0}), Smooth(0.5f, {0.6f, 1.45f, -0.15f}, {0, 0.4f, 0}),
                  Smooth(1.0f, {0.5f, 1.62f, -0.15f}, {-0.2f, 0, 0}), Smooth(1.5f, {0.38f, 1.45f, -0.15f}, {0, -0.4f, 0}),
                  Smooth(2.0f, {0.5f, 1.25f, -0.15f}, {0.2f, 0, 0})};
    def.curves = {curve};
    return def;
}

Description HumanoidStates()
{
    Description d;
    Description::BlendNode leaf;
    leaf.clipIndex = 0;
    leaf.duration = 1.0f;
    Description::State wave;
    wave.name = "Wave";
    wave.loop = true;
    wave.blendTrees = {{{leaf}}};
    wave.blendTreePerLayer = {0};
    Description::StateMachine machine;
    machine.name = "Base";
    machine.states = {wave};
    d.stateMachines = {machine};
    Description::Layer layer;
    layer.ikPass = true;
    d.layers = {layer};
    return d;
}

KitTexel White(int, int)
{
    return {255, 255, 255, 255};
}

template<class T>
T* ComponentOf(TE::GameObject* object)
{
    auto& gameObject = *static_cast<::GameObject*>(object->GetNativePointer());
    return static_cast<T*>(gameObject.FindComponentByExactType(T::GetTypeStatic()));
}

template<class T>
T* ScriptWrapper(::Object* object)
{
    return static_cast<T*>(static_cast<Tarnix::Object*>(Scripting::ScriptingWrapperFor(object)));
}

bool AddBox(KitSceneBuilder& builder, const Bone& bone, TE::GameObject* boneObject, Mesh& cube, Material& material, std::string& error)
{
    TE::GameObject* box = builder.AddGameObject((std::string(bone.name) + " box").c_str(), bone.boxCentre, {"MeshFilter", "MeshRenderer"}, boneObject);
    MeshFilter* filter = box != nullptr ? ComponentOf<MeshFilter>(box) : nullptr;
    MeshRenderer* renderer = box != nullptr ? ComponentOf<MeshRenderer>(box) : nullptr;
    if (filter == nullptr || renderer == nullptr)
    {
        error = std::string("the box of ") + bone.name + " could not be made";
        return false;
    }
    static_cast<::GameObject*>(box->GetNativePointer())->GetTransformPtr()->SetLocalScale(bone.boxSize);
    filter->SetSharedMesh(cube.GetInstanceID());
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Material>(&material), 0);
    return true;
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    TE::GameObject* cameraObject = builder.AddGameObject("Camera", Vector3f(kView.x, kView.y, -10.0f), {"Camera"});
    auto& camera = *ComponentOf<::Camera>(cameraObject);
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(kHeight * 0.5f / kPixelsPerUnit);
    camera.SetClearFlags(2);
    camera.SetBackgroundColor(ColorRGBAf(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1.0f));

    Texture2D* white = builder.AddAtlasPage("humanoid white", 1, 1, &White, error);
    if (white == nullptr)
        return false;
    FastPropertyName color;
    color.Init("_Color");
    Material* materials[kPartCount] = {};
    for (int part = 0; part < kPartCount; ++part)
    {
        materials[part] = builder.AddMaterial(("humanoid part " + std::to_string(part)).c_str(), *white, KitShader::UnlitTexture, error);
        if (materials[part] == nullptr)
            return false;
        const KitTexel c = kPartColours[part];
        materials[part]->GetSavedProperties().m_Colors[color.index] = ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f);
    }
    Mesh* cube = MakePrimitiveMesh("humanoid box", MakeCubeGeometry(1.0f));
    builder.AddAsset(*cube);

    TE::GameObject* root = builder.AddGameObject("Humanoid", Vector3f(0, 0, 0));
    TE::GameObject* bones[kBoneCount] = {};
    for (int i = 0; i < kBoneCount; ++i)
    {
        const Bone& bone = kBones[i];
        const Vector3f parentAt = bone.parent < 0 ? Vector3f(0, 0, 0) : kBones[bone.parent].position;
        bones[i] = builder.AddGameObject(bone.name, bone.position - parentAt, {}, bone.parent < 0 ? root : bones[bone.parent]);
        if (bones[i] == nullptr)
        {
            error = std::string("the bone ") + bone.name + " could not be made";
            return false;
        }
        if (bone.boxSize.x > 0.0f && !AddBox(builder, bone, bones[i], *cube, *materials[bone.part], error))
            return false;
    }

    AnimationClip* wave = AddAnimationClip(WaveClip(), &error);
    AnimationClip* path = wave != nullptr ? AddAnimationClip(TargetClip(), &error) : nullptr;
    if (path == nullptr)
        return false;
    builder.AddAsset(*wave);
    builder.AddAsset(*path);
    AnimatorController* states = AddAnimatorController({"Humanoid-states", HumanoidStates(), {wave->GetInstanceID()}}, &error);
    if (states == nullptr)
        return false;
    builder.AddAsset(*states);
    AnimatorSettings settings;
    settings.controller = states;
    ::Animator* animator = AddAnimator(*static_cast<::GameObject*>(root->GetNativePointer()), settings);
    if (animator == nullptr)
    {
        error = "the humanoid's animator could not be added";
        return false;
    }

    TE::GameObject* target = builder.AddGameObject("Target", Vector3f(0.5f, 1.25f, -0.15f));
    AnimationSettings targetSettings;
    targetSettings.clips = {path};
    targetSettings.defaultClip = path;
    if (AddAnimation(*static_cast<::GameObject*>(target->GetNativePointer()), targetSettings) == nullptr)
    {
        error = "the target's animation could not be added";
        return false;
    }
    auto* ik = builder.AddScript<Game::HumanoidIK>(root);
    if (ik == nullptr)
    {
        error = "the humanoid's IK behaviour could not be added";
        return false;
    }
    Tarnix::Collector::StoreReference(&ik->animator, ScriptWrapper<TE::Animator>(animator));
    Tarnix::Collector::StoreReference(&ik->target, ScriptWrapper<TE::Transform>(static_cast<::GameObject*>(target->GetNativePointer())->GetTransformPtr()));
    ik->goal = kLeftHandGoal;
    return true;
}

std::vector<KitProbe> Probes()
{
    const int x = KitPixelX(kView, -0.7f), y = KitPixelY(kView, 0.3f);
    return {{1, x, y, kBackground.r, kBackground.g, kBackground.b, kBackground.a, 0, "frame 1: the camera's clear beside the legs"},
            {kFrames, x, y, kBackground.r, kBackground.g, kBackground.b, kBackground.a, 0, "the last frame: the camera's clear beside the legs"}};
}

std::string Vec(const Vector3f& v)
{
    return "[" + KeysNumber(v.x) + ", " + KeysNumber(v.y) + ", " + KeysNumber(v.z) + "]";
}

std::string Texel(const KitTexel& t)
{
    return "[" + std::to_string(t.r) + ", " + std::to_string(t.g) + ", " + std::to_string(t.b) + ", " + std::to_string(t.a) + "]";
}
} // namespace

std::string HumanoidKeys()
{
    std::string bones;
    for (const Bone& bone : kBones)
        bones += std::string(bones.empty() ? "" : ",\n  ") + "{\"name\": " + KeysQuoted(bone.name) + ", \"parent\": " + std::to_string(bone.parent) +
                 ", \"position\": " + Vec(bone.position) + ", \"boxCentre\": " + Vec(bone.boxCentre) + ", \"boxSize\": " + Vec(bone.boxSize) +
                 ", \"colour\": " + Texel(kPartColours[bone.part]) + "}";
    const AnimationClipDef target = TargetClip();
    std::string keys;
    for (const Key& k : target.curves[0].keys)
        keys += std::string(keys.empty() ? "" : ", ") + "{\"time\": " + KeysNumber(k.time) + ", \"value\": " + Vec(Vector3f(k.value[0], k.value[1], k.value[2])) +
                ", \"inSlope\": " + Vec(Vector3f(k.inSlope[0], k.inSlope[1], k.inSlope[2])) + ", \"outSlope\": " +
                Vec(Vector3f(k.outSlope[0], k.outSlope[1], k.outSlope[2])) + "}";
    return "{\"kind\": \"humanoid\", \"frames\": " + std::to_string(kFrames) + ", \"screen\": [" + std::to_string(kWidth) + ", " + std::to_string(kHeight) +
           "], \"view\": [" + KeysNumber(kView.x) + ", " + KeysNumber(kView.y) + "], \"pixelsPerUnit\": " + KeysNumber(kPixelsPerUnit) +
           ", \"background\": " + Texel(kBackground) + ",\n \"goalBone\": \"LeftHand\", \"goalColour\": " + Texel(kPartColours[kLeftHand]) +
           ",\n \"target\": {\"wrapMode\": " + std::to_string(target.wrapMode) + ", \"keys\": [" + keys + "]},\n \"bones\": [" + bones + "]}\n";
}

extern const KitScene kHumanoidScene = {
    "humanoid",
    "a humanoid rig of boxes with a humanoid avatar, its animator's controller waving the right arm by a muscle curve and its IK pass putting the left hand on a target that a legacy clip moves, logging the hand and the target every frame",
    kFrames, kWidth, kHeight, &Write, &Probes, {}, nullptr, false, false, nullptr, "HumanoidIK: ",
};
