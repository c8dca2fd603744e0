/*
 * Keeps one record per GL context and switches the API between them. MakeCurrent sets the context,
 * finds or makes its record and then resets the GL state, passing this map so that the reset can
 * look up the context's default framebuffer and vertex array. Records live in a std::map whose
 * nodes do not move, which lets the current and main records be held as plain pointers until
 * DestroyAll.
 */
#include "Runtime/GfxDevice/opengles/GfxContextMapGLES.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"

GfxContextMapGLES::~GfxContextMapGLES()
{
    for (auto& entry : m_Records)
        Release(entry.second);
}

void GfxContextMapGLES::Release(ContextRecordGLES& record)
{
    TRELM_DELETE(record.frameBuffer, kMemGfxDevice);
    // Cleared because GetDefaultFramebuffer and ForgetSurfaceInOtherContexts test this pointer
    // before using it.
    record.frameBuffer = nullptr;
}

ContextRecordGLES* GfxContextMapGLES::FindOrCreate(ApiGLES& api, GLContextHandle handle)
{
    auto found = m_Records.find(handle);
    if (found != m_Records.end())
        return &found->second;
    // The vertex array object is made by the reset that follows, with the context current.
    ContextRecordGLES record = {handle, &api, TRELM_NEW(FrameBufferGLES, kMemGfxDevice)(api, handle, m_Textures, m_PendingMips), {0, handle}};
    ContextRecordGLES* created = &m_Records.emplace(handle, record).first->second;
    // The first record made becomes the main one and stays so until DestroyAll.
    if (m_Main == nullptr)
        m_Main = created;
    return created;
}

ContextRecordGLES* GfxContextMapGLES::MakeCurrent(ApiGLES& api, GLContextHandle context)
{
    if (context == kCurrentContext)
    {
        const GLContextHandle current = GetCurrentGLContext();
        if (current == kNoGLContext)
            return nullptr;
        // The platform's context is already current here, so the result is not checked, unlike the
        // branch for an explicit handle, where a refusal leaves m_Current as it was.
        api.SetContext(current);
        m_Current = m_Main != nullptr && m_Main->handle == current ? m_Main : FindOrCreate(api, current);
    }
    else
    {
        if (!api.SetContext(context))
            return nullptr;
        if (m_Current == nullptr || m_Current->handle != context)
            m_Current = FindOrCreate(api, context);
    }
    // Comes after the record is in place: for a context without one, the two default lookups
    // answer name 0.
    api.ResetState(this);
    return m_Current;
}

void GfxContextMapGLES::ForgetSurfaceInOtherContexts(const RenderSurfaceBase* surface)
{
    // The current context is left out, since its own frame buffer is told directly by the device.
    // The others just queue the request.
    for (auto& entry : m_Records)
        if (&entry.second != m_Current && entry.second.frameBuffer != nullptr)
            entry.second.frameBuffer->QueueForget(surface);
}

FrameBufferGLES* GfxContextMapGLES::GetFrameBuffer() const
{
    return m_Current != nullptr ? m_Current->frameBuffer : nullptr;
}

void GfxContextMapGLES::DestroyAll()
{
    for (auto& entry : m_Records)
        Release(entry.second);
    // The current and main pointers refer to these nodes, so they must be cleared along with them.
    m_Records.clear();
    m_Current = nullptr;
    m_Main = nullptr;
}

GLObjectRef GfxContextMapGLES::GetDefaultFramebuffer(GLContextHandle context)
{
    auto found = m_Records.find(context);
    if (found == m_Records.end() || found->second.frameBuffer == nullptr)
        return {0, context};
    return found->second.frameBuffer->GetDefaultFramebuffer();
}

GLObjectRef GfxContextMapGLES::GetDefaultVertexArray(ApiGLES& api, GLContextHandle context)
{
    auto found = m_Records.find(context);
    if (found == m_Records.end())
        return {0, context};
    GLObjectRef& vertexArray = found->second.vertexArray;
    // A name made but never bound is not yet an object: only a bound one can be gone.
    if (HasVertexArrays(api) && (vertexArray.name == 0 || !api.IsVertexArray(vertexArray.name, vertexArray.context)))
        vertexArray = api.GenVertexArray();
    return vertexArray;
}

void GfxContextMapGLES::DeleteVertexArrays(ApiGLES& api)
{
    for (auto& entry : m_Records)
    {
        GLObjectRef& vertexArray = entry.second.vertexArray;
        // Vertex arrays are not shared between contexts. Deleting the name in another context
        // could hit an unrelated object there, so records of other contexts are passed over.
        if (vertexArray.name == 0 || vertexArray.context != api.GetContext() || api.glDeleteVertexArrays == nullptr)
            continue;
        api.BindVertexArray(0, vertexArray.context);
        api.glDeleteVertexArrays(1, &vertexArray.name);
        vertexArray.name = 0;
    }
}

bool GfxContextMapGLES::HasVertexArrays(const ApiGLES& api)
{
    return GetGraphicsCaps().gles.isNotES2 && api.glGenVertexArrays != nullptr;
}
