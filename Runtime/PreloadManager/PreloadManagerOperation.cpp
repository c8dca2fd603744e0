/*
 * Ignores reported timings unless a subclass overrides the report, and publishes state changes
 * with a release store that pairs with GetLoadState's acquire load.
 */
#include "Runtime/PreloadManager/PreloadManagerOperation.h"

void PreloadManagerOperation::ReportTimings(float perform, float integrateMainThread, float integrateTimeSliced, float total)
{
    (void)perform;
    (void)integrateMainThread;
    (void)integrateTimeSliced;
    (void)total;
}

void PreloadManagerOperation::SetLoadState(LoadState state)
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    m_LoadState.store(state, std::memory_order_release);
}
