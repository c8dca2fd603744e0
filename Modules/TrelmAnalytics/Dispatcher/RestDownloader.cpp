/*
 * Records how a download ended in atomic flags that other threads can poll, then notifies the
 * listener, if there is one.
 */
#include "Modules/TrelmAnalytics/Dispatcher/RestDownloader.h"

uint64_t RestDownloader::Write(const void* bytes, uint64_t length)
{
    (void)bytes;
    return length;
}

void RestDownloader::OnComplete()
{
    Finish(false);
}

void RestDownloader::OnAbort()
{
    Finish(true);
}

void RestDownloader::Reset()
{
    m_Aborted.store(false, std::memory_order_release);
    m_Done.store(false, std::memory_order_release);
    m_StatusCode.store(0, std::memory_order_release);
}

void RestDownloader::Finish(bool aborted)
{
    // Stored before m_Done, so a thread that sees IsDone return true also reads the right
    // IsAborted.
    m_Aborted.store(aborted, std::memory_order_release);
    m_Done.store(true, std::memory_order_release);
    if (IRestDownloaderListener* listener = m_Listener)
        listener->OnDownloadFinished(*this);
}
