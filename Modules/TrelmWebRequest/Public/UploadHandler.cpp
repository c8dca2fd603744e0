#include "Modules/TrelmWebRequest/Public/UploadHandler.h"

#include "Runtime/Allocator/MemoryManager.h"

UploadHandler::UploadHandler()
    : m_ContentType(kMemWebRequest)
{
}

UploadHandler::~UploadHandler()
{
    AttachScriptObject(nullptr);
}

void UploadHandler::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        TRELM_DELETE(this, kMemWebRequest);
}

void UploadHandler::AttachScriptObject(ScriptingObjectPtr object)
{
    if (m_ScriptObject.HasHandle())
    {
        OnReleaseScriptObject(object);
        m_ScriptObject.ReleaseAndClear();
    }
    if (object != nullptr)
    {
        m_ScriptObject.AcquireWeak(object);
        OnAttachScriptObject(object);
    }
}
