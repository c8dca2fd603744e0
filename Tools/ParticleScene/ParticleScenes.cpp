/*
 * Gathers the scene rows defined in the scenes' own source files into one table and answers
 * lookups by name and the list of names from it. Both functions walk the same array, so a scene
 * that can be found is also listed.
 */
#include "Tools/ParticleScene/ParticleScenes.h"

#include "Tools/SpriteKitScene/KitScene.h"
#include "Tools/SpriteKitScene/KitScenes.h"

#include <iterator>

// A const object at namespace scope is private to its source file by default, so both these
// declarations and the definitions need extern to link.
extern const KitScene kAnimatedScene;
extern const KitScene kBallisticScene;
extern const KitScene kBounceScene;
extern const KitScene kBoxBounceScene;
extern const KitScene kForcesScene;
extern const KitScene kMeshesScene;
extern const KitScene kMeshesCopiesScene;
extern const KitScene kSheetScene;
extern const KitScene kSparksScene;
extern const KitScene kSpritesScene;
extern const KitScene kTrailsScene;
extern const KitScene kTurbulenceScene;

namespace
{
// One row per scene; a new scene adds its `extern` above, its row here and its name to
// particle_scenes in CMakeLists.txt.
const KitScene* const kScenes[] = {
    &kBallisticScene,
    &kForcesScene,
    &kSparksScene,
    &kSheetScene,
    &kSpritesScene,
    &kTurbulenceScene,
    &kBounceScene,
    &kBoxBounceScene,
    &kTrailsScene,
    &kMeshesScene,
    &kMeshesCopiesScene,
    &kAnimatedScene,
};
} // namespace

const KitScene* FindParticleScene(const char* name)
{
    // std::size takes the length from the array itself, so a new row needs no count changed.
    return FindSceneIn(kScenes, std::size(kScenes), name);
}

std::string ParticleSceneNames()
{
    return SceneNamesIn(kScenes, std::size(kScenes));
}
