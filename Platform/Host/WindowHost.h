#pragma once
// The host with a desktop window (SDL2): the main screen is the window's size at scale 1, the
// clock is the real one, and the window's events become the application's life cycle: focus
// gained/lost → activate/resign, minimised → background, restored → foreground, closed → the
// end; a run with --frames N stays active in the foreground whatever the focus, so that it
// ends at its count (an inactive application presents no frames). The left mouse button plays finger 0 (press began, motion while held moved, release
// ended; the tap count is the click count); touch-screen fingers are fingers of their own (SDL's
// mouse and touch synthesis off both ways); losing focus cancels the fingers that are down.
// With --record every delivered event goes to the recording (one that cannot be written ends
// the run). Between events it idles at most
// one 60 Hz frame. The desktop's screen saver runs unless the application disables its idle
// timer. SDL game controllers are the application's game controllers. A key press becomes the key line of its key command (key-up is not delivered).
// While a text input is being edited (the on-screen keyboard is open) SDL's text input is on:
// typed text goes to it, Return is Done, Escape Cancel and Backspace deletes; other keys are
// no key commands then. F9 and F10 turn the device a quarter anticlockwise and clockwise (a
// rotate line); when the interface follows, the window takes its new shape. An alert up is shown
// as a message box of its buttons, which waits for the player (an "alert ok" line delivered
// before it taps it instead). Main thread.

#include "Platform/Host/HostSDLControllers.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIGeometry.h"
#include "Platform/UIKit/UITouch.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class HostInputRecorder;
class UIAlertController;
struct HostInputEvent;
struct HostOptions;
struct SDL_Window;
union SDL_Event;

// The input-file key name of an SDL key pressed with those modifiers (the key command it stands
// for: a shifted letter is its capital, keypad keys "[0]" to "[9]", arrows "up" ...), or "" for
// a key without one (modifiers alone, with control, alt or command, or beyond ASCII).
std::string HostKeyNameForSDLKey(int32_t sym, uint16_t modifiers);
// The device orientation a quarter turn from orientation: clockwise (right) 1, 3, 2, 4.
int HostOrientationAfterQuarterTurn(int orientation, bool right);

class WindowHost : public UIApplicationHost
{
public:
    // Null when no window can be opened (no display, or SDL refuses) or the recording cannot be
    // written; the reason is in error.
    static WindowHost* Open(const HostOptions& options, const char* title, std::string* error);
    // SDL's start before any of its subsystems (else Open's first one does it), once: its
    // session-bus connection, which without a bus forks libdbus's autolaunch helper (skipped
    // where that helper is not installed, as it could only fail), and the X authority file's
    // default name set where none is (the library that finds it is not safe from two threads).
    // Called before the launch starts other threads, the fork meets none of them and the
    // environment is set alone.
    static void StartSDL();
    ~WindowHost() override;

    void deliverPendingEvents() override;
    bool keepRunning() override;
    void frameDone() override { ++(m_Ending ? m_QuitFrames : m_Frames); }
    void waitForEvents(double seconds) override;
    void idleTimerChanged(bool disabled) override;
    void openURLRequested(const char* url) override;
    void interfaceOrientationChanged(long orientation, CGFloat width, CGFloat height) override;

    // The frames run until the host ended the run, and those run after, as the application quit
    // (the resignation's pause frame).
    long framesDone() const { return m_Frames; }
    long quitFramesDone() const { return m_QuitFrames; }
    // The recording could not be written: the run ends.
    bool recordingFailed() const;

    SDL_Window* window() const { return m_Window; }
    bool closed() const { return m_Closed; }

private:
    WindowHost(SDL_Window* window, long frameLimit, double scale, bool logURLs, std::unique_ptr<HostInputRecorder> recorder);
    void HandleWindowEvent(const SDL_Event& event);
    void HandleMouse(const SDL_Event& event);
    void HandleFinger(const SDL_Event& event);
    void HandleKey(const SDL_Event& event);
    void HandleText(const SDL_Event& event);
    void ShowAlert(UIAlertController& alert);
    // SDL's text input on exactly while a text input is being edited.
    void FollowTextInput();
    // tapCount below 0: the began's. False when the host refused the touch.
    bool SendTouch(int finger, UITouchPhase phase, CGPoint point, long tapCount, uint32_t milliseconds);
    void CancelFingers(uint32_t milliseconds);
    bool Send(const HostInputEvent& event);

    SDL_Window* m_Window;
    long m_FrameLimit;
    double m_Scale; // window pixels per point
    bool m_LogURLs;
    long m_Frames = 0;
    long m_QuitFrames = 0;
    bool m_Ending = false; // keepRunning said no
    bool m_Closed = false;
    bool m_TextInput = false;
    std::unique_ptr<HostInputRecorder> m_Recorder;
    HostSDLControllers m_Controllers;
    std::map<int64_t, int> m_ScreenFingers; // SDL finger id -> host finger id (1 and up)
    struct Finger { CGPoint point; long tapCount; };
    std::map<int, Finger> m_Fingers; // each finger that is down: its last point, its began's taps
};
