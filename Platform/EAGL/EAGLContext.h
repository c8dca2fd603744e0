#pragma once
// OpenGL ES contexts over EGL. One EGL display serves the process: the default (window system)
// display, or Mesa's surfaceless platform when the host runs headless. Contexts are RGBA8 with
// a 24-bit depth and 8-bit stencil configuration (or none, as the host chooses), ES 2 or ES 3 as
// asked; contexts of one share group share their objects. The current context is per thread and
// bound without a surface (the display layer binds surfaces). Creation and deletion on any
// thread.

#include "Platform/Foundation/NSObject.h"

#include <memory>
#include <string>
#include <vector>

class CAEAGLLayer;
class EAGLShmPresenter;

enum EAGLRenderingAPI : int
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

    // The calling thread's current context (null for none); true when EGL bound it. A context
    // taken from the thread that made it ahead (EAGLEarlyContext) is waited for until that
    // thread is done with it.
    static bool setCurrentContext(EAGLContext* context);
    static EAGLContext* currentContext();

    // Gives the renderbuffer bound to target (GL_RENDERBUFFER) RGBA8 storage of the layer's
    // pixel size, and remembers the layer as its drawable; a null layer detaches the drawable and
    // drops the storage. False without a bound renderbuffer, when this context is not current or
    // when the driver cannot give that size (the layer is then not the drawable).
    bool renderbufferStorage(unsigned target, CAEAGLLayer* drawable);
    // Shows the bound renderbuffer's drawable: copies it through a private framebuffer to the
    // host's window surface and swaps (a layer shown in the window; the others stay hidden), or
    // (headless) hands the pixels to the capture. Every
    // binding it touches is restored. False when the renderbuffer has no drawable, the
    // window's surface could not be shown or the captured frame could not be written.
    bool presentRenderbuffer(unsigned target);

    // An extension's entry point (null when the driver has none).
    static void* getProcAddress(const char* name);

    // --- Host side ---
    // Whether a present of renderbuffer only swaps the host window: its layer was shown in the
    // window, at the window's size, when it got its storage, so the app draws its frames
    // straight into this context's window framebuffer (name 0, bound from then on) instead of
    // into the renderbuffer, and no copy is made. False headless, for other layers and sizes,
    // and where presents go through shared memory (they read the renderbuffer).
    bool hostDrawsInWindow(unsigned renderbuffer) const;

    // The EGL handles, for the display layer.
    void* eglContext() const { return m_Context; }
    void* eglConfig() const { return m_Config; }
    static void* eglDisplay();
    // Whether this context's configuration, and so the window surface it presents to, has depth
    // and stencil (see hostUseDepthAndStencil).
    bool hostHasDepthAndStencil() const { return m_DepthAndStencil; }

    // --- Host side, before the first context ---
    // Which display the next context is made on; a display already made on the other one is
    // let go at its next use while no context lives (a live context keeps its display). Does
    // not wait for a display another thread is making.
    static void hostUseSurfacelessDisplay(bool surfaceless);
    // Whether the next contexts' configuration has a 24-bit depth and 8-bit stencil buffer (the
    // default) or neither; contexts made before keep theirs. Any thread.
    static void hostUseDepthAndStencil(bool depthAndStencil);
    static bool hostDepthAndStencil();
    // The largest renderbuffer side a context on the host's display takes, asked on context
    // (current on no other thread) or on a context made for the question (null; 0 when none can
    // be made). The calling thread's current context stays.
    static int hostMaxRenderbufferSize(EAGLContext* context = nullptr);
    // Draws one small 2x multisampled RGBA8 resolve (glBlitFramebuffer, GL_NEAREST, as the
    // display layer resolves its surface) into what its frames will be resolved into, so that
    // the driver compiles the resolve's shaders on this context before its first frame: an RGBA8
    // renderbuffer when the present window's display takes frames through shared memory (the
    // presenter is opened for this context then), else a pbuffer of this context's configuration,
    // which has the window surface's formats. On Mesa's software rasteriser one compiled
    // resolve serves every sample count. Not current on another thread; the calling thread's
    // current context stays; the objects it made are deleted and the bindings it set are back
    // at their defaults. False when it could not (an ES 2 context, no pbuffer of the
    // configuration, no multisampling).
    bool hostWarmMultisampleResolve();
    // Presented frames go to <folder>/frame-NNNNNN.png, counted from 1 (empty: no capture); in
    // the background, written on other threads while the next frames draw (hostFinishCapture
    // waits for them). The last folder's frames are written first.
    static void hostSetCaptureFolder(const std::string& folder, bool inBackground = false);
    // True once a frame could not be written (its error printed); the capture then stops. Setting
    // a folder clears it. Does not wait for frames being written in the background.
    static bool hostCaptureFailed();
    // Waits until every captured frame is written; false when one could not be.
    static bool hostFinishCapture();
    // The native window presents go to (null: none; headless). A presenting context keeps its
    // window surface bound while current; a change of window unbinds and frees the calling
    // thread's, so call it on the presenting thread before the old window goes.
    static void hostSetPresentWindow(void* nativeWindow);
    // Presents made so far (captured or not).
    static long hostPresentCount();
    // A frame the host composed itself (RGBA8, top row first) as the next captured frame, when
    // capturing; counts as a present. False when the file could not be written (in the
    // background: when an earlier one could not be; the capture then stops, as for a present).
    static bool hostCaptureImage(const unsigned char* pixels, int width, int height);

protected:
    ~EAGLContext() override;

private:
    EAGLContext(EAGLRenderingAPI api, EAGLSharegroup* sharegroup, void* config, void* context, bool depthAndStencil);

    struct Drawable
    {
        unsigned renderbuffer;
        CAEAGLLayer* layer; // retained
        bool inWindow;      // see hostDrawsInWindow
        bool throughShm;    // shown in the window at its size through m_ShmPresenter
    };

    // Binds the window surface (made on first use) for a layer of width x height shown in the
    // host window; true when the window has that size.
    bool BindWindowFor(CAEAGLLayer* layer, int width, int height);
    // Whether a layer of width x height shown in the host window can be put there through
    // shared memory: the window's display takes it (m_ShmPresenter, opened on first use) and the
    // window has that size. The frames are then read from the layer's renderbuffer, and EGL's
    // present, which writes the whole image through the display's socket, is not used.
    bool ShmFits(CAEAGLLayer* layer, int width, int height);
    // Whether the present window's display takes frames through shared memory: m_ShmPresenter,
    // opened on first use for that window (also ahead, on the thread that makes the context).
    bool OpenShmPresenter();

    EAGLRenderingAPI m_API;
    EAGLSharegroup* m_Sharegroup;
    void* m_Config;
    void* m_Context;
    bool m_DepthAndStencil;
    std::vector<Drawable> m_Drawables;
    unsigned m_PresentFramebuffer = 0; // private: reads the presented renderbuffer
    void* m_WindowSurface = nullptr;
    std::unique_ptr<EAGLShmPresenter> m_ShmPresenter;
    bool m_ShmTried = false;         // on m_ShmWindow
    void* m_ShmWindow = nullptr;     // the present window m_ShmPresenter was opened for
};
