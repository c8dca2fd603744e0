#pragma once
// Render plug-ins: attached as the application controller's renderDelegate they hear of the
// main display's surface. mainDisplayInited (required) comes once, after graphics start, and
// registers the delegate as a life-cycle listener; the optional ones ("onBeforeMainDisplay-
// SurfaceRecreate:", "onAfterMainDisplaySurfaceRecreate", "onFrameResolved") are announced
// through respondsToSelector. A delegate set after graphics start hears no mainDisplayInited
// and so no life-cycle notification. Main thread.

#include "Classes/PluginBase/LifeCycleListener.h"

#include <vector>

struct RenderingSurfaceParams;
struct TrelmDisplaySurfaceBase;

class RenderPluginDelegate : public LifeCycleListener
{
public:
    // Stores surface (not owned) and registers this object's announced life-cycle methods.
    virtual void mainDisplayInited(TrelmDisplaySurfaceBase* surface);
    // The parameters of the surface about to be made (valid during the call).
    virtual void onBeforeMainDisplaySurfaceRecreate(const RenderingSurfaceParams*) {}
    // The new surface is made and the engine renders into it.
    virtual void onAfterMainDisplaySurfaceRecreate() {}
    // The frame's final image is in the system buffer; it is presented next.
    virtual void onFrameResolved() {}

    // "mainDisplayInited:" (required), and what LifeCycleListener's subclasses announce.
    bool respondsToSelector(std::string_view selector) const override;

    TrelmDisplaySurfaceBase* mainDisplaySurface = nullptr;
};

// Hands each call on to the elements of its array that announce it, in array order: the
// surface calls, mainDisplayInited (after storing and registering itself) and the five life-
// cycle calls other than didFinishLaunching.
class RenderPluginArrayDelegate : public RenderPluginDelegate
{
public:
    void mainDisplayInited(TrelmDisplaySurfaceBase* surface) override;
    void onBeforeMainDisplaySurfaceRecreate(const RenderingSurfaceParams* params) override;
    void onAfterMainDisplaySurfaceRecreate() override;
    void onFrameResolved() override;
    void didBecomeActive(const NSNotification& notification) override;
    void willResignActive(const NSNotification& notification) override;
    void didEnterBackground(const NSNotification& notification) override;
    void willEnterForeground(const NSNotification& notification) override;
    void willTerminate(const NSNotification& notification) override;
    bool respondsToSelector(std::string_view selector) const override;

    // Each element retained (null elements are dropped). An element may change the array while
    // a call is handed on: that call goes on over the array it began with.
    const std::vector<RenderPluginDelegate*>& delegateArray() const { return m_DelegateArray; }
    void setDelegateArray(const std::vector<RenderPluginDelegate*>& delegates);

protected:
    ~RenderPluginArrayDelegate() override;

private:
    template<typename Call> void HandOn(const char* selector, Call call);

    std::vector<RenderPluginDelegate*> m_DelegateArray;
};
