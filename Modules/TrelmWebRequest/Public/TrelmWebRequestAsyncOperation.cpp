/*
 * Ties an operation to one reference on its request, taken on construction and given up at
 * completion or, failing that, on destruction.
 */
#include "Modules/TrelmWebRequest/Public/TrelmWebRequestAsyncOperation.h"

#include "Modules/TrelmWebRequest/Public/TrelmWebRequest.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>

TrelmWebRequestAsyncOperation::TrelmWebRequestAsyncOperation(TrelmWebRequest* request) : AsyncOperation(kMemWebRequest), m_Request(request)
{
    request->AddRef();
}

TrelmWebRequestAsyncOperation::~TrelmWebRequestAsyncOperation()
{
    // Null after InvokeCompletion, which Release accepts; the exchange keeps the reference from
    // being dropped twice.
    TrelmWebRequest::Release(m_Request.exchange(nullptr));
}

bool TrelmWebRequestAsyncOperation::IsDone() const
{
    TrelmWebRequest* request = GetRequest();
    return request == nullptr || request->IsDone();
}

float TrelmWebRequestAsyncOperation::GetProgress() const
{
    if (IsDone())
        return 1.0f;
    TrelmWebRequest* request = GetRequest();
    int handlers = (request->GetDownloadHandler() != nullptr ? 1 : 0) + (request->GetUploadHandler() != nullptr ? 1 : 0);
    if (handlers == 0)
        return 0.0f;
    // A missing handler adds 0 and is not counted: upload 1.0 with download 0.5 gives 0.75, upload
    // 0.5 alone gives 0.5.
    return std::clamp((request->GetUploadProgress() + request->GetDownloadProgress()) / float(handlers), 0.0f, 1.0f);
}

void TrelmWebRequestAsyncOperation::InvokeCompletion()
{
    AsyncOperation::InvokeCompletion();
    TrelmWebRequest::Release(m_Request.exchange(nullptr));
}
