#include "Modules/TrelmWebRequest/Public/UploadHandler.h"

#include "Runtime/Allocator/MemoryManager.h"

UploadHandler::UploadHandler()
    : m_ContentType(kMemWebRequest)
{
}

UploadHandler::~UploadHandler() {}
