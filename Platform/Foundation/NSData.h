#pragma once
// Immutable bytes (NSData), held in one contiguous range. Any thread.

#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSRange.h"

#include <cstddef>
#include <functional>
#include <string>

class NSData : public NSObject
{
public:
    typedef std::function<void(void* bytes, size_t length)> Deallocator;

    NSData(const void* bytes, size_t length);
    // The bytes themselves, not copied; the deallocator (may be empty) gets them when the data
    // goes.
    NSData(void* bytes, size_t length, Deallocator deallocator);
    const void* bytes() const { return m_Pointer; }
    size_t length() const { return m_Length; }
    // Each contiguous range in order (here: one, none when empty); *stop = true ends the walk.
    void enumerateByteRangesUsingBlock(const std::function<void(const void* bytes, NSRange range, bool* stop)>& block) const;

protected:
    ~NSData() override;

private:
    std::string m_Bytes; // a copy's storage
    const void* m_Pointer;
    size_t m_Length;
    Deallocator m_Deallocator;
};
