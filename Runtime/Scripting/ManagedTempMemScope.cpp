/*
 * Keeps a per-thread chain of open scopes without allocating: each enabled scope saves the
 * thread's current pointer when it opens and writes it back when it closes, so closing has to run
 * in reverse order.
 */
#include "Runtime/Scripting/ManagedTempMemScope.h"

#include "Runtime/Logging/LogAssert.h"

namespace
{
thread_local ManagedTempMemScope* t_CurrentScope = nullptr;
}

ManagedTempMemScope::ManagedTempMemScope(bool enabled)
    : m_Previous(nullptr)
    , m_Enabled(enabled)
{
    if (!m_Enabled)
        return;
    m_Previous = t_CurrentScope;
    t_CurrentScope = this;
}

ManagedTempMemScope::~ManagedTempMemScope()
{
    if (!m_Enabled)
        return;
    TRELM_ASSERT_MSG(t_CurrentScope == this, "ManagedTempMemScope closed out of order or on another thread");
    t_CurrentScope = m_Previous;
}

ManagedTempMemScope* ManagedTempMemScope::GetCurrent()
{
    return t_CurrentScope;
}
