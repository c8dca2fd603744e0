#pragma once
// The animation-driven components' test listener ("OxbelTests"): its methods, called by callback
// lists and messages, record the call with the object's name and then run what the test set
// (destroying the caller, starting another play...). Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

#include <functional>
#include <string>
#include <vector>

namespace Tarnix
{
class Image;
}

namespace OxbelTest
{
namespace TE = TrelmEngine;

class AnimationListener : public TE::MonoBehaviour
{
    TARNIX_CLASS(AnimationListener, TE::MonoBehaviour)
public:
    // "<object> finished".
    void Finished();
    // "<object> message".
    void OnFinishMessage();
    // "<object> changed <the current toggle's object> <its value>", or "<object> changed none".
    void Changed();
    // "<object> legacy <value>": the older toggle message.
    void OnToggleChanged(bool value);
    // A toggle's validator: answers `allow`.
    bool Validate(bool choice);

    static inline bool allow = true;

    static inline std::vector<std::string> calls;
    // Run after each recorded call; cleared by the tests' fixture.
    static inline std::function<void(AnimationListener*)> then;

private:
    void Record(const std::string& call);
};

void RegisterAnimationTestScripts(Tarnix::Image* game);
} // namespace OxbelTest
