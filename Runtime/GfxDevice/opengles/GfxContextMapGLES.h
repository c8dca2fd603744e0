#pragma once
// The GL contexts one OpenGL ES device has rendered with: per context its frame buffer
// (framebuffers are not shared between contexts) and its own vertex array object. The first
// context registered is the main one. Render thread only.

#include "Runtime/GfxDevice/opengles/ApiGLES.h"

#include <map>

class FrameBufferGLES;
class PendingMipsGLES;
class TextureIdMapGLES;
struct RenderSurfaceBase;

struct ContextRecordGLES
{
    GLContextHandle handle;
    ApiGLES* api;
    FrameBufferGLES* frameBuffer; // owned
    GLObjectRef vertexArray;
};

class GfxContextMapGLES : public ContextMapGLES
{
public:
    // Handle 1: the platform's current context.
    static constexpr GLContextHandle kCurrentContext = 1;

    // textures: the device's texture ID map, which every context's frame buffer attaches from;
    // pendingMips: the device's list of surfaces whose mipmaps wait for generation.
    explicit GfxContextMapGLES(const TextureIdMapGLES* textures = nullptr, PendingMipsGLES* pendingMips = nullptr)
        : m_Textures(textures), m_PendingMips(pendingMips) {}
    ~GfxContextMapGLES() override;
    GfxContextMapGLES(const GfxContextMapGLES&) = delete;
    GfxContextMapGLES& operator=(const GfxContextMapGLES&) = delete;

    // The context's record becomes current (made on first sight), then GL state is reset for
    // it. Null when there is no context to make current.
    ContextRecordGLES* MakeCurrent(ApiGLES& api, GLContextHandle context);
    ContextRecordGLES* GetCurrent() const { return m_Current; }
    ContextRecordGLES* GetMain() const { return m_Main; }
    // The current context's frame buffer (null before the first MakeCurrent).
    FrameBufferGLES* GetFrameBuffer() const;
    // The surface is dying while this context is current: the other contexts forget its
    // framebuffers when they are made current again.
    void ForgetSurfaceInOtherContexts(const RenderSurfaceBase* surface);
    // Every record's frame buffer emptied (a lost context: no GL calls); no current record.
    void DestroyAll();
    size_t GetRecordCount() const { return m_Records.size(); }
    // The vertex array objects of the records whose context api has current.
    void DeleteVertexArrays(ApiGLES& api);

    GLObjectRef GetDefaultFramebuffer(GLContextHandle context) override;
    GLObjectRef GetDefaultVertexArray(ApiGLES& api, GLContextHandle context) override;

private:
    ContextRecordGLES* FindOrCreate(ApiGLES& api, GLContextHandle handle);
    void Release(ContextRecordGLES& record);
    static bool HasVertexArrays(const ApiGLES& api);

    const TextureIdMapGLES* m_Textures;
    PendingMipsGLES* m_PendingMips;
    std::map<GLContextHandle, ContextRecordGLES> m_Records;
    ContextRecordGLES* m_Current = nullptr;
    ContextRecordGLES* m_Main = nullptr;
};
