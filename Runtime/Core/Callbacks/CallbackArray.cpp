/*
 * Keeps the entries of a callback list in registration order, with the function types erased.
 * Outside an invocation a removal closes the gap at once. During one the entry is only blanked,
 * and EndInvoke compacts the list when the outermost invocation ends, so the indexes in use stay
 * valid.
 */
#include "Runtime/Core/Callbacks/CallbackArray.h"

#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Logging/LogRecord.h"

#define TRELM_LOG_SOURCE "Runtime/Core/Callbacks/CallbackArray"

void CallbackArrayBase::RegisterErased(ErasedFunction plain, ErasedFunction withUserData, const void* userData)
{
    if (plain == nullptr && withUserData == nullptr)
        return;
    if (m_Count >= kMaxCallback)
    {
        TRELM_LOG_MODE(LogMode::kFatalError, 191, 0, "Callback registration failed. Increase kMaxCallback.");
        return;
    }
    Entry& entry = m_Entries[m_Count++];
    entry.userData = userData;
    // Records which signature the erased pointer had, since Invoke must cast it back to that type
    // before calling it.
    entry.withUserData = plain == nullptr;
    entry.function = plain != nullptr ? plain : withUserData;
}

void CallbackArrayBase::UnregisterErased(ErasedFunction function, const void* userData)
{
    if (function == nullptr)
        return;
    for (int i = 0; i < m_Count; ++i)
    {
        Entry& entry = m_Entries[i];
        if (entry.function != function || entry.userData != userData)
            continue;
        entry = Entry();
        if (m_Invoking == this)
        {
            // The invocation walks the entries by index: compact when it is done.
            m_RemovalPending = true;
            return;
        }
        // Shifting down, rather than moving the last entry into the gap, preserves the calling
        // order.
        for (int j = i + 1; j < m_Count; ++j)
            m_Entries[j - 1] = m_Entries[j];
        --m_Count;
        m_Entries[m_Count] = Entry();
        return;
    }
}

bool CallbackArrayBase::IsRegisteredErased(ErasedFunction function, const void* userData) const
{
    for (int i = 0; i < m_Count; ++i)
    {
        if (m_Entries[i].function == function && m_Entries[i].userData == userData)
            return true;
    }
    return false;
}

bool CallbackArrayBase::BeginInvoke()
{
    // Only the first of several nested calls sees null here; its result must be handed to the
    // matching EndInvoke.
    bool outermost = m_Invoking == nullptr;
    m_Invoking = this;
    return outermost;
}

void CallbackArrayBase::EndInvoke(bool outermost)
{
    // A nested invocation (a callback raising its own event) leaves compaction to the outer
    // one, whose index would otherwise skip entries.
    if (!outermost)
        return;
    if (m_RemovalPending)
    {
        // Moves the live entries forward in order: A, blank, B becomes A, B with a count of 2, and
        // the leftover slot is reset.
        int kept = 0;
        for (int i = 0; i < m_Count; ++i)
        {
            if (m_Entries[i].function != nullptr)
                m_Entries[kept++] = m_Entries[i];
        }
        for (int i = kept; i < m_Count; ++i)
            m_Entries[i] = Entry();
        m_Count = kept;
        m_RemovalPending = false;
    }
    m_Invoking = nullptr;
}
