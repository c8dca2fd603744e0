// The legacy-clips animation scene: an orthographic camera (24 pixels a unit, the origin in the
// middle of a 240 x 240 screen) over three sprites of 2 x 2 units drawn with "Sprites/Default",
// each with an Animation playing its default clip automatically and Game.AnimationProbe writing
// its transform and colour every frame:
//   A  "A-loop" (loop, 1 s): position x, y with sloped keys and one stepped key, and z rotation
//      as an Euler curve out to 120 degrees and back;
//   B  "B-pingpong" (ping-pong, 1 s): scale, the sprite renderer's colour channels and its x
//      flip (B's texture has a dark left quarter, so the flip shows);
//   C  "C-first" (once, 0.8 s), behind which its probe queues "C-second" (loop) in frame 5.
// The expected values are computed from the clips' keys alone, outside the engine
// (tools/animation-reference.py); the scene itself checks the camera's clear and the queue.

#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Scripts/Engine/Animation/Animation.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/SpriteRenderer.h"
#include "Scripts/Game/AnimationProbe.h"
#include "Tools/AnimationScene/AnimationKeysJson.h"
#include "Tools/AnimationScene/LegacyClips.h"
#include "Tools/DataBuilder/AnimationWriter.h"
#include "Tools/DataBuilder/SpriteWriter.h"
#include "Tools/SpriteKitScene/KitProbes.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <string>

