/*
 * Holds an operation's single completion hook, which is used up either by running it or by
 * cancelling it. Both ways empty the hook before calling out, so it cannot run twice.
 */
#include "Runtime/PreloadManager/AsyncOperation.h"

#include "Runtime/BaseClasses/Object.h"

// Replaces a hook already set without running its clean-up. A null completion counts as no hook,
// so a clean-up given with it never runs.
void AsyncOperation::SetCompletion(CompletionFunction completion, CleanupFunction cleanup, void* userData, int32_t targetInstanceID)
{
    m_Completion = completion;
    m_Cleanup = cleanup;
    m_UserData = userData;
    m_Target = targetInstanceID;
}

void AsyncOperation::InvokeCoroutine()
{
    if (m_Completion == nullptr)
        return;
    // Cleared first: a completion that drops the last other reference must not see it again.
    const CompletionFunction completion = m_Completion;
    const CleanupFunction cleanup = m_Cleanup;
    m_Completion = nullptr;
    m_Cleanup = nullptr;
    // The target is kept as an ID and looked up only now, as it may be gone by the time the work
    // completes.
    completion(m_Target != 0 ? Object::IDToPointer(m_Target) : nullptr, m_UserData);
    if (cleanup != nullptr)
        cleanup(m_UserData);
}

void AsyncOperation::CancelCompletion()
{
    if (m_Completion == nullptr)
        return;
    const CleanupFunction cleanup = m_Cleanup;
    m_Completion = nullptr;
    m_Cleanup = nullptr;
    if (cleanup != nullptr)
        cleanup(m_UserData);
}
