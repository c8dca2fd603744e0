#pragma once
// Displays: one connection per screen (its window, view and rendering-surface record) and the
// process-wide manager that maps screens to connections, follows screen connects and
// disconnects, hands the engine its display list and runs every display's frame start, end and
// present. Registry, views and surface creation on the main thread; frame start, end and
// present where the device presents.

#include "Classes/Trelm/DisplaySurface.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/UIKit/UIGeometry.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class UIScreen;
class UIView;
class UIWindow;
struct NSNotification;

// What one recreateSurface rebuilt (the system surface, the rendering surface, the shared
// depth buffer, the engine render buffers).
struct SurfaceRecreation
{
    bool system = false;
    bool rendering = false;
    bool depth = false;
    bool renderBuffers = false;
};

class DisplayConnection : public NSObject
{
public:
    // The screen (retained); the screen size is its pixel size; no rendering size requested.
    DisplayConnection* init(UIScreen* screen);
    // The main display: its window and view from launch; the screen size from the view's layer.
    void createWithWindow(UIWindow* window, UIView* view);
    // An external display's own window and view (a rendering view when useForRendering).
    void createView(bool useForRendering, bool showRightAway = true);
    void shouldShowWindow(bool show);
    // The surface record, once: its layer, and a context sharing the main context's objects
    // (OpenGL ES) or the selected device with two command queues (Metal).
    void initRendering();
    // Rebuilds what the parameters or the view's size change, then marks the display unqueried.
    void recreateSurface(const RenderingSurfaceParams& params);
    // The multisampled storage the next recreateSurface for params makes, made now on the
    // current context (OpenGL ES 3, of the surface context's share group) while the surface's
    // own context is busy on another thread (MakeMultisampleStorageAheadGLES).
    GlesStorageAhead makeSurfaceStorageAhead(const RenderingSurfaceParams& params);
    // Resolve, copy, present; then a requested rendering size takes effect.
    void present();
    void requestRenderingResolution(CGSize size);

    UIScreen* screen() const { return m_Screen; }
    UIWindow* window() const { return m_Window; }
    UIView* view() const { return m_View; }
    CGSize screenSize() const { return m_ScreenSize; }
    TrelmDisplaySurfaceBase* surface() const { return m_Surface; }
    // The OpenGL ES record (fatal assertion on a Metal record).
    TrelmDisplaySurfaceGLES* surfaceGLES() const;
    // The Metal record (fatal assertion on an OpenGL ES record).
    TrelmDisplaySurfaceMTL* surfaceMTL() const;
    const SurfaceRecreation& lastRecreation() const { return m_LastRecreation; }

protected:
    ~DisplayConnection() override;

private:
    bool IsMetal() const { return m_Surface != nullptr && m_Surface->api == GfxRenderingAPI::kMetal; }

    bool m_NeedRecreateSurface = false;
    CGSize m_RequestedRenderingSize = {-1, -1};
    UIScreen* m_Screen = nullptr;
    UIWindow* m_Window = nullptr;
    UIView* m_View = nullptr;
    CGSize m_ScreenSize = {};
    TrelmDisplaySurfaceBase* m_Surface = nullptr;
    SurfaceRecreation m_LastRecreation;
};

class DisplayManager : public NSObject
{
public:
    // Makes the instance; a second call is an assertion and does nothing more.
    static void Initialize();
    // The instance, made on first use.
    static DisplayManager* Instance();
    // Tests and the host's shutdown: the instance goes (its connections with it).
    static void DestroyInstance();

    void registerScreen(UIScreen* screen);
    bool displayAvailable(UIScreen* screen) const;
    // Null for an unregistered screen.
    DisplayConnection* display(UIScreen* screen) const;
    DisplayConnection* mainDisplay() const { return m_MainDisplay; }
    uint64_t displayCount() const { return m_Displays.size(); }
    // The main screen first, then the others in registration order, at most 8.
    void updateDisplayListCacheInTrelm();
    // Connections with a surface, in registration order.
    void enumerateDisplaysWithBlock(const std::function<void(DisplayConnection*)>& block) const;
    void enumerateNonMainDisplaysWithBlock(const std::function<void(DisplayConnection*)>& block) const;
    void startFrameRendering();
    void endFrameRendering();
    void present();

    void screenDidConnect(const NSNotification& notification);
    void screenDidDisconnect(const NSNotification& notification);

protected:
    ~DisplayManager() override;

private:
    DisplayManager* init();

    std::vector<std::pair<UIScreen*, DisplayConnection*>> m_Displays; // both retained
    DisplayConnection* m_MainDisplay = nullptr;
    uint64_t m_ConnectObserver = 0;
    uint64_t m_DisconnectObserver = 0;
};

// --- For the engine (the display handle is the UIScreen) ---
// TrelmGetDisplayCount (PlatformDependent/iPhonePlayer/HostDisplays) answers displayCount of
// the instance while one exists.
// Nothing for a null screen; else the display's surface is made when missing, then the sizes.
void TrelmGetDisplaySystemResolution(UIScreen* screen, int32_t* w, int32_t* h);
void TrelmGetDisplayRenderingResolution(UIScreen* screen, int32_t* w, int32_t* h);
// Always 0: the main screen is the first entry of the engine's display list.
int32_t TrelmGetMainDisplayIndex();
class EAGLContext;
EAGLContext* TrelmGetMainGLESContext();
EAGLContext* TrelmGetMainGLESContextForEngine();
void TrelmStartFrameRendering();
void TrelmReleaseDisplayRenderBuffers();
// Fixed-DPI resolution scaling (the player settings' mode 1): the content scale that draws the
// screen at the target density times the quality level's factor, when the screen is denser;
// else -1.
float TrelmTargetDPIScale(UIScreen* screen);
// The scale a screen's views draw at: the target-DPI scale when there is one, else the native
// scale (1 for NaN or 0).
float TrelmScreenScaleFactor(UIScreen* screen);
struct RenderSurfaceBase;
// The pair as the device's render target (mip 0, no cube face, load and store kept).
void DisplayBindRenderTarget(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// GL work finished (OpenGL ES); cameras targeting the pair go back to the default buffers (no
// cameras exist in this build yet).
void DisplayDisconnectCleanup(RenderSurfaceBase* color, RenderSurfaceBase* depth);
