/*
 * Sets up the platform classes to run without a window: a fixed-rate clock drives the run loop,
 * back-to-back display links advance it, and keepRunning tells when to stop.
 */
#include "Platform/UIKit/HeadlessHost.h"

#include "Platform/EAGL/EAGLContext.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/QuartzCore/CADisplayLink.h"
#include "Platform/UIKit/HostClock.h"
#include "Platform/UIKit/HostOptions.h"
#include "Platform/UIKit/UIScreen.h"

void ApplyHostScreenOptions(const HostOptions& options)
{
    UIScreen::hostSetMainScreen(options.screenWidth, options.screenHeight, options.screenScale);
    UIScreen::hostSetSafeAreaInsets(options.safeArea);
}

HeadlessHost::HeadlessHost(const HostOptions& options, double ticksPerSecond) : m_FrameLimit(options.frames)
{
    ApplyHostScreenOptions(options);
    HostClock::UseFixed(ticksPerSecond);
    EAGLContext::hostUseSurfacelessDisplay(true);
    NSRunLoop::mainRunLoop().setClock(&HostClock::SecondsSinceStartup);
    CADisplayLink::hostUseBackToBack(&HostClock::AdvanceSeconds);
}

HeadlessHost::~HeadlessHost()
{
    // Takes back just the two callbacks given to the display link and the run loop; the other
    // settings stay as the constructor left them.
    CADisplayLink::hostUseBackToBack(nullptr);
    NSRunLoop::mainRunLoop().setClock(nullptr);
}

// A limit of 0 means no limit; with 3, the answer is false once m_Frames reaches 3, even with work
// pending.
bool HeadlessHost::keepRunning()
{
    // Without events nothing can ever run again once the loop is empty.
    return (m_FrameLimit == 0 || m_Frames < m_FrameLimit) && NSRunLoop::mainRunLoop().hasPendingWork();
}
