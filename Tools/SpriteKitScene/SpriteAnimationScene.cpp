// The sprite-animation kit scene: a kit camera over one plain sprite whose animator plays, on
// start, the first clip of a library of two: "run", the page's four frames in order at 6 fps,
// repeating ("wave", the same frames bouncing, is never played). The headless clock gives each
// update 1/30 s, so the clip moves a fifth of a frame an update and captured frame k shows clip
// frame k / 5 (mod 4) once the first updates' nominal lengths are behind (README.md: which
// updates a frame shows). Frames 2, 7, ..., 27 are probed, in the middles of clip frames 0, 1, 2,
// 3, 0 and 1: the run over 30 frames in the clip's order, the wrap from its last frame included.
//
// The atlas page is 32 x 8 texels, each its own colour; frame i is its i-th 8 x 8 square. At 2
// texels a unit and 8 pixels a unit each texel covers 4 x 4 pixels, and every sprite edge falls
// on a pixel edge, so point sampling gives each probe its texel exactly.

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSprite.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteAnimation.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteAnimator.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Tools/SpriteKitScene/KitProbes.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <iterator>

namespace
{
using Tarnix::Collector;

constexpr int kWidth = 160, kHeight = 120;
constexpr float kPixelsPerUnit = 8.0f;
constexpr KitTexel kBackground = {30, 40, 60, 255};
constexpr int kPageWidth = 32, kPageHeight = 8;
constexpr float kTexelsPerUnit = 2.0f;
const KitSpriteRegion kRegions[] = {{"run 0", 0, 0, 8, 8}, {"run 1", 8, 0, 8, 8}, {"run 2", 16, 0, 8, 8}, {"run 3", 24, 0, 8, 8}};
constexpr int kClipFrames = 4;
constexpr float kClipFps = 6.0f;
// Updates a clip frame lasts (30 / 6), the first probed frame, and the run.
constexpr int kFramesPerClipFrame = 5;
constexpr int kFirstProbed = 2;
constexpr int kFrames = 30;
const KitView kView = {kWidth, kHeight, 0.0f, 0.0f, kPixelsPerUnit};

KitTexel PageTexel(int x, int y)
{
    return {uint8_t(40 + 6 * x), uint8_t(40 + 20 * y), uint8_t(50 + 50 * (x / 8)), 255};
}

Pennaro::pnroAnimationClip* NewClip(const char* name, Pennaro::pnroSpriteCollectionData* frames, Pennaro::pnroClipWrap wrap)
{
    Pennaro::pnroAnimationClip* clip = Pennaro::pnroAnimationClip::New();
    Collector::StoreReference(&clip->clipName, Tarnix::String::New(name));
    auto* list = Tarnix::ArrayOf<Pennaro::pnroAnimationFrame*>::New(kClipFrames);
    for (int32_t i = 0; i < kClipFrames; ++i)
    {
        Pennaro::pnroAnimationFrame* frame = Pennaro::pnroAnimationFrame::New();
        Collector::StoreReference(&frame->frameCollection, frames);
        frame->frameSpriteIndex = i;
        Collector::StoreReference(&(*list)[i], frame);
    }
    Collector::StoreReference(&clip->frameList, list);
    clip->framesPerSecond = kClipFps;
    clip->wrapKind = wrap;
    return clip;
}

bool Write(KitSceneBuilder& builder, std::string& error)
{
    builder.AddKitCamera("Camera", kView.x, kView.y, kPixelsPerUnit, kBackground, kWidth, kHeight);
    Texture2D* page = builder.AddAtlasPage("frame page", kPageWidth, kPageHeight, &PageTexel, error);
    Material* material = page != nullptr ? builder.AddMaterial("frame page", *page, KitShader::UnlitTexture, error) : nullptr;
    if (material == nullptr)
        return false;
    Pennaro::pnroSpriteCollectionData* frames =
        builder.AddCollection("frames", *material, *page, kTexelsPerUnit, {std::begin(kRegions), std::end(kRegions)});
    Pennaro::pnroSprite* runner = builder.AddSprite("Runner", frames, 0, Vector3f(0, 0, 0));
    if (frames == nullptr || runner == nullptr)
    {
        error = "a kit component could not be added";
        return false;
    }
    auto* library = builder.AddScript<Pennaro::pnroSpriteAnimation>(runner->GetGameObject());
    auto* animator = builder.AddScript<Pennaro::pnroSpriteAnimator>(runner->GetGameObject());
    if (library == nullptr || animator == nullptr)
    {
        error = "the animation components could not be added";
        return false;
    }
    auto* clips = Tarnix::ArrayOf<Pennaro::pnroAnimationClip*>::New(2);
    Collector::StoreReference(&(*clips)[0], NewClip("run", frames, Pennaro::pnroClipWrap::Repeat));
    Collector::StoreReference(&(*clips)[1], NewClip("wave", frames, Pennaro::pnroClipWrap::Bounce));
    Collector::StoreReference(&library->clipList, clips);
    animator->set_animationLibrary(library);
    animator->set_startClipIndex(0);
    animator->playOnStart = true;
    return true;
}

std::vector<KitProbe> Probes()
{
    std::vector<KitProbe> probes;
    for (int frame = kFirstProbed; frame <= kFrames; frame += kFramesPerClipFrame)
        AddRegionProbes(probes, frame, "frame " + std::to_string(frame) + ": the runner", kView, 0.0f, 0.0f,
                        kRegions[frame / kFramesPerClipFrame % kClipFrames], kTexelsPerUnit, &PageTexel, kBackground);
    return probes;
}
} // namespace

extern const KitScene kSpriteAnimationScene = {
    "sprite-animation",
    "a kit camera over one sprite whose animator plays the first clip of a library of two on start (4 frames at 6 fps, repeating); frames 2, 7, ..., 27 show clip frames 0, 1, 2, 3, 0, 1",
    kFrames, kWidth, kHeight, &Write, &Probes, {}, nullptr,
};
