/*
 * Gathers the canvas scene rows, defined in other files, into one table of pointers that both the
 * lookup by name and the list of names read, so a scene missing from the table is reachable by
 * neither.
 */
#include "Tools/CanvasScene/CanvasScenes.h"

#include "Tools/SpriteKitScene/KitScene.h"
#include "Tools/SpriteKitScene/KitScenes.h"

#include <iterator>

// A namespace-scope const has internal linkage by default, so each scene's definition must say
// `extern` too, or the table's reference to it fails to link.
extern const KitScene kUIEventsScene;
extern const KitScene kUIMasksScene;
extern const KitScene kCanvasTextScene;
extern const KitScene kFaderScene;
extern const KitScene kFaderQuickScene;
extern const KitScene kFaderNoCanvasScene;
extern const KitScene kFaderRefusedScene;
extern const KitScene kCanvasButtonScene;
extern const KitScene kCanvasControlsScene;
extern const KitScene kCanvasInputScene;
extern const KitScene kCanvasScalerScene;
extern const KitScene kCanvasScalerWideScene;
extern const KitScene kCanvasNavigationScene;
extern const KitScene kCanvasAnimatorScene;

namespace
{
// One row per scene; a new scene adds its `extern` above, its row here and its name to
// canvas_scenes in CMakeLists.txt.
const KitScene* const kScenes[] = {
    &kUIEventsScene,
    &kUIMasksScene,
    &kCanvasTextScene,
    &kCanvasButtonScene,
    &kCanvasControlsScene,
    &kCanvasInputScene,
    &kCanvasScalerScene,
    &kCanvasScalerWideScene,
    &kCanvasNavigationScene,
    &kCanvasAnimatorScene,
    &kFaderScene,
    &kFaderQuickScene,
    &kFaderNoCanvasScene,
    &kFaderRefusedScene,
};
} // namespace

const KitScene* FindCanvasScene(const char* name)
{
    // The count comes from the array itself, so adding a row needs no change here.
    return FindSceneIn(kScenes, std::size(kScenes), name);
}

std::string CanvasSceneNames()
{
    return SceneNamesIn(kScenes, std::size(kScenes));
}
