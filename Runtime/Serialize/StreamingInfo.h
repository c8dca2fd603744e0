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

// True when the stream's bytes lie inside the file it names (a missing file holds none).
// Otherwise logs an error naming the object and the file, so that a size read from data
// reserves nothing.
bool StreamFitsItsFile(const StreamingInfo& info, const char* objectKind, const char* objectName, int instanceID);
