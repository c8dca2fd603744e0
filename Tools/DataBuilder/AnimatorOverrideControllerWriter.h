#pragma once
// The data builder's override controllers: a base controller with some of its clips replaced,
// made into a new AnimatorOverrideController. The caller adds it to its file with its base and
// clips, and destroys it.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class AnimatorOverrideController;

struct AnimatorOverrideControllerDef
{
    std::string name;
    int32_t controllerInstanceID = 0;                 // the base controller
    std::vector<std::pair<int32_t, int32_t>> clips;   // (original clip, override clip) instance IDs
};

// Null with *error naming the override controller when it names no base controller or a record
// names no original clip.
AnimatorOverrideController* AddAnimatorOverrideController(const AnimatorOverrideControllerDef& def, std::string* error);
