#pragma once
// StreamedResource: a byte range of a resource file that an asset names for its bulk data (the
// samples of an audio clip). Stored as "StreamedResource" {"m_Source": string, "m_Offset":
// UInt64, "m_Size": UInt64}; it holds no object references, so the remap walk finds nothing.

#include "Runtime/Core/Containers/String.h"

#include <cstdint>

struct StreamedResource
{
    core::string m_Source;
    uint64_t m_Offset = 0;
    uint64_t m_Size = 0;

    static const char* GetTypeString() { return "StreamedResource"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Equal when path, offset and size all are.
    bool operator==(const StreamedResource& other) const;
    bool operator!=(const StreamedResource& other) const { return !(*this == other); }
};
