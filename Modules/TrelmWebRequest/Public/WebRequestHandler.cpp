#include "Modules/TrelmWebRequest/Public/WebRequestHandler.h"

#include "Runtime/Allocator/MemoryManager.h"

WebRequestHandler::~WebRequestHandler()
{
    AttachScriptObject(nullptr);
}

void WebRequestHandler::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        TRELM_DELETE(this, kMemWebRequest);
}

void WebRequestHandler::AttachScriptObject(ScriptingObjectPtr object)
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