namespace
{
namespace TE = TrelmEngine;

constexpr int kWidth = 240, kHeight = 240;
constexpr float kPixelsPerUnit = 24.0f;
const KitView kView = {kWidth, kHeight, 0.0f, 0.0f, kPixelsPerUnit};
constexpr KitTexel kBackground = {20, 30, 50, 255};
constexpr int kFrames = 90;
// 4 x 4 texels at 2 texels a unit: 2 x 2 units.
constexpr int kTextureSize = 4;
constexpr float kTexelsPerUnit = 2.0f;
constexpr KitTexel kDark = {40, 40, 40, 255};

KitTexel White(int, int)
{
    return {255, 255, 255, 255};
}

// B's: the left quarter dark.
KitTexel DarkLeftQuarter(int x, int)
{
    return x < kTextureSize / 4 ? kDark : KitTexel{255, 255, 255, 255};
}

template<class T>
T* ScriptWrapper(::Object* object)
{
    return static_cast<T*>(static_cast<Tarnix::Object*>(Scripting::ScriptingWrapperFor(object)));
}

// One animated sprite: its sprite, renderer, animation of the clips (the first the default) and
// probe. False with error when a part cannot be made.
bool AddAnimatedSprite(KitSceneBuilder& builder, const LegacySprite& def, Material& material, const std::vector<AnimationClip*>& clips, std::string& error)
{
    Texture2D* texture = builder.AddAtlasPage(def.name, kTextureSize, kTextureSize, def.darkLeftQuarter ? &DarkLeftQuarter : &White, error);
    if (texture == nullptr)
        return false;
    SpriteDef spriteDef;
    spriteDef.name = def.name;
    spriteDef.rect = Rectf(0, 0, float(kTextureSize), float(kTextureSize));
    spriteDef.pixelsPerUnit = kTexelsPerUnit;
    spriteDef.extrude = 0;
    Sprite* sprite = ::AddSprite(spriteDef, texture, &error);
    if (sprite == nullptr)
        return false;
    builder.AddAsset(*sprite);

    TE::GameObject* object = builder.AddGameObject(def.name, Vector3f(def.x, def.y, 0.0f), {"SpriteRenderer"});
    auto& gameObject = *static_cast<::GameObject*>(object->GetNativePointer());
    auto& renderer = *static_cast<::SpriteRenderer*>(gameObject.FindComponentByExactType(::SpriteRenderer::GetTypeStatic()));
    renderer.SetSprite(PPtr<Sprite>(sprite));
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(PPtr<Material>(&material), 0);

    AnimationSettings settings;
    settings.clips = clips;
    settings.defaultClip = clips.front();
    ::Animation* animation = AddAnimation(gameObject, settings);
    auto* probe = builder.AddScript<Game::AnimationProbe>(object);
    if (animation == nullptr || probe == nullptr)
    {
        error = std::string("the animation or the probe of ") + def.name + " could not be added";
        return false;
    }
    Tarnix::Collector::StoreReference(&probe->target, ScriptWrapper<TE::SpriteRenderer>(&renderer));
    Tarnix::Collector::StoreReference(&probe->animation, ScriptWrapper<TE::Animation>(animation));
    if (def.queuedClip != nullptr)
    {
        Tarnix::Collector::StoreReference(&probe->queuedClip, Tarnix::String::New(def.queuedClip));
        probe->queueFrame = def.queueFrame;
    }
    return true;
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    TE::GameObject* cameraObject = builder.AddGameObject("Camera", Vector3f(kView.x, kView.y, -10.0f), {"Camera"});
    auto& camera = *static_cast<::Camera*>(static_cast<::GameObject*>(cameraObject->GetNativePointer())->FindComponentByExactType(::Camera::GetTypeStatic()));
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(kHeight * 0.5f / kPixelsPerUnit);
    camera.SetClearFlags(2);
    camera.SetBackgroundColor(ColorRGBAf(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1.0f));

    Texture2D* white = builder.AddAtlasPage("sprite material", 1, 1, &White, error);
    Material* material = white != nullptr ? builder.AddMaterial("sprites", *white, KitShader::Sprites, error) : nullptr;
    if (material == nullptr)
        return false;
    const std::vector<AnimationClipDef> clipDefs = LegacyClipDefs();
    for (const LegacySprite& def : LegacySprites())
    {
        std::vector<AnimationClip*> clips;
        for (const char* name : def.clips)
        {
            if (name == nullptr)
                continue;
            const AnimationClipDef* clipDef = FindLegacyClip(clipDefs, name);
            AnimationClip* clip = clipDef != nullptr ? AddAnimationClip(*clipDef, &error) : nullptr;
            if (clip == nullptr)
            {
                error = "the clip " + std::string(name) + ": " + error;
                return false;
            }
            builder.AddAsset(*clip);
            clips.push_back(clip);
        }
        if (!AddAnimatedSprite(builder, def, *material, clips, error))
            return false;
    }
    return true;
}

std::vector<KitProbe> Probes()
{
    // Where no sprite ever goes: the camera's clear, first frame and last.
    const int x = KitPixelX(kView, -4.5f), y = KitPixelY(kView, -4.5f);
    return {{1, x, y, kBackground.r, kBackground.g, kBackground.b, kBackground.a, 0, "frame 1: the camera's clear"},
            {kFrames, x, y, kBackground.r, kBackground.g, kBackground.b, kBackground.a, 0, "the last frame: the camera's clear"}};
}

std::vector<std::string> Lines()
{
    std::vector<std::string> lines;
    for (const LegacySprite& def : LegacySprites())
        if (def.queuedClip != nullptr)
            lines.push_back("AnimationProbe: frame " + std::to_string(def.queueFrame) + ": queued \"" + def.queuedClip + "\": True");
    return lines;
}
} // namespace

std::string LegacyClipsKeys()
{
    const AnimationKeysView view = {kFrames, kWidth, kHeight, kPixelsPerUnit, {kBackground.r, kBackground.g, kBackground.b, kBackground.a},
                                    {kDark.r, kDark.g, kDark.b}, kTextureSize / kTexelsPerUnit};
    return AnimationKeysJson(view, LegacySprites(), LegacyClipDefs());
}

extern const KitScene kLegacyClipsScene = {
    "legacy-clips",
    "three sprites with legacy Animation clips (a loop of position and Euler rotation with a stepped key, a ping-pong of scale, colour and flip, a once clip with a queued one behind it), each logging its transform and colour every frame",
    kFrames, kWidth, kHeight, &Write, &Probes, Lines(), nullptr, false, false, nullptr, "AnimationProbe: ",
};
