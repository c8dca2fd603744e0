#pragma once
// The root view the engine renders into. Its layer class is chosen once at launch for the
// rendering API (InitializeForAPI); the view tracks its size in pixels for the screen.
// Main thread.

#include "Platform/UIKit/UIView.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"

#include <cstdint>
#include <vector>

enum class GfxRenderingAPI : int32_t;

struct RenderSurfaceBase;
struct UIKeyCommand;

// A subview that answers respondsToSelector("onTrelmUpdateViewLayout") follows the root view's
// layout through this interface.
class TrelmViewLayoutFollower
{
public:
    virtual void onTrelmUpdateViewLayout() = 0;

protected:
    ~TrelmViewLayoutFollower() = default;
};

class TrelmRenderingView : public UIView
{
public:
    // Null until InitializeForAPI: then the OpenGL ES layer for OpenGL ES 2 and 3; for Metal the
    // platform's Metal layer class, which this host does not have; none leaves it null.
    const CALayerClass* layerClass() const override;
    static void InitializeForAPI(GfxRenderingAPI api);
};

class TrelmView : public TrelmRenderingView
{
public:
    TrelmView* initWithFrameScaleFactor(CGRect frame, CGFloat scale);
    UIView* initWithFrame(CGRect frame) override;
    // The main screen's bounds at its scale.
    TrelmView* initFromMainScreen();

    // Keeps the size (points); hands the pixel size, orientation and safe area to the screen.
    void onUpdateSurfaceSize(CGSize size);
    // A new size marks the surface for recreation; then the following subviews.
    void layoutSubviews() override;
    void safeAreaInsetsDidChange() override;

    // All four hand the touches and the event's touches to the touch records.
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;

    // Recreates the main display's surface when the view's size changed or the requested
    // rendering size, depth, multisampling (where supported), sRGB, wide colour or memoryless
    // depth differ from the surface's. frameFollows: the caller's frame comes next, and after a
    // rotation it fills the new surface itself (a rotation changes the surface, not the frame
    // count: a host's ticks stay its frames).
    void recreateRenderingSurfaceIfNeeded(bool frameFollows = false);
    // Only once graphics are up: the surface at the requested rendering size with the current
    // settings, the engine's back buffer, then (fill, engine ready, player running) one frame
    // that fills it without presenting.
    void recreateRenderingSurface(bool fill = true);
    // Older names of the two.
    void recreateGLESSurfaceIfNeeded() { recreateRenderingSurfaceIfNeeded(); }
    void recreateGLESSurface() { recreateRenderingSurface(); }

    // The hardware keyboard. keyCommands first releases the held key, then offers the list (built
    // once for the process); nil (null) while the on-screen keyboard is open (status 0).
    // handleCommand releases the held key, then reports the command's key
    // pressed and holds it; a shifted letter also goes to the input string, so typed text is
    // whole (its key is "left shift").
    const std::vector<UIKeyCommand>* keyCommands() override;
    void createKeyboard();
    void handleCommand(const UIKeyCommand& command);
    void releaseButton();
    static bool isValidCodeForButton(int code) { return code >= 1 && code <= 127; }
    int32_t heldKey() const { return m_HeldKey; }

    // Rotation, from the view controllers: the new orientation becomes the content orientation
    // and goes to the screen with the view's pixel size; didRotate takes the size after the
    // turn and resets the touch records, so no finger keeps coordinates of the old shape.
    void willRotateToOrientation(int toOrientation, int fromOrientation);
    void didRotate();

    int contentOrientation() const { return m_CurOrientation; }
    CGSize surfaceSize() const { return m_SurfaceSize; }
    bool shouldRecreateView() const { return m_ShouldRecreateView; }

private:
    void InitImpl(CGRect frame, CGFloat scale);
    // recreateRenderingSurface's last step: the frame that fills the surface, when asked for.
    void fillSurface(bool fill);

    int m_CurOrientation = 1;
    bool m_ShouldRecreateView = false;
    bool m_TurnedSinceSurface = false; // a rotation since the surface was last made
    CGSize m_SurfaceSize{};
    int32_t m_HeldKey = 0;
};

// The view's safe area in whole pixels, origin at the bottom left: the insets are taken off the
// bounds and scaled by the content scale. Insets wider than the view leave a size of 0.
TrelmSafeArea TrelmComputeSafeArea(const UIView* view);
// TrelmComputeSafeArea to the screen state.
void TrelmUpdateSafeArea(const UIView* view);
// The main display's new surfaces to the graphics device (borrowing it when another thread owns
// it): its back buffer, the screen size of the colour surface, and the pair as render target.
void TrelmSetEngineBackbuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth);
