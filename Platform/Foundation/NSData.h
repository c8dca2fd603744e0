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
    NSData(const void* bytes, size_t length);
    const void* bytes() const { return m_Bytes.data(); }
    size_t length() const { return m_Bytes.size(); }
    // Each contiguous range in order (here: one, none when empty); *stop = true ends the walk.
    void enumerateByteRangesUsingBlock(const std::function<void(const void* bytes, NSRange range, bool* stop)>& block) const;

private:
    std::string m_Bytes;
};
