#include "Platform/EAGL/EAGLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace
{
    std::mutex s_EGLMutex; // the display and the share groups' members
    EGLDisplay s_Display = EGL_NO_DISPLAY;
    bool s_DisplayTried = false;
    int s_Surfaceless = -1; // -1: decided from the environment
    thread_local EAGLContext* t_Current = nullptr;

    bool WantsSurfaceless()
    {
        if (s_Surfaceless >= 0)
            return s_Surfaceless == 1;
        return std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr;
    }

    // Under s_EGLMutex.
    EGLDisplay Display()
    {
        if (s_DisplayTried)
            return s_Display;
        s_DisplayTried = true;
        EGLDisplay display = WantsSurfaceless() ? eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                                                : eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_ES_API))
            return EGL_NO_DISPLAY;
        s_Display = display;
        return s_Display;
    }

    EGLConfig ChooseConfig(EGLDisplay display, EAGLRenderingAPI api)
    {
        const EGLint attributes[] = {
            EGL_SURFACE_TYPE, WantsSurfaceless() ? EGL_PBUFFER_BIT : EGL_WINDOW_BIT,
            EGL_RENDERABLE_TYPE, api == kEAGLRenderingAPIOpenGLES3 ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_ES2_BIT,
            EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
            EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8,
            EGL_NONE };
        EGLConfig config = nullptr;
        EGLint count = 0;
        if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1)
            return nullptr;
        return config;
    }
}

EAGLContext::EAGLContext(EAGLRenderingAPI api, EAGLSharegroup* sharegroup, void* config, void* context)
    : m_API(api), m_Sharegroup(sharegroup), m_Config(config), m_Context(context) {}

EAGLContext* EAGLContext::initWithAPI(EAGLRenderingAPI api, EAGLSharegroup* sharegroup)
{
    if (api != kEAGLRenderingAPIOpenGLES2 && api != kEAGLRenderingAPIOpenGLES3)
        return nullptr;
    std::lock_guard<std::mutex> lock(s_EGLMutex);
    EGLDisplay display = Display();
    if (display == EGL_NO_DISPLAY)
        return nullptr;
    EGLConfig config = ChooseConfig(display, api);
    if (config == nullptr)
        return nullptr;
    EGLContext share = EGL_NO_CONTEXT;
    if (sharegroup != nullptr && !sharegroup->m_Members.empty())
        share = static_cast<EGLContext>(sharegroup->m_Members.front()->m_Context);
    const EGLint attributes[] = { EGL_CONTEXT_MAJOR_VERSION, api == kEAGLRenderingAPIOpenGLES3 ? 3 : 2, EGL_NONE };
    EGLContext context = eglCreateContext(display, config, share, attributes);
    if (context == EGL_NO_CONTEXT)
        return nullptr;
    if (sharegroup != nullptr)
        sharegroup->retain();
    else
        sharegroup = new EAGLSharegroup();
    EAGLContext* made = new EAGLContext(api, sharegroup, config, context);
    sharegroup->m_Members.push_back(made);
    return made;
}

EAGLContext::~EAGLContext()
{
    {
        std::lock_guard<std::mutex> lock(s_EGLMutex);
        eglDestroyContext(s_Display, static_cast<EGLContext>(m_Context));
        std::vector<EAGLContext*>& members = m_Sharegroup->m_Members;
        members.erase(std::find(members.begin(), members.end(), this));
    }
    m_Sharegroup->release();
}

bool EAGLContext::setCurrentContext(EAGLContext* context)
{
    if (context == t_Current)
        return true;
    EGLDisplay display;
    {
        std::lock_guard<std::mutex> lock(s_EGLMutex);
        display = s_Display;
    }
    if (context == nullptr)
    {
        if (display != EGL_NO_DISPLAY)
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    else if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context->m_Context)))
        return false;
    if (context != nullptr)
        context->retain();
    EAGLContext* previous = t_Current;
    t_Current = context;
    if (previous != nullptr)
        previous->release();
    return true;
}

EAGLContext* EAGLContext::currentContext()
{
    return t_Current;
}

void* EAGLContext::eglDisplay()
{
    std::lock_guard<std::mutex> lock(s_EGLMutex);
    return Display();
}

void EAGLContext::hostUseSurfacelessDisplay(bool surfaceless)
{
    std::lock_guard<std::mutex> lock(s_EGLMutex);
    s_Surfaceless = surfaceless ? 1 : 0;
}
