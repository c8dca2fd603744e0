#pragma once
// Test bindings of the animation module's internal calls, bound under the natives' names in the
// engine script tests: a pretend legacy component whose state count, default clip and play
// answers the tests set, recording each call with its arguments, and raising as the engine's
// wrappers do (a destroyed receiver: NullReferenceException before anything is recorded; a state
// gone: "GetRef"; an index out of range: "Animation State out of bounds!").
#include "Scripts/Engine/Animation/Animation.h"

#include <functional>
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
// "<exception class>: <message>" of what the call raised, "" when it raised nothing.
std::string Raised(const std::function<void()>& call);

// Before the script runtime starts.
void BindAnimationTestCalls();
} // namespace AnimationTest
