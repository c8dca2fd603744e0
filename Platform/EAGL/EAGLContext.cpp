#include "Platform/EAGL/EAGLContext.h"

#include "Platform/EAGL/EAGLCapture.h"
#include "Platform/EAGL/EAGLCaptureWriter.h"
#include "Platform/EAGL/EAGLEarlyContext.h"
#include "Platform/EAGL/EAGLShmPresenter.h"
#include "Platform/QuartzCore/CALayer.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace
{
    // The display and the share groups' members. Held while the driver loads and contexts are
    // made, so the presents' state has a lock of its own.
    std::mutex s_EGLMutex;
    EGLDisplay s_Display = EGL_NO_DISPLAY;
    bool s_DisplayIsSurfaceless = false; // the platform s_Display was made on
    int s_LiveContexts = 0;
    std::atomic<int> s_Surfaceless{ -1 }; // -1: decided from the environment
    std::atomic<bool> s_DepthAndStencil{ true };
    thread_local EAGLContext* t_Current = nullptr;
    std::mutex s_PresentMutex; // the window presented to and the capture
    std::string s_CaptureFolder;  // under s_PresentMutex
    bool s_CaptureFailed = false; // under s_PresentMutex
    bool s_CaptureInBackground = false; // under s_PresentMutex
    void* s_PresentWindow = nullptr; // under s_PresentMutex
    long s_PresentCount = 0; // under s_PresentMutex

    // Made on the first background capture; its threads end at exit, after writing what is queued.
    CaptureWriter& BackgroundWriter()
    {
        static CaptureWriter writer;
        return writer;
    }
    bool s_WriterMade = false; // under s_PresentMutex

    // The bindings a present touches, put back afterwards.
    struct SavedBindings
    {
        GLint readFramebuffer = 0;
        GLint drawFramebuffer = 0;
        GLint packAlignment = 4;

        SavedBindings()
        {
            glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
            glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
            glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
        }
        ~SavedBindings()
        {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer));
            glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
        }
    };

    bool WantsSurfaceless()
    {
        const int chosen = s_Surfaceless.load();
        if (chosen >= 0)
            return chosen == 1;
        return std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr;
    }

    // Under s_EGLMutex. A failed set-up is not kept: the next context creation tries again,
    // with the host's display choice of that moment.
    EGLDisplay Display(bool surfaceless)
    {
        // A display made on the other platform before the host chose (the launch's early context,
        // when the window then could not open) is let go once no context uses it. Not terminated:
        // that would unload the driver the next display loads again, and the handle lasts the
        // process anyway.
        if (s_Display != EGL_NO_DISPLAY && s_DisplayIsSurfaceless != surfaceless && s_LiveContexts == 0)
            s_Display = EGL_NO_DISPLAY;
        if (s_Display != EGL_NO_DISPLAY)
            return s_Display;
        EGLDisplay display = surfaceless ? eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                                         : eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
            return EGL_NO_DISPLAY;
        if (!eglBindAPI(EGL_OPENGL_ES_API))
        {
            eglTerminate(display);
            return EGL_NO_DISPLAY;
        }
        s_Display = display;
        s_DisplayIsSurfaceless = surfaceless;
        return s_Display;
    }

    EGLConfig ChooseConfig(EGLDisplay display, EAGLRenderingAPI api, bool surfaceless, bool depthAndStencil)
    {
        // Without depth and stencil, a window the app draws in straight has none to clear.
        const EGLint attributes[] = {
            EGL_SURFACE_TYPE, surfaceless ? EGL_PBUFFER_BIT : EGL_WINDOW_BIT,
            EGL_RENDERABLE_TYPE, api == kEAGLRenderingAPIOpenGLES3 ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_ES2_BIT,
            EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
            EGL_DEPTH_SIZE, depthAndStencil ? 24 : 0, EGL_STENCIL_SIZE, depthAndStencil ? 8 : 0,
            EGL_NONE };
        EGLConfig config = nullptr;
        EGLint count = 0;
        if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1)
            return nullptr;
        return config;
    }
}

EAGLContext::EAGLContext(EAGLRenderingAPI api, EAGLSharegroup* sharegroup, void* config, void* context, bool depthAndStencil)
    : m_API(api), m_Sharegroup(sharegroup), m_Config(config), m_Context(context), m_DepthAndStencil(depthAndStencil) {}

