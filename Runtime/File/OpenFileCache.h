#pragma once
// Ten files kept open for reading, the least recently used one replaced first. Not thread safe:
// each cache is used under its owner's mutex.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"

#include <cstdint>

class OpenFileCache
{
public:
    static constexpr int kSlotCount = 10;

    OpenFileCache();
    OpenFileCache(const OpenFileCache&) = delete;
    OpenFileCache& operator=(const OpenFileCache&) = delete;
    ~OpenFileCache();

    // The open file of path, opening it in the least recently used slot when needed; null (and
    // "Could not open file %s for read" logged) when it cannot be opened.
    File* OpenCached(const char* path);
    // Closes path's file when the cache holds it.
    void Close(const char* path);
    // The slot's path ("" when free) and stamp (0 when free), for tests.
    const core::string& SlotPath(int slot) const { return m_Paths[slot]; }
    uint32_t SlotStamp(int slot) const { return m_Stamps[slot]; }

private:
    void CloseSlot(int slot);

    File m_Files[kSlotCount];
    core::string m_Paths[kSlotCount];
    uint32_t m_Stamps[kSlotCount];
    uint32_t m_UseCounter;
};
