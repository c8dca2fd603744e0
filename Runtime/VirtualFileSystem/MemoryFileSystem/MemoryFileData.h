#pragma once
// The bytes behind memory files, shared by every file and record that holds a reference (the
// last one frees them). Each form guards itself with its own recursive mutex, so any thread may
// read and write; offsets and sizes are bytes.

#include "Runtime/Threads/SharedObject.h"

#include <cstdint>

class MemoryFileData : public SharedObject
{
public:
    explicit MemoryFileData(MemLabelId label) : SharedObject(label) {}

    // The bytes in one piece, null when empty. Other users wait until UnlockData.
    virtual bool LockData(void*& data) = 0;
    virtual void UnlockData(void* data) = 0;
    // Bytes copied; 0 past the end.
    virtual uint64_t ReadAt(uint64_t offset, uint64_t size, void* destination) = 0;
    // Bytes written; the size grows to the write's end.
    virtual uint64_t WriteAt(uint64_t offset, uint64_t size, const void* source) = 0;
    virtual void SetSize(uint64_t size) = 0;
    virtual uint64_t GetSize() = 0;
    // A private copy with one reference; null when no memory could be had.
    virtual MemoryFileData* Clone() = 0;
};