EAGLContext* EAGLContext::initWithAPI(EAGLRenderingAPI api, EAGLSharegroup* sharegroup)
{
    if (api != kEAGLRenderingAPIOpenGLES2 && api != kEAGLRenderingAPIOpenGLES3)
        return nullptr;
    // One reading of the host's choice for the display and the config alike: the host may choose
    // meanwhile, without the lock.
    const bool surfaceless = WantsSurfaceless();
    const bool depthAndStencil = s_DepthAndStencil.load();
    std::lock_guard<std::mutex> lock(s_EGLMutex);
    EGLDisplay display = Display(surfaceless);
    if (display == EGL_NO_DISPLAY)
        return nullptr;
    EGLConfig config = ChooseConfig(display, api, surfaceless, depthAndStencil);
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
    EAGLContext* made = new EAGLContext(api, sharegroup, config, context, depthAndStencil);
    sharegroup->m_Members.push_back(made);
    ++s_LiveContexts;
    return made;
}

EAGLContext::~EAGLContext()
{
    for (Drawable& drawable : m_Drawables)
        drawable.layer->release();
    {
        m_ShmPresenter.reset();
        if (m_WindowSurface != nullptr)
            eglDestroySurface(s_Display, static_cast<EGLSurface>(m_WindowSurface));
        std::lock_guard<std::mutex> lock(s_EGLMutex);
        eglDestroyContext(s_Display, static_cast<EGLContext>(m_Context));
        std::vector<EAGLContext*>& members = m_Sharegroup->m_Members;
        members.erase(std::find(members.begin(), members.end(), this));
        --s_LiveContexts;
    }
    m_Sharegroup->release();
}

bool EAGLContext::setCurrentContext(EAGLContext* context)
{
    if (context == t_Current)
        return true;
    // Taken from the thread that made it ahead while still current there: EGL would refuse it.
    EAGLEarlyContext::WaitUntilReturned(context);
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
    else
    {
        // A context that presents to a window keeps its window surface bound: a layer drawn in
        // the window needs it for every draw, and rebinding it around every present cost two
        // context switches (a flush and a look at the window's size each) a frame.
        EGLSurface surface = static_cast<EGLSurface>(context->m_WindowSurface);
        if (surface == nullptr)
            surface = EGL_NO_SURFACE;
        if (!eglMakeCurrent(display, surface, surface, static_cast<EGLContext>(context->m_Context)))
            return false;
    }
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
    const bool surfaceless = WantsSurfaceless();
    std::lock_guard<std::mutex> lock(s_EGLMutex);
    return Display(surfaceless);
}

int EAGLContext::hostMaxRenderbufferSize(EAGLContext* context)
{
    EAGLContext* probe = context != nullptr ? static_cast<EAGLContext*>(context->retain()) : initWithAPI(kEAGLRenderingAPIOpenGLES2);
    if (probe == nullptr)
        return 0;
    EAGLContext* previous = t_Current;
    if (previous != nullptr)
        previous->retain();
    GLint largest = 0;
    if (setCurrentContext(probe))
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    setCurrentContext(previous);
    if (previous != nullptr)
        previous->release();
    probe->release();
    return largest;
}

void EAGLContext::hostUseSurfacelessDisplay(bool surfaceless)
{
    // Without the display's lock: the launch's early thread holds it while the driver loads and
    // its context is made, and the window's start would wait that long. The display follows the
    // choice at its next use.
    s_Surfaceless.store(surfaceless ? 1 : 0);
}

void EAGLContext::hostUseDepthAndStencil(bool depthAndStencil)
{
    s_DepthAndStencil.store(depthAndStencil);
}

bool EAGLContext::hostDepthAndStencil()
{
    return s_DepthAndStencil.load();
}

bool EAGLContext::renderbufferStorage(unsigned target, CAEAGLLayer* drawable)
{
    if (t_Current != this || target != GL_RENDERBUFFER)
        return false;
    GLint bound = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    if (bound == 0)
        return false;
    const unsigned renderbuffer = unsigned(bound);
    auto found = std::find_if(m_Drawables.begin(), m_Drawables.end(), [renderbuffer](const Drawable& d) { return d.renderbuffer == renderbuffer; });
    if (found != m_Drawables.end())
    {
        found->layer->release();
        m_Drawables.erase(found);
    }
    if (drawable == nullptr)
    {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 0, 0);
        return true;
    }
    // A side over the driver's largest is refused before the call (which would leave a GL error
    // for the engine's GL layer to find); a storage of another size than asked is a failure too.
    const GLint width = std::max(drawable->pixelWidth(), 0), height = std::max(drawable->pixelHeight(), 0);
    GLint largest = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    if (width > largest || height > largest)
        return false;
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    GLint madeWidth = -1, madeHeight = -1;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &madeWidth);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &madeHeight);
    if (madeWidth != width || madeHeight != height)
        return false;
    drawable->retain();
    const bool throughShm = ShmFits(drawable, width, height);
    m_Drawables.push_back({renderbuffer, drawable, !throughShm && BindWindowFor(drawable, width, height), throughShm});
    return true;
}

