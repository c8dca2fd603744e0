/*
 * Keeps the table of kit scenes, finds one by name, and turns a scene's settings and expectations
 * into line-based text. FindKitScene and KitSceneNames pass the table to FindSceneIn and
 * SceneNamesIn, which take an array of scene pointers with its length and keep no state.
 * KitProbeText reads one scene: first its fixed settings, then the vectors its callbacks make, a
 * null callback standing for none. Each record is one line that starts with a keyword.
 */
#include "Tools/SpriteKitScene/KitScenes.h"

#include "Tools/SpriteKitScene/KitScene.h"

#include <climits>
#include <cstring>
#include <iterator>

// A namespace-scope const has internal linkage unless declared extern, so each definition needs
// extern as well, or the table's reference will not link. The table takes only addresses, so it
// does not depend on the scenes having been initialised first.
extern const KitScene kSpriteSwitchScene;
extern const KitScene kSpriteVisibilityScene;
extern const KitScene kTileMapScene;
extern const KitScene kProgressSizerScene;
extern const KitScene kStaticBatchScene;
extern const KitScene kSpriteAnimationScene;
extern const KitScene kShapedSpritesScene;
extern const KitScene kTextMeshScene;
extern const KitScene kLegacyTextMeshScene;
extern const KitScene kUITapsScene;
extern const KitScene kWidgetPanelsScene;
extern const KitScene kWidgetClipsScene;
extern const KitScene kWidgetLinearScene;
extern const KitScene kWidgetSpritesScene;
extern const KitScene kWidgetLabelsScene;
extern const KitScene kWidgetPlacementScene;
extern const KitScene kWidgetTouchesScene;
extern const KitScene kGameCenterScene;
extern const KitScene kPhysicsTapsScene;
extern const KitScene kPhysicsDropScene;
extern const KitScene kMouseEventsScene;
extern const KitScene kGLLinesScene;
extern const KitScene kLineColoursScene;
extern const KitScene kVisualiserLinesScene;
extern const KitScene kWidgetMenuScene;
extern const KitScene kWidgetPopupScene;
extern const KitScene kWidgetScrollScene;
extern const KitScene kWidgetDropScene;
extern const KitScene kWidgetEffectsScene;
extern const KitScene kWidgetPickerScene;
extern const KitScene kWidgetTogglesScene;
extern const KitScene kVRCubeScene;
extern const KitScene kVRCubeLegacyScene;
extern const KitScene kVRHeadScene;
extern const KitScene kVRCubeVuforiaScene;
extern const KitScene kVRCubeCardboardScene;
extern const KitScene kVRGridScene;
extern const KitScene kNetVisualiserHostScene;
extern const KitScene kNetVisualiserClientScene;

namespace
{
// One row per scene; a new scene adds its `extern` above and its row here.
const KitScene* const kScenes[] = {
    &kSpriteSwitchScene,
    &kSpriteVisibilityScene,
    &kTileMapScene,
    &kProgressSizerScene,
    &kStaticBatchScene,
    &kSpriteAnimationScene,
    &kShapedSpritesScene,
    &kTextMeshScene,
    &kLegacyTextMeshScene,
    &kUITapsScene,
    &kWidgetPanelsScene,
    &kWidgetClipsScene,
    &kWidgetLinearScene,
    &kWidgetSpritesScene,
    &kWidgetPlacementScene,
    &kWidgetLabelsScene,
    &kWidgetTouchesScene,
    &kWidgetMenuScene,
    &kWidgetPopupScene,
    &kWidgetScrollScene,
    &kWidgetDropScene,
    &kWidgetEffectsScene,
    &kWidgetPickerScene,
    &kWidgetTogglesScene,
    &kPhysicsTapsScene,
    &kPhysicsDropScene,
    &kMouseEventsScene,
    &kGLLinesScene,
    &kLineColoursScene,
    &kVisualiserLinesScene,
    // Last: its own run script (RunGameCenterScene.cmake), not one of kit_scenes.
    &kGameCenterScene,
    // Their own run scripts too (RunVRCubeScene.cmake, RunVRHeadScene.cmake, RunVRBackEndScenes.cmake: with the fake VR device).
    &kVRCubeScene,
    &kVRCubeLegacyScene,
    &kVRHeadScene,
    &kVRCubeVuforiaScene,
    &kVRCubeCardboardScene,
    // Its own run script (RunVRGridScene.cmake: the fake VR device's lenses).
    &kVRGridScene,
    // Their own run script (RunNetVisualiserScenes.sh: two players, a host and its client).
    &kNetVisualiserHostScene,
    &kNetVisualiserClientScene,
};
} // namespace

// Matches the whole name, case included, and the first match wins, so a duplicate name would hide
// the later scene. Neither name nor a scene's own name may be null, as strcmp reads both.
const KitScene* FindSceneIn(const KitScene* const* scenes, size_t count, const char* name)
{
    for (size_t i = 0; i < count; ++i)
        if (std::strcmp(scenes[i]->name, name) == 0)
            return scenes[i];
    return nullptr;
}

