#include "Tools/LitScene/LitScenes.h"

#include "Tools/LitScene/LitSceneLayout.h"
#include "Tools/LitScene/LitSceneProbes.h"
#include "Tools/LitScene/LitSceneWriter.h"
#include "Tools/SpriteKitScene/KitScene.h"
#include "Tools/SpriteKitScene/KitScenes.h"

#include <iterator>

namespace
{
// Captured frame k shows frame count k + 1 (the start-up's frame comes before the first
// capture): with the sun the first capture and frame count 9; without it the dimmer's frame
// count 10, frame count 11 and the last capture.
constexpr int CaptureOf(int frameCount) { return frameCount - 1; }
const std::vector<int> kLitFrames = { 1, CaptureOf(kLitDimFrame - 1) };
const std::vector<int> kDimmedFrames = { CaptureOf(kLitDimFrame), CaptureOf(kLitDimFrame + 1), kLitSceneFrames };

bool WriteForward(KitSceneBuilder& builder, std::string& error) { return WriteLitScene(builder, false, false, error); }
bool WriteVertexLit(KitSceneBuilder& builder, std::string& error) { return WriteLitScene(builder, true, false, error); }
bool WriteShadows(KitSceneBuilder& builder, std::string& error) { return WriteLitScene(builder, false, true, error); }
std::vector<KitProbe> ForwardProbes() { return LitSceneProbes(false, false, kLitFrames, kDimmedFrames); }
std::vector<KitProbe> VertexLitProbes() { return LitSceneProbes(true, false, kLitFrames, kDimmedFrames); }
std::vector<KitProbe> ShadowProbes() { return LitSceneProbes(false, true, kLitFrames, kDimmedFrames); }

const std::vector<std::string> kOutput = { "lit: frame 10 Sun intensity 0" };

const KitScene kForward = {
    "forward",
    "a perspective camera over a ground plane, a red cube and a white sphere lit forward by a directional light, two point lights and a spot light (one per-pixel light a draw), the directional light turned off by a behaviour at frame 10",
    kLitSceneFrames, kLitSceneWidth, kLitSceneHeight, &WriteForward, &ForwardProbes, kOutput,
    nullptr, false, false, nullptr, nullptr, nullptr, nullptr, {}, 1,
};

const KitScene kVertexLit = {
    "vertex-lit",
    "the same scene drawn by the lit shader's vertex-lit fallback: all four lights per vertex",
    kLitSceneFrames, kLitSceneWidth, kLitSceneHeight, &WriteVertexLit, &VertexLitProbes, kOutput,
    nullptr, false, false, nullptr, nullptr, nullptr, nullptr, {}, 1,
};

KitScene MakeShadows()
{
    KitScene scene = {
        "shadows",
        "the forward scene with the directional light behind the shapes casting hard shadows towards the camera through its real-time shadow map, the directional light turned off at frame 10",
        kLitSceneFrames, kLitSceneWidth, kLitSceneHeight, &WriteShadows, &ShadowProbes, kOutput,
        nullptr, false, false, nullptr, nullptr, nullptr, nullptr, {}, 1,
    };
    scene.shadows = true;
    return scene;
}
const KitScene kShadows = MakeShadows();

// One row per variant; a new one adds its row here and its name to lit_scenes in
// CMakeLists.txt.
const KitScene* const kScenes[] = {
    &kForward,
    &kVertexLit,
    &kShadows,
};
} // namespace

const KitScene* FindLitScene(const char* name)
{
    return FindSceneIn(kScenes, std::size(kScenes), name);
}

std::string LitSceneNames()
{
    return SceneNamesIn(kScenes, std::size(kScenes));
}