bool EAGLContext::OpenShmPresenter()
{
    void* window;
    {
        std::lock_guard<std::mutex> lock(s_PresentMutex);
        window = s_PresentWindow;
    }
    if (window == nullptr)
        return false;
    if (!m_ShmTried || m_ShmWindow != window)
    {
        m_ShmTried = true;
        m_ShmWindow = window;
        m_ShmPresenter = EAGLShmPresenter::Open(uint32_t(reinterpret_cast<uintptr_t>(window)));
    }
    return m_ShmPresenter != nullptr;
}

bool EAGLContext::ShmFits(CAEAGLLayer* layer, int width, int height)
{
    if (!layer->hostShownInWindow() || !OpenShmPresenter())
        return false;
    int windowWidth = 0, windowHeight = 0;
    return m_ShmPresenter != nullptr && m_ShmPresenter->WindowSize(windowWidth, windowHeight) && windowWidth == width && windowHeight == height;
}

bool EAGLContext::BindWindowFor(CAEAGLLayer* layer, int width, int height)
{
    void* window;
    {
        std::lock_guard<std::mutex> lock(s_PresentMutex);
        window = s_PresentWindow;
    }
    if (window == nullptr || !layer->hostShownInWindow())
        return false;
    EGLDisplay display = s_Display;
    if (m_WindowSurface == nullptr)
        m_WindowSurface = eglCreateWindowSurface(display, static_cast<EGLConfig>(m_Config), reinterpret_cast<EGLNativeWindowType>(window), nullptr);
    EGLSurface surface = static_cast<EGLSurface>(m_WindowSurface);
    if (surface == EGL_NO_SURFACE || (eglGetCurrentSurface(EGL_DRAW) != surface && !eglMakeCurrent(display, surface, surface, static_cast<EGLContext>(m_Context))))
        return false;
    EGLint windowWidth = 0, windowHeight = 0;
    eglQuerySurface(display, surface, EGL_WIDTH, &windowWidth);
    eglQuerySurface(display, surface, EGL_HEIGHT, &windowHeight);
    return windowWidth == width && windowHeight == height;
}

bool EAGLContext::hostDrawsInWindow(unsigned renderbuffer) const
{
    for (const Drawable& drawable : m_Drawables)
        if (drawable.renderbuffer == renderbuffer)
            return drawable.inWindow;
    return false;
}

bool EAGLContext::presentRenderbuffer(unsigned target)
{
    if (t_Current != this || target != GL_RENDERBUFFER)
        return false;
    GLint bound = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    auto found = std::find_if(m_Drawables.begin(), m_Drawables.end(), [bound](const Drawable& d) { return d.renderbuffer == unsigned(bound); });
    if (bound == 0 || found == m_Drawables.end())
        return false;
    GLint width = 0, height = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);

    std::string folder;
    void* window;
    long frame;
    bool background;
    {
        std::lock_guard<std::mutex> lock(s_PresentMutex);
        folder = s_CaptureFolder;
        window = s_PresentWindow;
        frame = ++s_PresentCount;
        background = s_CaptureInBackground;
    }
    if (found->inWindow && window != nullptr && m_WindowSurface != nullptr && eglGetCurrentSurface(EGL_DRAW) == m_WindowSurface)
    {
        // The frame is in the window's own framebuffer already.
        return eglSwapBuffers(s_Display, static_cast<EGLSurface>(m_WindowSurface)) == EGL_TRUE;
    }
    SavedBindings saved;
    if (m_PresentFramebuffer == 0)
        glGenFramebuffers(1, &m_PresentFramebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_PresentFramebuffer);
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, GLuint(bound));
    bool shown = true;
    if (found->throughShm && window != nullptr && m_ShmPresenter != nullptr)
        shown = m_ShmPresenter->Present(width, height);
    else if (window != nullptr && found->layer->hostShownInWindow())
    {
        EGLDisplay display = s_Display;
        if (m_WindowSurface == nullptr)
            m_WindowSurface = eglCreateWindowSurface(display, static_cast<EGLConfig>(m_Config), reinterpret_cast<EGLNativeWindowType>(window), nullptr);
        EGLSurface surface = static_cast<EGLSurface>(m_WindowSurface);
        // Bound once, and from then on whenever this context is made current (setCurrentContext).
        if (surface != EGL_NO_SURFACE && (eglGetCurrentSurface(EGL_DRAW) == surface || eglMakeCurrent(display, surface, surface, static_cast<EGLContext>(m_Context))))
        {
            EGLint windowWidth = 0, windowHeight = 0;
            eglQuerySurface(display, surface, EGL_WIDTH, &windowWidth);
            eglQuerySurface(display, surface, EGL_HEIGHT, &windowHeight);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, width, height, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
            shown = eglSwapBuffers(display, surface) == EGL_TRUE;
        }
        else
            shown = false;
    }
    else if (window == nullptr && !folder.empty() && width > 0 && height > 0)
    {
        std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 4u);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        char name[32];
        std::snprintf(name, sizeof(name), "/frame-%06ld.png", frame);
        // GL rows run bottom-up; the image's top-down. A frame that cannot be written ends the
        // capture: the host ends the run rather than go on without its frames (in the
        // background, at the first present that sees the failure).
        if (background && !BackgroundWriter().Failed())
            BackgroundWriter().Submit(folder + name, std::move(pixels), width, height, true);
        else if (background || !WriteCapturePNG((folder + name).c_str(), pixels.data(), width, height, true))
        {
            std::lock_guard<std::mutex> lock(s_PresentMutex);
            s_CaptureFailed = true;
            s_CaptureFolder.clear();
            shown = false;
        }
    }
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    return shown;
}

