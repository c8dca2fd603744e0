#pragma once
// Test bindings of the animation module's internal calls, bound under the natives' names in the
// engine script tests: a pretend legacy component whose state count, default clip and play
// answers the tests set, a pretend animator with parameters by id and state records, and
// pretend playables behind handles; each records the calls it gets with their arguments and
// raises as the engine's wrappers do (a destroyed receiver: NullReferenceException before
// anything is recorded; a state gone: "GetRef"; an index out of range: "Animation State out of
// bounds!"; a null or stale playable handle: the argument errors).
#include "Scripts/Engine/Animation/Animation.h"
#include "Scripts/Engine/Animation/Animator.h"
#include "Scripts/Engine/Core/Playables.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace AnimationTest
{
// What a component wrapper's native pointer points at.
struct FakeAnimation
{
    int32_t stateCount = 0;
    bool hasDefaultClip = false;
    // The state names that play.
    std::vector<std::string> clips;
    // "<call> <arguments>", in call order.
    std::vector<std::string> calls;
    // Per state: the time and speed the state calls read and write.
    std::vector<float> times = std::vector<float>(8, 0.0f);
    std::vector<float> speeds = std::vector<float>(8, 1.0f);
};

// A wrapper of the script class over the fake; destroyed when fake is null.
TrelmEngine::Animation* NewAnimation(FakeAnimation* fake);

// What an animator wrapper's native pointer points at. Parameters by id; a parameter of another
// type than the call's, or no parameter, is ignored as the engine ignores it.
struct FakeAnimator
{
    std::map<int32_t, float> floats;
    std::map<int32_t, bool> bools;
    std::map<int32_t, int32_t> ints;
    std::map<int32_t, int32_t> triggers; // id -> set (1) or reset (0)
    TrelmEngine::AnimatorStateInfo current{};
    TrelmEngine::AnimatorStateInfo next{};
    TrelmEngine::AnimatorTransitionInfo transition{};
    bool inTransition = false;
    // Whether the value a query got was all zero before the engine filled it.
    bool receivedZeroed = false;
    struct Parameter
    {
        std::string name;
        TrelmEngine::AnimatorControllerParameterType type;
        float defaultFloat;
        int32_t defaultInt;
        bool defaultBool;
    };
    std::vector<Parameter> parameters;
    // "<call> <arguments>", in call order: the engine work done.
    std::vector<std::string> calls;
};
TrelmEngine::Animator* NewAnimator(FakeAnimator* fake);
// CRC-32 of the UTF-8 bytes as the engine's hash (the test binding's own, not zlib's).
int32_t EngineHash(const char* text);

// A playable behind a handle: its script class and the version live handles carry.
struct FakePlayable
{
    Tarnix::Class* type = nullptr;
    uint32_t version = 2;
};
TrelmEngine::Playables::PlayableHandle HandleOf(FakePlayable& playable, uint32_t version);
TrelmEngine::Playables::PlayableHandle HandleOf(FakePlayable& playable);
// "<exception class>: <message>" of what the call raised, "" when it raised nothing.
std::string Raised(const std::function<void()>& call);

// Before the script runtime starts.
void BindAnimationTestCalls();
} // namespace AnimationTest
