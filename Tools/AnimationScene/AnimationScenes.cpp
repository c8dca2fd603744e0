#include "Tools/AnimationScene/AnimationScenes.h"

#include "Tools/SpriteKitScene/KitScene.h"
#include "Tools/SpriteKitScene/KitScenes.h"

#include <iterator>

extern const KitScene kLegacyClipsScene;
std::string LegacyClipsKeys();
extern const KitScene kAnimatorStatesScene;
std::string AnimatorStatesKeys();
extern const KitScene kHumanoidScene;
std::string HumanoidKeys();

namespace
{
// One row per scene; a new scene adds its `extern` above, its row here and its name to
// animation_scenes in CMakeLists.txt.
const KitScene* const kScenes[] = {
    &kLegacyClipsScene,
    &kAnimatorStatesScene,
    &kHumanoidScene,
};
// Each row's keys file, in the rows' order.
std::string (*const kKeys[])() = {
    &LegacyClipsKeys,
    &AnimatorStatesKeys,
    &HumanoidKeys,
};
static_assert(std::size(kKeys) == std::size(kScenes));
} // namespace

const KitScene* FindAnimationScene(const char* name)
{
    return FindSceneIn(kScenes, std::size(kScenes), name);
}

std::string AnimationSceneKeys(const KitScene& scene)
{
    for (size_t i = 0; i < std::size(kScenes); ++i)
        if (kScenes[i] == &scene)
            return kKeys[i]();
    return std::string();
}

std::string AnimationSceneNames()
{
    return SceneNamesIn(kScenes, std::size(kScenes));
}
