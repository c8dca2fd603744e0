#include "Scripts/Engine/Networking/TestSupport/FakeAnimatorTestSupport.h"

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"

#include <sstream>

namespace NetworkingTest
{
using namespace TrelmEngine;

int32_t FakeAnimator::Hash(const char* name)
{
    return Animator::StringToHash(Tarnix::String::New(name));
}

void FakeAnimator::Settle(const char* state, float time)
{
    inTransition = false;
    current = AnimatorStateInfo{};
    current.m_FullPath = Hash(state);
    current.m_NormalizedTime = time;
}

void FakeAnimator::BeginTransition(const char* transitionName, const char* nextState, float nextTime)
{
    inTransition = true;
    transition = AnimatorTransitionInfo{};
    transition.m_FullPath = Hash(transitionName);
    next = AnimatorStateInfo{};
    next.m_FullPath = Hash(nextState);
    next.m_NormalizedTime = nextTime;
}

Tarnix::ArrayOf<AnimatorControllerParameter*>* FakeAnimator::GetParameters(Animator*)
{
    auto* array = Tarnix::ArrayOf<AnimatorControllerParameter*>::New(static_cast<int32_t>(parameters.size()));
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        AnimatorControllerParameter* parameter = AnimatorControllerParameter::New();
        Tarnix::Collector::StoreReference(&parameter->m_Name, Tarnix::String::New(parameters[i].name.c_str()));
        parameter->m_Type = parameters[i].type;
        Tarnix::Collector::StoreReference(&(*array)[static_cast<int32_t>(i)], parameter);
    }
    return array;
}

void FakeAnimator::SetFloat(Animator*, int32_t id, float value)
{
    floats[id] = value;
    std::ostringstream text;
    text << "set " << id << " " << value;
    calls.push_back(text.str());
}

void FakeAnimator::SetInteger(Animator*, int32_t id, int32_t value)
{
    ints[id] = value;
    calls.push_back("set " + std::to_string(id) + " " + std::to_string(value));
}

void FakeAnimator::SetBool(Animator*, int32_t id, bool value)
{
    bools[id] = value;
    calls.push_back("set " + std::to_string(id) + (value ? " true" : " false"));
}

void FakeAnimator::SetTrigger(Animator*, int32_t id)
{
    triggers.push_back(id);
    calls.push_back("trigger " + std::to_string(id));
}

void FakeAnimator::Play(Animator*, int32_t stateHash, int32_t layer, float normalizedTime)
{
    std::ostringstream text;
    text << "play " << stateHash << " " << layer << " " << normalizedTime;
    calls.push_back(text.str());
    inTransition = false;
    current = AnimatorStateInfo{};
    current.m_FullPath = stateHash;
    current.m_NormalizedTime = normalizedTime;
}
} // namespace NetworkingTest
