/*
 * Keeps up to ten files open and finds them by exact path string. A counter raised on each lookup
 * stamps the slot that is returned, so the smallest stamp marks the slot to reuse and stamp 0 a
 * free one.
 */
#include "Runtime/File/OpenFileCache.h"

#include "Runtime/Logging/LogTiers.h"

#define TRELM_LOG_SOURCE "Runtime/File/OpenFileCache.cpp"

OpenFileCache::OpenFileCache() : m_Stamps(), m_UseCounter(0)
{
}

OpenFileCache::~OpenFileCache()
{
    for (int slot = 0; slot < kSlotCount; ++slot)
        CloseSlot(slot);
}

void OpenFileCache::CloseSlot(int slot)
{
    if (m_Files[slot].IsOpen())
        m_Files[slot].Close();
    m_Paths[slot].deallocate();
    m_Stamps[slot] = 0;
}

File* OpenFileCache::OpenCached(const char* path)
{
    ++m_UseCounter;
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (m_Stamps[slot] != 0 && m_Paths[slot].EqualsCString(path))
        {
            m_Stamps[slot] = m_UseCounter;
            // The pointer is into the slot itself: a later call that reuses the slot closes the
            // file behind it.
            return &m_Files[slot];
        }

    int oldest = 0;
    // Free slots have stamp 0 and so go before used ones; on a tie the lowest index wins, so an
    // empty cache fills from slot 0 upwards.
    for (int slot = 1; slot < kSlotCount; ++slot)
        if (m_Stamps[slot] < m_Stamps[oldest])
            oldest = slot;
    CloseSlot(oldest);

    if (m_Files[oldest].Open(path, kFileOpenRead, 0))
    {
        m_Stamps[oldest] = m_UseCounter;
        m_Paths[oldest].assign(path);
        return &m_Files[oldest];
    }
    TRELM_ERROR("Could not open file %s for read", path);
    CloseSlot(oldest);
    return nullptr;
}

void OpenFileCache::Close(const char* path)
{
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (m_Stamps[slot] != 0 && m_Paths[slot].EqualsCString(path))
        {
            CloseSlot(slot);
            return;
        }
}
