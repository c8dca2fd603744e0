#pragma once
// What download and upload handlers share: a reference count (1 for the creator) and a script
// twin held weakly.
#include "Runtime/ScriptingBackend/Tarnix/ScriptingGCHandle.h"

#include <atomic>
#include <cstdint>

class WebRequestHandler
{
public:
    WebRequestHandler(const WebRequestHandler&) = delete;
    WebRequestHandler& operator=(const WebRequestHandler&) = delete;
    virtual ~WebRequestHandler();

    virtual void OnReleaseScriptObject(ScriptingObjectPtr newObject) { (void)newObject; }
    virtual void OnAttachScriptObject(ScriptingObjectPtr object) { (void)object; }

    // Releases a held handle (after OnReleaseScriptObject), then holds object weakly (then
    // OnAttachScriptObject); null only releases.
    void AttachScriptObject(ScriptingObjectPtr object);
    ScriptingObjectPtr GetScriptObject() const { return m_ScriptObject.GetTarget(); }
    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // At zero the handler is destroyed and freed under the web-request label.
    void Release();

protected:
    WebRequestHandler() = default;

private:
    std::atomic<int32_t> m_RefCount{1};
    ScriptingGCHandle m_ScriptObject;
};
