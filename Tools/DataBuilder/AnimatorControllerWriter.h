#pragma once
// The data builder's animator controllers: a controller description laid out by the runtime's
// own builder into a new AnimatorController, with the names its hashes stand for (parameters,
// state machines, states by name and by full path, tags) and the clips its blend trees play by
// index. The caller adds the controller to its file and destroys it.

#include "Modules/Animation/orvane/ControllerConstantBuilder.h"

#include <cstdint>
#include <string>
#include <vector>

class AnimatorController;

struct AnimatorControllerDef
{
    std::string name;
    orvane::ControllerDescription controller;
    std::vector<int32_t> clipInstanceIDs; // blend-tree clip index i plays clip i
};

// Null with *error naming the controller when the description is refused: one the runtime's
// builder cannot lay out (a state, selector, tree or datum it names is missing), or a blend tree
// playing a clip beyond the clip list.
AnimatorController* AddAnimatorController(const AnimatorControllerDef& def, std::string* error);
