#include "Platform/UIKit/HeadlessHost.h"

#include "Platform/EAGL/EAGLContext.h"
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
}

bool HeadlessHost::keepRunning()
{
    return m_FrameLimit == 0 || m_Frames < m_FrameLimit;
}

void HeadlessHost::turnDone()
{
    ++m_Frames;
    HostClock::AdvanceTick();
}
