// The animator's parameters and state queries: every call fans out to the controller playables
// its bound outputs reach (setters to all, their codes ORed; getters and queries to the first).

#include "Modules/Animation/Animator.h"

#include "Modules/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Utilities/CRC32.h"

#include <cstring>

namespace
{
// The code of a call on an animator with no bound output.
constexpr int32_t kParameterNoOutputs = 64;
} // namespace

// Hashes the name's bytes without the terminator. The 32-bit hash is carried as a signed id, so it
// may be negative; the calls below cast it back to uint32_t, which restores the same bits. A null
// name gives 0.
int32_t Animator::StringToHash(const char* name)
{
    if (name == nullptr)
        return 0;
    return int32_t(CRC32::End(CRC32::UpdateBytes(CRC32::Begin(), name, std::strlen(name))));
}

// Shared path of all the setters. The list is refreshed before the loop because it holds raw
// pointers, and a playable destroyed since the last gathering would otherwise be called.
template<class F>
int32_t Animator::SetOnEveryPlayable(F&& set)
{
    if (m_BoundOutputs.empty())
        return kParameterNoOutputs;
    // A playable's answer calls nothing out, so the list stays as it is once current.
    RefreshControllerPlayables();
    // Codes are combined bit by bit: if one playable returns 0 and another a non-zero code, the
    // caller gets that code, but not which playable it came from.
    int32_t code = 0;
    for (AnimatorControllerPlayable* playable : m_ControllerPlayables)
        code |= set(*playable);
    return code;
}

// Getters and queries are const, so unlike the setters they can't refresh the member list. They
// use it while it is current and otherwise work from a temporary one.
AnimatorControllerPlayable* Animator::FirstControllerPlayable() const
{
    if (m_BoundOutputs.empty())
        return nullptr;
    // The list is current as long as the topology count it was gathered at has not moved. Only
    // then may its pointers be used.
    if (m_ControllerPlayablesAt == DirectorManager::GetTopologyChangeCount())
        return m_ControllerPlayables.empty() ? nullptr : m_ControllerPlayables[0];
    // The list may hold a playable gone since: the query gathers afresh.
    dynamic_array<AnimatorControllerPlayable*> playables(kMemTempAlloc);
    // The result lives in this call alone. Until a setter or Play refreshes the member list, each
    // query after a topology change gathers again.
    GatherControllerPlayables(playables);
    return playables.empty() ? nullptr : playables[0];
}

int32_t Animator::SetFloat(int32_t id, float value)
{
    return SetOnEveryPlayable([&](AnimatorControllerPlayable& p) { return p.SetFloat(uint32_t(id), value); });
}

int32_t Animator::SetBool(int32_t id, bool value)
{
    return SetOnEveryPlayable([&](AnimatorControllerPlayable& p) { return p.SetBool(uint32_t(id), value); });
}

int32_t Animator::SetInteger(int32_t id, int32_t value)
{
    return SetOnEveryPlayable([&](AnimatorControllerPlayable& p) { return p.SetInteger(uint32_t(id), value); });
}

int32_t Animator::SetTrigger(int32_t id)
{
    return SetOnEveryPlayable([&](AnimatorControllerPlayable& p) { return p.SetTrigger(uint32_t(id)); });
}

int32_t Animator::ResetTrigger(int32_t id)
{
    return SetOnEveryPlayable([&](AnimatorControllerPlayable& p) { return p.ResetTrigger(uint32_t(id)); });
}

int32_t Animator::GetFloat(int32_t id, float& value) const
{
    // Set before the lookup, so the caller reads 0 and not an uninitialised value when there is no
    // playable to ask.
    value = 0.0f;
    const AnimatorControllerPlayable* playable = FirstControllerPlayable();
    return playable != nullptr ? playable->GetFloat(uint32_t(id), value) : kParameterNoOutputs;
}

int32_t Animator::GetBool(int32_t id, bool& value) const
{
    value = false;
    const AnimatorControllerPlayable* playable = FirstControllerPlayable();
    return playable != nullptr ? playable->GetBool(uint32_t(id), value) : kParameterNoOutputs;
}

int32_t Animator::GetInteger(int32_t id, int32_t& value) const
{
    value = 0;
    const AnimatorControllerPlayable* playable = FirstControllerPlayable();
    return playable != nullptr ? playable->GetInteger(uint32_t(id), value) : kParameterNoOutputs;
}

dynamic_array<AnimatorControllerParameter> Animator::GetParameters() const
{
    const AnimatorControllerPlayable* playable = FirstControllerPlayable();
    // Without a playable the list is empty, and the caller gets no code to tell that from a
    // controller without parameters.
    return playable != nullptr ? playable->GetParameters() : dynamic_array<AnimatorControllerParameter>(kMemAnimation);
}

bool Animator::IsInTransition(int32_t layer) const
{
    const AnimatorControllerPlayable* playable = FirstControllerPlayable();
    return playable != nullptr && playable->IsInTransition(layer);
}

bool Animator::GetAnimatorStateInfo(int32_t layer, int32_t selector, AnimatorStateInfo& info) const
{
    const AnimatorControllerPlayable* playable = FirstControllerPlayable();
    // False without a playable, and info is then left untouched, so callers must check the result
    // before reading it.
    return playable != nullptr && playable->GetAnimatorStateInfo(layer, selector, info);
}

bool Animator::GetAnimatorTransitionInfo(int32_t layer, AnimatorTransitionInfo& info) const
{
    const AnimatorControllerPlayable* playable = FirstControllerPlayable();
    return playable != nullptr && playable->GetAnimatorTransitionInfo(layer, info);
}

void Animator::Play(int32_t layer, int32_t stateID, float normalizedTime, float transitionDuration, float transitionTime)
{
    // Play returns nothing, so a call on an animator that is not valid is dropped silently.
    if (!IsValid())
        return;
    // Refreshed for the same reason as in the setters: the loop calls through raw pointers.
    RefreshControllerPlayables();
    for (AnimatorControllerPlayable* playable : m_ControllerPlayables)
        playable->Play(layer, uint32_t(stateID), normalizedTime, transitionDuration, transitionTime);
}
