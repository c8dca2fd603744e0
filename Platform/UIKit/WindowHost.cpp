/*
 * Opens an SDL window and drives the application from its event queue. Open sets the screen
 * options, the clock and the display mode for the whole process once the window exists, and the
 * destructor takes back the clock and SDL's video and events. In between, closing the window or
 * reaching the frame limit makes keepRunning answer false.
 */
#include "Platform/UIKit/WindowHost.h"

#include "Platform/EAGL/EAGLContext.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/UIKit/HeadlessHost.h"
#include "Platform/UIKit/HostClock.h"
#include "Platform/UIKit/HostOptions.h"
#include "Platform/UIKit/UIScreen.h"

#include <SDL2/SDL.h>

#include <algorithm>

WindowHost* WindowHost::Open(const HostOptions& options, const char* title, const char** error)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    {
        *error = SDL_GetError();
        return nullptr;
    }
    HostOptions windowOptions = options;
    // Without a given screen, points equal window units: 1024 x 768 opens at that size, while a
    // given screen of that size at scale 2 opens at 2048 x 1536.
    if (!options.screenGiven)
        windowOptions.screenScale = 1;
    const int width = static_cast<int>(windowOptions.screenWidth * windowOptions.screenScale);
    const int height = static_cast<int>(windowOptions.screenHeight * windowOptions.screenScale);
    SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_SHOWN);
    if (window == nullptr)
    {
        *error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    ApplyHostScreenOptions(windowOptions);
    HostClock::UseReal();
    // The display link's timer runs on the monotonic clock.
    NSRunLoop::mainRunLoop().setClock(&HostClock::SecondsSinceStartup);
    EAGLContext::hostUseSurfacelessDisplay(false);
    return new WindowHost(window, options.frames);
}

WindowHost::~WindowHost()
{
    NSRunLoop::mainRunLoop().setClock(nullptr);
    SDL_DestroyWindow(m_Window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void WindowHost::deliverPendingEvents()
{
    UIApplication* application = UIApplication::sharedApplication();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
    {
        // Closing only sets a flag, so the events still queued are delivered before the loop ends.
        if (event.type == SDL_QUIT)
            m_Closed = true;
        if (event.type != SDL_WINDOWEVENT)
            continue;
        switch (event.window.event)
        {
        case SDL_WINDOWEVENT_FOCUS_GAINED: application->hostActivate(); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: application->hostResign(); break;
        case SDL_WINDOWEVENT_MINIMIZED: application->hostEnterBackground(); break;
        case SDL_WINDOWEVENT_RESTORED: application->hostEnterForeground(); break;
        case SDL_WINDOWEVENT_CLOSE: m_Closed = true; break;
        default: break;
        }
    }
}

bool WindowHost::keepRunning()
{
    // A limit of 0 means no limit; with 3, the answer turns false once three frames are counted.
    return !m_Closed && (m_FrameLimit == 0 || m_Frames < m_FrameLimit);
}

void WindowHost::waitForEvents(double seconds)
{
    const double frame = 1.0 / 60.0;
    const double wait = seconds < 0.0 ? frame : std::min(seconds, frame);
    // The null event leaves whatever arrives in the queue for deliverPendingEvents. Milliseconds
    // are cut to whole numbers: 0.5 s is capped to 1/60 s and waits 16 ms, and less than 1 ms does
    // not wait.
    SDL_WaitEventTimeout(nullptr, static_cast<int>(wait * 1000.0));
}
