#pragma once
// The host with a desktop window (SDL2): the main screen is the window's size at scale 1, the
// clock is the real one, and the window's events become the application's life cycle: focus
// gained/lost → activate/resign, minimised → background, restored → foreground, closed → the
// end. Between events it idles at most one 60 Hz frame. Main thread.

#include "Platform/UIKit/UIApplication.h"

struct HostOptions;
struct SDL_Window;

class WindowHost : public UIApplicationHost
{
public:
    // Null when no window can be opened (no display, or SDL refuses); the reason is in error.
    static WindowHost* Open(const HostOptions& options, const char* title, const char** error);
    ~WindowHost() override;

    void deliverPendingEvents() override;
    bool keepRunning() override;
    void frameDone() override { ++m_Frames; }
    void waitForEvents(double seconds) override;

    SDL_Window* window() const { return m_Window; }
    bool closed() const { return m_Closed; }

private:
    WindowHost(SDL_Window* window, long frameLimit) : m_Window(window), m_FrameLimit(frameLimit) {}

    SDL_Window* m_Window;
    long m_FrameLimit;
    long m_Frames = 0;
    bool m_Closed = false;
};
