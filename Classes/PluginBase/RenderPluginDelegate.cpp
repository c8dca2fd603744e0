/*
 * Connects render plug-ins to the main display and lets one delegate stand for several. The first
 * mainDisplayInited stores the surface and registers the object for life-cycle notifications; the
 * array version does that for itself and then passes the call on. Every forwarded call goes
 * through one helper, which works on a retained snapshot and asks each element whether it
 * announces the selector. The array owns a reference to each of its elements from setDelegateArray
 * until they are replaced or the array is destroyed.
 */
#include "Classes/PluginBase/RenderPluginDelegate.h"


void RenderPluginDelegate::mainDisplayInited(TrelmDisplaySurfaceBase* surface)
{
    // Set before registering, so a life-cycle call that comes through the registration finds the
    // surface in place.
    mainDisplaySurface = surface;
    TrelmRegisterLifeCycleListener(this);
}

bool RenderPluginDelegate::respondsToSelector(std::string_view selector) const
{
    return selector == "mainDisplayInited:" || LifeCycleListener::respondsToSelector(selector);
}

RenderPluginArrayDelegate::~RenderPluginArrayDelegate()
{
    // Gives back the references setDelegateArray took. Nulls were dropped there, so no check is
    // needed.
    for (RenderPluginDelegate* element : m_DelegateArray)
        element->release();
}

void RenderPluginArrayDelegate::setDelegateArray(const std::vector<RenderPluginDelegate*>& delegates)
{
    std::vector<RenderPluginDelegate*> previous;
    // The old elements are set aside and released after the new ones are retained. Going from {A,
    // B} to {B, C}, B is retained a second time before its old reference goes, so its count does
    // not touch zero.
    previous.swap(m_DelegateArray);
    for (RenderPluginDelegate* element : delegates)
        if (element != nullptr)
            m_DelegateArray.push_back(static_cast<RenderPluginDelegate*>(element->retain()));
    // Released last: an element's destructor may reach this array.
    for (RenderPluginDelegate* element : previous)
        element->release();
}

template<typename Call> void RenderPluginArrayDelegate::HandOn(const char* selector, Call call)
{
    // The array as the call began, each element held: an element may change the array or
    // release itself or this delegate.
    NSStrong<RenderPluginArrayDelegate> self(this);
    std::vector<NSStrong<RenderPluginDelegate>> elements;
    elements.reserve(m_DelegateArray.size());
    for (RenderPluginDelegate* element : m_DelegateArray)
        elements.emplace_back(element);
    // Each element is asked just before its turn, so a change in what it announces during an
    // earlier element's call counts at once.
    for (const NSStrong<RenderPluginDelegate>& element : elements)
        if (element->respondsToSelector(selector))
            call(element.get());
}

void RenderPluginArrayDelegate::mainDisplayInited(TrelmDisplaySurfaceBase* surface)
{
    // The array stores the surface and registers itself before its elements hear of the display.
    RenderPluginDelegate::mainDisplayInited(surface);
    HandOn("mainDisplayInited:", [surface](RenderPluginDelegate* element) { element->mainDisplayInited(surface); });
}

void RenderPluginArrayDelegate::onBeforeMainDisplaySurfaceRecreate(const RenderingSurfaceParams* params)
{
    HandOn("onBeforeMainDisplaySurfaceRecreate:", [params](RenderPluginDelegate* element) { element->onBeforeMainDisplaySurfaceRecreate(params); });
}

void RenderPluginArrayDelegate::onAfterMainDisplaySurfaceRecreate()
{
    HandOn("onAfterMainDisplaySurfaceRecreate", [](RenderPluginDelegate* element) { element->onAfterMainDisplaySurfaceRecreate(); });
}

void RenderPluginArrayDelegate::onFrameResolved()
{
    HandOn("onFrameResolved", [](RenderPluginDelegate* element) { element->onFrameResolved(); });
}

void RenderPluginArrayDelegate::didBecomeActive(const NSNotification& notification)
{
    // The notification is captured by reference, which holds because HandOn runs the lambda before
    // it returns.
    HandOn("didBecomeActive:", [&notification](RenderPluginDelegate* element) { element->didBecomeActive(notification); });
}

void RenderPluginArrayDelegate::willResignActive(const NSNotification& notification)
{
    HandOn("willResignActive:", [&notification](RenderPluginDelegate* element) { element->willResignActive(notification); });
}

void RenderPluginArrayDelegate::didEnterBackground(const NSNotification& notification)
{
    HandOn("didEnterBackground:", [&notification](RenderPluginDelegate* element) { element->didEnterBackground(notification); });
}

void RenderPluginArrayDelegate::willEnterForeground(const NSNotification& notification)
{
    HandOn("willEnterForeground:", [&notification](RenderPluginDelegate* element) { element->willEnterForeground(notification); });
}

void RenderPluginArrayDelegate::willTerminate(const NSNotification& notification)
{
    HandOn("willTerminate:", [&notification](RenderPluginDelegate* element) { element->willTerminate(notification); });
}

bool RenderPluginArrayDelegate::respondsToSelector(std::string_view selector) const
{
    // These names are announced whatever the elements announce, even for an empty array; HandOn
    // does the filtering per element. A new forwarded call needs its exact name both here and in
    // its HandOn call, or a caller that asks first will skip it.
    static const char* const kHandedOn[] = { "onBeforeMainDisplaySurfaceRecreate:", "onAfterMainDisplaySurfaceRecreate", "onFrameResolved",
                                             "didBecomeActive:", "willResignActive:", "didEnterBackground:", "willEnterForeground:",
                                             "willTerminate:" };
    for (const char* handedOn : kHandedOn)
        if (selector == handedOn)
            return true;
    return RenderPluginDelegate::respondsToSelector(selector);
}
