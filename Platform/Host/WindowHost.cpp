#include "Platform/Host/WindowHost.h"

#include "Platform/EAGL/EAGLContext.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/Host/HostClock.h"
#include "Platform/Host/HostInputDelivery.h"
#include "Platform/Host/HostInputFile.h"
#include "Platform/Host/HostInputRecorder.h"
#include "Platform/Host/HostOptions.h"
#include "Platform/Host/HostTouches.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/UIKit/UIAlertController.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIPasteboard.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UITextInput.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
    constexpr int kMouseFinger = 0;

    double Seconds(uint32_t milliseconds)
    {
        return static_cast<double>(milliseconds) / 1000.0;
    }

    bool IsExecutable(const std::string& path)
    {
        return access(path.c_str(), X_OK) == 0;
    }

    // libdbus finds the session bus by its address, else at $XDG_RUNTIME_DIR/bus, else forks to
    // run dbus-launch (its own folder first, then the search path), which finds or starts one
    // for the display. Where none of them is there, that fork can only fail: the address
    // "disabled:" says so at once, for SDL's connection and for anything started from here.
    void SkipSessionBusAutolaunchThatCannotWork()
    {
        if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr)
            return;
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0'
            && access((std::string(runtime) + "/bus").c_str(), F_OK) == 0)
            return;
        if (IsExecutable("/usr/bin/dbus-launch"))
            return;
        const char* path = std::getenv("PATH");
        std::string folders = path != nullptr ? path : "";
        size_t start = 0;
        while (start <= folders.size())
        {
            const size_t end = std::min(folders.find(':', start), folders.size());
            const std::string folder = end > start ? folders.substr(start, end - start) : std::string(".");
            if (IsExecutable(folder + "/dbus-launch"))
                return;
            start = end + 1;
        }
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    }

    // Each connection to the X server asks libXau for the authority file, and without XAUTHORITY
    // it builds "$HOME/.Xauthority" in one static buffer it frees and reallocates unlocked: the
    // launch's two threads connecting at once (the window's, the early display context's) could
    // write a freed buffer. The same name, given before any thread starts, is returned as it is.
    void NameTheDefaultAuthorityFile()
    {
        const char* home = std::getenv("HOME");
        if (std::getenv("XAUTHORITY") != nullptr || home == nullptr)
            return;
        const std::string folder = std::strcmp(home, "/") == 0 ? std::string() : std::string(home);
        setenv("XAUTHORITY", (folder + "/.Xauthority").c_str(), 0);
    }
}

void WindowHost::StartSDL()
{
    SkipSessionBusAutolaunchThatCannotWork();
    NameTheDefaultAuthorityFile();
    SDL_Init(0);
}

WindowHost* WindowHost::Open(const HostOptions& options, const char* title, std::string* error)
{
    // One contact is one touch: no mouse events made from touches, no touches from the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // A real display only: SDL's offscreen driver would open a window nothing shows, whose GL
    // surface then fails. Without X11 or Wayland the caller runs headless. SDL_VIDEODRIVER, when
    // set, still decides.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    {
        *error = SDL_GetError();
        return nullptr;
    }
    HostOptions windowOptions = options;
    if (!options.screenGiven)
        windowOptions.screenScale = 1;
    // The screen size is the portrait one: the landscape orientations start with a wide window.
    const bool landscape = options.orientation == 3 || options.orientation == 4;
    const int width = static_cast<int>((landscape ? windowOptions.screenHeight : windowOptions.screenWidth) * windowOptions.screenScale);
    const int height = static_cast<int>((landscape ? windowOptions.screenWidth : windowOptions.screenHeight) * windowOptions.screenScale);
    SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_SHOWN);
    if (window == nullptr)
    {
        *error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    std::unique_ptr<HostInputRecorder> recorder;
    if (!options.record.empty())
    {
        // With the orientation it starts in (--orientation), which a replay starts in too.
        const HostInputScreen screen{ windowOptions.screenWidth, windowOptions.screenHeight, windowOptions.screenScale, options.safeArea.top,
                                      options.safeArea.bottom, options.safeArea.left, options.safeArea.right, int(options.orientation) };
        recorder.reset(HostInputRecorder::Open(options.record.c_str(), screen, options.seed, *error));
        if (recorder == nullptr)
        {
            SDL_DestroyWindow(window);
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            return nullptr;
        }
    }
    ApplyHostScreenOptions(windowOptions);
    if (recorder == nullptr)
        HostClock::UseReal();
    // The display link's timer runs on the real clock, also while a recording holds the
    // engine's clock at each tick's reading.
    NSRunLoop::mainRunLoop().setClock(&HostClock::RealSecondsSinceStartup);
    EAGLContext::hostUseSurfacelessDisplay(false);
    // Presents go to the window through EGL on X11; elsewhere the window stays without image.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11)
        EAGLContext::hostSetPresentWindow(reinterpret_cast<void*>(static_cast<uintptr_t>(info.info.x11.window)));
    // SDL holds the screen saver off by default; the idle timer decides here, as on the device.
    if (UIApplication::sharedApplication()->isIdleTimerDisabled())
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
    UIPasteboardSystem clipboard;
    clipboard.text = [](std::string& text) {
        if (!SDL_HasClipboardText())
            return false;
        char* held = SDL_GetClipboardText();
        text = held != nullptr ? held : "";
        SDL_free(held);
        return true;
    };
    clipboard.setText = [](const char* text) { SDL_SetClipboardText(text); };
    UIPasteboard::SetSystemClipboard(clipboard);
    return new WindowHost(window, options.frames, windowOptions.screenScale, options.logURLs, std::move(recorder));
}

