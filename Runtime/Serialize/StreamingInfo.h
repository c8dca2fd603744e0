#pragma once
// StreamingInfo: where the bulk data of an object lives in a separate file (texture mips, audio):
// serialized as "StreamingInfo" {"offset": unsigned int, "size": unsigned int, "path": string}
// and, in streams, followed by alignment to 4. Each transfer kind has TransferStreamingInfo.

#include "Runtime/Core/Containers/String.h"

#include <cstdint>

struct StreamingInfo
{
    uint32_t offset = 0;
    uint32_t size = 0;
    core::string path;
};