void* EAGLContext::getProcAddress(const char* name)
{
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

void EAGLContext::hostSetCaptureFolder(const std::string& folder, bool inBackground)
{
    bool writerMade;
    {
        std::lock_guard<std::mutex> lock(s_PresentMutex);
        writerMade = s_WriterMade || inBackground;
        s_WriterMade = writerMade;
    }
    // The frames of the last folder are written before another one begins.
    if (writerMade)
        BackgroundWriter().Reset();
    std::lock_guard<std::mutex> lock(s_PresentMutex);
    s_CaptureFolder = folder;
    s_CaptureFailed = false;
    s_CaptureInBackground = inBackground;
}

bool EAGLContext::hostCaptureFailed()
{
    std::lock_guard<std::mutex> lock(s_PresentMutex);
    return s_CaptureFailed || (s_CaptureInBackground && BackgroundWriter().Failed());
}

bool EAGLContext::hostFinishCapture()
{
    bool background;
    {
        std::lock_guard<std::mutex> lock(s_PresentMutex);
        background = s_CaptureInBackground;
    }
    if (background)
        BackgroundWriter().Finish();
    return !hostCaptureFailed();
}

void EAGLContext::hostSetPresentWindow(void* nativeWindow)
{
    std::lock_guard<std::mutex> lock(s_PresentMutex);
    if (nativeWindow == s_PresentWindow)
        return;
    s_PresentWindow = nativeWindow;
    // The calling thread's context lets go of its surface on the old window before the host
    // destroys that window (presents bind it for good, see setCurrentContext); the next present
    // makes one on the new window.
    if (t_Current != nullptr)
    {
        t_Current->m_ShmPresenter.reset();
        t_Current->m_ShmTried = false;
    }
    if (t_Current != nullptr && t_Current->m_WindowSurface != nullptr)
    {
        eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(t_Current->m_Context));
        eglDestroySurface(s_Display, static_cast<EGLSurface>(t_Current->m_WindowSurface));
        t_Current->m_WindowSurface = nullptr;
    }
}

bool EAGLContext::hostCaptureImage(const unsigned char* pixels, int width, int height)
{
    std::string folder;
    long frame;
    bool background;
    {
        std::lock_guard<std::mutex> lock(s_PresentMutex);
        if (s_CaptureFolder.empty())
            return true;
        folder = s_CaptureFolder;
        frame = ++s_PresentCount;
        background = s_CaptureInBackground;
    }
    char name[32];
    std::snprintf(name, sizeof(name), "/frame-%06ld.png", frame);
    if (background && !BackgroundWriter().Failed())
    {
        const size_t bytes = size_t(width) * size_t(height) * 4u;
        BackgroundWriter().Submit(folder + name, std::vector<unsigned char>(pixels, pixels + bytes), width, height, false);
        return true;
    }
    if (!background && WriteCapturePNG((folder + name).c_str(), pixels, width, height, false))
        return true;
    std::lock_guard<std::mutex> lock(s_PresentMutex);
    s_CaptureFailed = true;
    s_CaptureFolder.clear();
    return false;
}

long EAGLContext::hostPresentCount()
{
    std::lock_guard<std::mutex> lock(s_PresentMutex);
    return s_PresentCount;
}