void WindowHost::interfaceOrientationChanged(long, CGFloat width, CGFloat height)
{
    SDL_SetWindowSize(m_Window, std::max(1, int(width * m_Scale)), std::max(1, int(height * m_Scale)));
}

void WindowHost::idleTimerChanged(bool disabled)
{
    if (disabled)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

WindowHost::WindowHost(SDL_Window* window, long frameLimit, double scale, bool logURLs, std::unique_ptr<HostInputRecorder> recorder)
    : m_Window(window), m_FrameLimit(frameLimit), m_Scale(scale), m_LogURLs(logURLs), m_Recorder(std::move(recorder))
{
    // Without SDL's controller support the framework stays missing: no controllers.
    m_Controllers.Open();
    // SDL starts with text input on; it follows the on-screen keyboard here.
    SDL_StopTextInput();
}

void WindowHost::openURLRequested(const char* url)
{
    if (m_LogURLs)
        PrintOpenedURL(url);
}

WindowHost::~WindowHost()
{
    UIPasteboard::SetSystemClipboard(UIPasteboardSystem());
    m_Recorder.reset();
    m_Controllers.Close();
    HostTouches::Clear();
    NSRunLoop::mainRunLoop().setClock(nullptr);
    EAGLContext::hostSetPresentWindow(nullptr);
    SDL_DestroyWindow(m_Window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void WindowHost::FollowTextInput()
{
    const bool editing = UITextInputControl::firstResponder() != nullptr;
    if (editing == m_TextInput)
        return;
    m_TextInput = editing;
    if (editing)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

void WindowHost::deliverPendingEvents()
{
    if (UIAlertController* alert = UIAlertController::hostVisibleAlert())
        ShowAlert(*alert);
    FollowTextInput();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
    {
        if (m_Controllers.HandleEvent(event))
            continue;
        switch (event.type)
        {
        case SDL_QUIT: m_Closed = true; break;
        case SDL_WINDOWEVENT: HandleWindowEvent(event); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION: HandleMouse(event); break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: HandleFinger(event); break;
        // Key-up is not delivered: every key command is a short press. Text input belongs to
        // the on-screen keyboard.
        case SDL_KEYDOWN: HandleKey(event); break;
        case SDL_TEXTINPUT: HandleText(event); break;
        default: break;
        }
    }
}

void WindowHost::ShowAlert(UIAlertController& alert)
{
    if (UIAlertController::hostTakeHeldTap())
        return;
    // A message box of the alert's buttons, which waits for the player's press.
    NSStrong<UIAlertController> hold(&alert);
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (size_t i = 0; i < alert.actions().size(); ++i)
        buttons.push_back(SDL_MessageBoxButtonData{ i == 0 ? Uint32(SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT) : 0u, int(i), alert.actions()[i]->title().c_str() });
    const SDL_MessageBoxData box{ SDL_MESSAGEBOX_INFORMATION, m_Window, alert.title().c_str(), alert.message().c_str(), int(buttons.size()),
                                  buttons.data(), nullptr };
    int pressed = -1;
    if (buttons.empty() || SDL_ShowMessageBox(&box, &pressed) != 0 || pressed < 0)
    {
        // No box can be shown (or it was closed): the first action answers, as headless.
        NSLog("WindowHost: the alert \"%s\" answered by its first action (%s)", alert.title().c_str(), buttons.empty() ? "no buttons" : SDL_GetError());
        pressed = 0;
    }
    alert.hostTapAction(size_t(pressed));
}

std::string HostKeyNameForSDLKey(int32_t sym, uint16_t modifiers)
{
    // A modifier alone is a command of its own, named as the engine names the key.
    switch (sym)
    {
    case SDLK_CAPSLOCK: return "caps lock";
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return "left shift";
    case SDLK_LCTRL:
    case SDLK_RCTRL: return "left ctrl";
    case SDLK_LALT:
    case SDLK_RALT: return "left alt";
    case SDLK_LGUI:
    case SDLK_RGUI: return "left cmd";
    default: break;
    }
    // Control, alt and command with a key match no key command.
    if (modifiers & (KMOD_CTRL | KMOD_ALT | KMOD_GUI))
        return std::string();
    switch (sym)
    {
    case SDLK_UP: return "up";
    case SDLK_DOWN: return "down";
    case SDLK_LEFT: return "left";
    case SDLK_RIGHT: return "right";
    case SDLK_ESCAPE: return "escape";
    case SDLK_SPACE: return "space";
    case SDLK_TAB: return "tab";
    case SDLK_RETURN: return "return";
    case SDLK_BACKSPACE: return "backspace";
    case SDLK_KP_ENTER: return "enter";
    case SDLK_KP_EQUALS: return "equals";
    case SDLK_KP_PLUS: return "[+]";
    case SDLK_KP_MINUS: return "[-]";
    case SDLK_KP_MULTIPLY: return "[*]";
    case SDLK_KP_DIVIDE: return "[/]";
    case SDLK_KP_PERIOD: return "[.]";
    case SDLK_KP_0: return "[0]";
    default: break;
    }
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9)
        return std::string{ '[', char('1' + (sym - SDLK_KP_1)), ']' };
    if (sym >= 'a' && sym <= 'z')
        return std::string(1, char((modifiers & KMOD_SHIFT) ? sym - 'a' + 'A' : sym));
    if (sym > ' ' && sym < 127)
        return std::string(1, char(sym));
    return std::string();
}

void WindowHost::HandleText(const SDL_Event& event)
{
    HostInputEvent text;
    text.kind = HostInputEvent::Kind::kText;
    text.url = event.text.text;
    // What a recording could not read back is not typed either.
    if (m_TextInput && IsHostTypedText(text.url))
        Send(text);
}

int HostOrientationAfterQuarterTurn(int orientation, bool right)
{
    // Clockwise the interface goes 1, 3, 2, 4 (each a quarter further from upright).
    static const int kClockwise[5] = { 1, 3, 4, 2, 1 };
    static const int kAnticlockwise[5] = { 1, 4, 3, 1, 2 };
    if (orientation < 1 || orientation > 4)
        orientation = 1;
    return right ? kClockwise[orientation] : kAnticlockwise[orientation];
}

void WindowHost::HandleKey(const SDL_Event& event)
{
    if (event.key.keysym.sym == SDLK_F9 || event.key.keysym.sym == SDLK_F10)
    {
        HostInputEvent rotate;
        rotate.kind = HostInputEvent::Kind::kRotate;
        rotate.orientation = HostOrientationAfterQuarterTurn(int(UIDevice::currentDevice().orientation()), event.key.keysym.sym == SDLK_F10);
        Send(rotate);
        return;
    }
    // While the keyboard is open its keys edit the text; the others only type (SDL_TEXTINPUT).
    if (m_TextInput)
    {
        HostInputEvent keyboard;
        keyboard.kind = HostInputEvent::Kind::kKeyboard;
        switch (event.key.keysym.sym)
        {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: keyboard.keyboard = HostKeyboardAction::kDone; break;
        case SDLK_ESCAPE: keyboard.keyboard = HostKeyboardAction::kCancel; break;
        case SDLK_BACKSPACE: keyboard.keyboard = HostKeyboardAction::kBackspace; break;
        default: return;
        }
        Send(keyboard);
        return;
    }
    HostInputEvent key;
    key.kind = HostInputEvent::Kind::kKey;
    key.key = HostKeyNameForSDLKey(event.key.keysym.sym, event.key.keysym.mod);
    key.down = true;
    if (!key.key.empty())
        Send(key);
}

void WindowHost::HandleWindowEvent(const SDL_Event& event)
{
    HostInputEvent life;
    life.kind = HostInputEvent::Kind::kLife;
    // A run with a frame count is scripted or recorded: an inactive or hidden application stops
    // presenting, so a window opening on the same display (or a minimise) would hold the run
    // short of its count for ever. There the application stays active in the foreground.
    const bool keepActive = m_FrameLimit > 0;
    switch (event.window.event)
    {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (keepActive)
            return;
        life.life = HostLifeEvent::kActivate;
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        CancelFingers(event.window.timestamp);
        if (keepActive)
            return;
        life.life = HostLifeEvent::kResign;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
        if (keepActive)
            return;
        life.life = event.window.event == SDL_WINDOWEVENT_MINIMIZED ? HostLifeEvent::kBackground : HostLifeEvent::kForeground;
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        life.kind = HostInputEvent::Kind::kResize;
        life.width = std::max(1.0, event.window.data1 / m_Scale);
        life.height = std::max(1.0, event.window.data2 / m_Scale);
        break;
    case SDL_WINDOWEVENT_CLOSE: m_Closed = true; return;
    default: return;
    }
    Send(life);
}

void WindowHost::HandleMouse(const SDL_Event& event)
{
    if (event.type == SDL_MOUSEMOTION)
    {
        if (event.motion.which == SDL_TOUCH_MOUSEID || (event.motion.state & SDL_BUTTON_LMASK) == 0 || !HostTouches::IsDown(kMouseFinger))
            return;
        SendTouch(kMouseFinger, UITouchPhaseMoved, CGPoint{ event.motion.x / m_Scale, event.motion.y / m_Scale }, -1, event.motion.timestamp);
        return;
    }
    if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
        return;
    const bool down = event.type == SDL_MOUSEBUTTONDOWN;
    if (down == HostTouches::IsDown(kMouseFinger))
        return;
    SendTouch(kMouseFinger, down ? UITouchPhaseBegan : UITouchPhaseEnded, CGPoint{ event.button.x / m_Scale, event.button.y / m_Scale },
              event.button.clicks, event.button.timestamp);
}

void WindowHost::HandleFinger(const SDL_Event& event)
{
    const SDL_TouchFingerEvent& finger = event.tfinger;
    const CGRect bounds = UIScreen::mainScreen()->bounds();
    const CGPoint point{ finger.x * bounds.size.width, finger.y * bounds.size.height };
    auto found = m_ScreenFingers.find(finger.fingerId);
    if (event.type == SDL_FINGERDOWN)
    {
        if (found != m_ScreenFingers.end())
            return;
        int id = kMouseFinger + 1;
        while (id <= HostTouches::kMaxFingerId && HostTouches::IsDown(id))
            ++id;
        if (id > HostTouches::kMaxFingerId)
            return;
        // A refused began (no key window) leaves the id free: the finger is not mapped to it.
        if (SendTouch(id, UITouchPhaseBegan, point, 1, finger.timestamp))
            m_ScreenFingers[finger.fingerId] = id;
        return;
    }
    if (found == m_ScreenFingers.end())
        return;
    const int id = found->second;
    if (event.type == SDL_FINGERUP)
        m_ScreenFingers.erase(found);
    SendTouch(id, event.type == SDL_FINGERUP ? UITouchPhaseEnded : UITouchPhaseMoved, point, -1, finger.timestamp);
}

bool WindowHost::SendTouch(int finger, UITouchPhase phase, CGPoint point, long tapCount, uint32_t milliseconds)
{
    HostInputEvent touch;
    touch.kind = HostInputEvent::Kind::kTouch;
    touch.finger = finger;
    touch.phase = phase;
    touch.x = point.x;
    touch.y = point.y;
    auto found = m_Fingers.find(finger);
    touch.tapCount = tapCount >= 0 || found == m_Fingers.end() ? std::max(tapCount, 1L) : found->second.tapCount;
    touch.hasTimestamp = true;
    touch.timestamp = Seconds(milliseconds);
    if (phase >= UITouchPhaseEnded)
        m_Fingers.erase(finger);
    else
        m_Fingers[finger] = Finger{ point, touch.tapCount };
    return Send(touch);
}

void WindowHost::CancelFingers(uint32_t milliseconds)
{
    const std::map<int, Finger> down = m_Fingers;
    for (const auto& [id, finger] : down)
        if (HostTouches::IsDown(id))
            SendTouch(id, UITouchPhaseCancelled, finger.point, -1, milliseconds);
    m_Fingers.clear();
    m_ScreenFingers.clear();
}

bool WindowHost::Send(const HostInputEvent& event)
{
    return m_Recorder != nullptr ? m_Recorder->Deliver(event) : DeliverHostInputEvent(event);
}

bool WindowHost::recordingFailed() const
{
    return m_Recorder != nullptr && m_Recorder->failed();
}

bool WindowHost::keepRunning()
{
    if (!m_Ending)
        m_Ending = recordingFailed() || m_Closed || (m_FrameLimit != 0 && m_Frames >= m_FrameLimit);
    return !m_Ending;
}

void WindowHost::waitForEvents(double seconds)
{
    const double frame = 1.0 / 60.0;
    const double wait = seconds < 0.0 ? frame : std::min(seconds, frame);
    const int milliseconds = static_cast<int>(wait * 1000.0);
    if (milliseconds > 0)
    {
        SDL_WaitEventTimeout(nullptr, milliseconds);
        return;
    }
    // SDL waits in whole milliseconds: a wait of less than one would return at once, and the
    // run loop would turn (pumping the X connection each time) until the display link's tick is
    // due. The rest of the millisecond is slept unless an event is already there.
    SDL_PumpEvents();
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_FALSE)
        std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}
