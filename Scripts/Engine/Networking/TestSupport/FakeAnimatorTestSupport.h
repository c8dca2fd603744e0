#pragma once
// An animator stand-in for NetworkAnimator's tests: parameters of the four types in order,
// values by id, layer 0's current and next state (full path hash, normalized time) and its
// transition, and a record of what was played and triggered. Install it in a component with
// NetworkAnimator::UseAccess. Main thread.
#include "Scripts/Engine/Networking/Components/AnimatorAccess.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace NetworkingTest
{
class FakeAnimator final : public TrelmEngine::Networking::AnimatorAccess
{
public:
    struct Parameter
    {
        std::string name;
        TrelmEngine::AnimatorControllerParameterType type;
    };
    // The engine's hash of a state, transition or parameter name.
    static int32_t Hash(const char* name);

    void AddParameter(const char* name, TrelmEngine::AnimatorControllerParameterType type) { parameters.push_back({name, type}); }
    // Settled in the state at the normalized time: no transition.
    void Settle(const char* state, float time);
    // In the transition from the current state towards the next one.
    void BeginTransition(const char* transitionName, const char* nextState, float nextTime);

    Tarnix::ArrayOf<TrelmEngine::AnimatorControllerParameter*>* GetParameters(TrelmEngine::Animator* animator) override;
    float GetFloat(TrelmEngine::Animator*, int32_t id) override { return floats[id]; }
    void SetFloat(TrelmEngine::Animator*, int32_t id, float value) override;
    int32_t GetInteger(TrelmEngine::Animator*, int32_t id) override { return ints[id]; }
    void SetInteger(TrelmEngine::Animator*, int32_t id, int32_t value) override;
    bool GetBool(TrelmEngine::Animator*, int32_t id) override { return bools[id]; }
    void SetBool(TrelmEngine::Animator*, int32_t id, bool value) override;
    void SetTrigger(TrelmEngine::Animator*, int32_t id) override;
    bool IsInTransition(TrelmEngine::Animator*, int32_t layer) override { return layer == 0 && inTransition; }
    TrelmEngine::AnimatorStateInfo CurrentState(TrelmEngine::Animator*, int32_t) override { return current; }
    TrelmEngine::AnimatorStateInfo NextState(TrelmEngine::Animator*, int32_t) override { return inTransition ? next : TrelmEngine::AnimatorStateInfo{}; }
    TrelmEngine::AnimatorTransitionInfo Transition(TrelmEngine::Animator*, int32_t) override { return transition; }
    // Recorded in calls as "play <hash> <layer> <time>", and the state becomes current.
    void Play(TrelmEngine::Animator*, int32_t stateHash, int32_t layer, float normalizedTime) override;

    std::vector<Parameter> parameters;
    std::map<int32_t, float> floats;
    std::map<int32_t, int32_t> ints;
    std::map<int32_t, bool> bools;
    std::vector<int32_t> triggers;
    // "set <id> <value>", "trigger <id>" and "play ..." in call order.
    std::vector<std::string> calls;
    TrelmEngine::AnimatorStateInfo current{};
    TrelmEngine::AnimatorStateInfo next{};
    TrelmEngine::AnimatorTransitionInfo transition{};
    bool inTransition = false;
};
} // namespace NetworkingTest
