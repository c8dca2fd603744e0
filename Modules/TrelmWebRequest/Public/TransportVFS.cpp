/*
 * Reads a whole local file inside Send, handing it to the download handler chunk by chunk, and
 * reports the outcome as the return value. The aborted flag, set by Abort or by a handler's short
 * take, is shared between threads and is not reset by Send.
 */
#include "Modules/TrelmWebRequest/Public/TransportVFS.h"

#include "Modules/TrelmWebRequest/Public/DownloadHandler.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

#include <algorithm>

TrelmWebRequestError TransportVFS::Send(const WebRequestSendParams& params)
{
    if (m_Aborted)
        return kWebErrorAborted;
    if (params.method != kWebRequestGet)
        return kWebErrorInvalidMethod;
    core::string path = GetLocalFilePath(params.url.c_str());
    FileAccessor file;
    if (!file.Open(path.c_str(), kFileOpenRead))
    {
        m_Status = 404;
        return kWebErrorGenericHttpError;
    }
    m_Status = 200;
    // Taken once; a file that changes during the read is measured against this size.
    const uint64_t size = file.GetSize();
    DownloadHandler* handler = params.downloadHandler;
    if (handler != nullptr)
        handler->ReceiveContentLength(size);
    void* buffer = TRELM_MALLOC(kMemWebRequest, kChunkSize);
    if (buffer == nullptr)
    {
        file.Close();
        return kWebErrorOutOfMemory;
    }
    uint64_t remaining = size;
    TrelmWebRequestError result = kWebErrorOK;
    while (remaining != 0)
    {
        uint64_t got = 0;
        // A failed or empty read leaves remaining above zero, which becomes kWebErrorReadError at
        // the end. An empty file skips the loop and succeeds.
        if (!file.Read(std::min(kChunkSize, remaining), buffer, &got) || got == 0)
            break;
        // Tested after the read, so a short take on the last chunk finds no next one and Send
        // returns kWebErrorOK.
        if (m_Aborted)
        {
            result = kWebErrorAborted;
            break;
        }
        if (handler != nullptr && handler->ReceiveData(buffer, uint32_t(got)) < got)
            m_Aborted = true;
        remaining -= std::min(got, remaining);
    }
    TRELM_FREE(kMemWebRequest, buffer);
    file.Close();
    if (result != kWebErrorOK)
        return result;
    return remaining == 0 ? kWebErrorOK : kWebErrorReadError;
}