std::string SceneNamesIn(const KitScene* const* scenes, size_t count)
{
    std::string names;
    // The separator goes before every name but the first, so scenes A and B give "A, B" and an
    // empty table gives an empty string.
    for (size_t i = 0; i < count; ++i)
        names += (names.empty() ? "" : ", ") + std::string(scenes[i]->name);
    return names;
}

const KitScene* FindKitScene(const char* name)
{
    return FindSceneIn(kScenes, std::size(kScenes), name);
}

std::string KitSceneNames()
{
    return SceneNamesIn(kScenes, std::size(kScenes));
}

std::string KitProbeText(const KitScene& scene)
{
    std::string text = "frames " + std::to_string(scene.frames) + "\nscreen " + std::to_string(scene.width) + "x" + std::to_string(scene.height) + "\n";
    for (const std::string& line : scene.output)
        text += "output " + line + "\n";
    if (scene.orderedOutput)
        text += "ordered\n";
    // Null leaves the line out, while an empty prefix would still write one.
    if (scene.exactOutputPrefix != nullptr)
        text += std::string("exact ") + scene.exactOutputPrefix + "\n";
    for (const std::string& entry : scene.logged)
        text += "logged " + entry + "\n";
    for (const std::string& entry : scene.preferences)
        text += "preference " + entry + "\n";
    // Either callback is enough to write the input header, even when the vector it returns is
    // empty.
    if (scene.touches != nullptr || scene.inputLines != nullptr)
    {
        // The host's input file: view points from the top left, a point a pixel; the touches and
        // the other lines merged by tick.
        text += "input trelm-input 1\ninput screen " + std::to_string(scene.width) + " " + std::to_string(scene.height) + " 1 0 0 0 0\n";
        const std::vector<KitTouch> touches = scene.touches != nullptr ? scene.touches() : std::vector<KitTouch>();
        const std::vector<KitInputLine> lines = scene.inputLines != nullptr ? scene.inputLines() : std::vector<KitInputLine>();
        size_t next = 0;
        auto linesBefore = [&](int tick) {
            for (; next < lines.size() && lines[next].tick < tick; ++next)
                text += "input " + std::to_string(lines[next].tick) + " " + lines[next].line + "\n";
        };
        for (const KitTouch& touch : touches)
        {
            linesBefore(touch.tick);
            // The scene counts y from the bottom and the input file from the top: on a screen 480
            // high, y 100 is written as 380. The tap count is added only from 2 up.
            text += "input " + std::to_string(touch.tick) + " touch " + std::to_string(touch.finger) + " " + std::to_string(touch.phase) + " " +
                    std::to_string(touch.x) + " " + std::to_string(scene.height - touch.y) +
                    (touch.taps > 1 ? " tap " + std::to_string(touch.taps) : std::string()) + "\n";
        }
        // Flushes the lines left after the last touch, or all of them when there are no touches.
        linesBefore(INT_MAX);
    }
    const std::vector<KitProbe> pixels = scene.probes != nullptr ? scene.probes() : std::vector<KitProbe>();
    for (const KitProbe& probe : pixels)
        text += "probe " + std::to_string(probe.frame) + " " + std::to_string(probe.x) + " " + std::to_string(probe.y) + " " + std::to_string(probe.r) + " " +
                std::to_string(probe.g) + " " + std::to_string(probe.b) + " " + std::to_string(probe.a) + " " + std::to_string(probe.tolerance) + " " +
                probe.what + "\n";
    const std::vector<KitInkProbe> inks = scene.inkProbes != nullptr ? scene.inkProbes() : std::vector<KitInkProbe>();
    // Ends with a space so that the next field can follow directly: x 10, y 20, 30 wide and 40
    // high gives "10 20 30 40 ".
    auto rect = [](const KitPixelRect& r) {
        return std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " + std::to_string(r.height) + " ";
    };
    // Two rectangles go into each record: the area before the background and tolerance, the ink's
    // own after them and before the slack.
    for (const KitInkProbe& ink : inks)
        text += "ink " + std::to_string(ink.frame) + " " + rect(ink.area) + std::to_string(ink.background.r) + " " + std::to_string(ink.background.g) + " " +
                std::to_string(ink.background.b) + " " + std::to_string(ink.background.a) + " " + std::to_string(ink.tolerance) + " " + rect(ink.ink) +
                std::to_string(ink.slack) + " " + ink.what + "\n";
    // The callback's vector is a temporary, which the range-based for keeps alive until the loop
    // ends.
    if (scene.countProbes != nullptr)
        for (const KitCountProbe& count : scene.countProbes())
            text += "count " + std::to_string(count.frame) + " " + rect(count.area) + std::to_string(count.channel) + " " + std::to_string(count.min) + " " +
                    std::to_string(count.max) + " " + count.what + "\n";
    return text;
}
