#include "Runtime/Serialize/StreamingInfo.h"

#include "Runtime/Logging/LogTiers.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"

#define TRELM_LOG_SOURCE "Runtime/Serialize/StreamingInfo"

bool StreamFitsItsFile(const StreamingInfo& info, const char* objectKind, const char* objectName, int instanceID)
{
    // The file's length is known before any read: the stored size is a claim, the length a fact.
    const uint64_t length = GetFileLength(info.path.c_str());
    if (uint64_t(info.offset) + info.size <= length)
        return true;
    TRELM_ERROR_OBJECT(instanceID,
                            "%s '%s': its streamed data (%u bytes at offset %u) does not fit in \"%s\" (%llu bytes); it is not loaded",
                            objectKind, objectName, info.size, info.offset, info.path.c_str(), static_cast<unsigned long long>(length));
    return false;
}
