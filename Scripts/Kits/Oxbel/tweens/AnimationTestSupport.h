#pragma once
// Real engine animation for the kit's tests, made as the data builder makes it: a legacy
// Animation whose clips each move the object's local x from 0 to the clip's length over that
// length (so x shows the sampled time), and an Animator over a controller of looping states that
// each play one such clip. The clips and controllers go into the given list of asset IDs.
#include <cstdint>
#include <string>
#include <vector>

namespace TrelmEngine
{
class Animation;
class Animator;
class GameObject;
} // namespace TrelmEngine

namespace OxbelTest
{
struct SlideClipShape
{
    std::string name;
    float length;
};

// Not playing automatically; the first clip is the default one.
TrelmEngine::Animation* AddLegacyAnimation(TrelmEngine::GameObject* object, const std::vector<SlideClipShape>& clips, std::vector<int32_t>& assets);
// States named after the clips, the first the default.
TrelmEngine::Animator* AddAnimatorOf(TrelmEngine::GameObject* object, const std::vector<SlideClipShape>& states, std::vector<int32_t>& assets);
// The object's local x.
float LocalX(TrelmEngine::GameObject* object);
} // namespace OxbelTest
