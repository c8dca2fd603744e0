#pragma once
// Engine animators for the networking tests: one controller (Speed float 0.5, Lives int 3,
// Grounded bool; states Idle and Run over a one-second clip) and real Animator components over
// it. Its own folder, so that the engine headers it needs stay out of the script tests' batches.
// Main thread.
#include <memory>

namespace TrelmEngine
{
class Animator;
class GameObject;
}

namespace NetworkingTest
{
class EngineAnimators
{
public:
    EngineAnimators();
    ~EngineAnimators();
    EngineAnimators(const EngineAnimators&) = delete;
    EngineAnimators& operator=(const EngineAnimators&) = delete;

    // A new engine Animator on the object over the controller, as its script wrapper.
    TrelmEngine::Animator* AddTo(TrelmEngine::GameObject* object);

private:
    // The engine objects made (no engine name here: this header joins the script tests).
    struct Made;
    std::unique_ptr<Made> m_Made;
};
} // namespace NetworkingTest
