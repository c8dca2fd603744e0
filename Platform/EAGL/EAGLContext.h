#pragma once
// OpenGL ES contexts over EGL. One EGL display serves the process: the default (window system)
// display, or Mesa's surfaceless platform when the host runs headless. Contexts are RGBA8 with
// a 24-bit depth and 8-bit stencil configuration, ES 2 or ES 3 as asked; contexts of one share
// group share their objects. The current context is per thread and bound without a surface
// (the display layer binds surfaces). Creation and deletion on any thread.

#include "Platform/Foundation/NSObject.h"

#include <vector>

enum EAGLRenderingAPI
{
    kEAGLRenderingAPIOpenGLES2 = 2,
    kEAGLRenderingAPIOpenGLES3 = 3,
};

class EAGLContext;

// The objects one set of contexts shares; kept alive by its contexts.
class EAGLSharegroup : public NSObject
{
public:
    EAGLSharegroup() = default;

private:
    friend class EAGLContext;
    std::vector<EAGLContext*> m_Members; // the live contexts; a new one shares with the first
};

class EAGLContext : public NSObject
{
public:
    // Nil (null) when EGL makes no such context. sharegroup null: a new group.
    static EAGLContext* initWithAPI(EAGLRenderingAPI api, EAGLSharegroup* sharegroup = nullptr);

    EAGLRenderingAPI API() const { return m_API; }
    EAGLSharegroup* sharegroup() const { return m_Sharegroup; }

    // The calling thread's current context (null for none); true when EGL bound it.
    static bool setCurrentContext(EAGLContext* context);
    static EAGLContext* currentContext();

    // The EGL handles, for the display layer.
    void* eglContext() const { return m_Context; }
    void* eglConfig() const { return m_Config; }
    static void* eglDisplay();

    // --- Host side, before the first context ---
    static void hostUseSurfacelessDisplay(bool surfaceless);

protected:
    ~EAGLContext() override;

private:
    EAGLContext(EAGLRenderingAPI api, EAGLSharegroup* sharegroup, void* config, void* context);

    EAGLRenderingAPI m_API;
    EAGLSharegroup* m_Sharegroup;
    void* m_Config;
    void* m_Context;
};
