#pragma once
// The host without a window: no events of its own, the display link ticking back to back on the
// fixed clock (advanced before each tick), and the end after the asked number of player frames,
// or when nothing is left to run (no events can come). With a replay its events are the host's
// pending events, its clock the engine's, and the run ends after its last tick. A capture that
// fails ends the run too. While an alert waits (no tick comes then) each turn of its wait is an
// alert frame: an "alert ok" line delivered before it or the replay's next line taps it, else its
// first action is tapped after the alert delay (--alert-delay). Main thread.

#include "Platform/UIKit/UIApplication.h"

#include <string>

class HostInputReplay;
class UIAlertController;
struct HostOptions;

class HeadlessHost : public UIApplicationHost
{
public:
    // Sets the main screen (the replay's when given), the fixed clock (ticksPerSecond) or the
    // replay's, the surfaceless EGL display and the capture folder (made when missing). The
    // replay must outlive the host. A capture folder that cannot be made is captureError.
    HeadlessHost(const HostOptions& options, double ticksPerSecond, HostInputReplay* replay = nullptr);
    ~HeadlessHost() override;

    void deliverPendingEvents() override;
    bool keepRunning() override;
    void frameDone() override { ++(m_Ending ? m_QuitFrames : m_Frames); }
    void openURLRequested(const char* url) override;

    // The frames run until the host ended the run, and those run after, as the application quit
    // (the resignation's pause frame).
    long framesDone() const { return m_Frames; }
    long quitFramesDone() const { return m_QuitFrames; }
    // Empty unless the capture folder could not be made.
    const std::string& captureError() const { return m_CaptureError; }
    // Waits until the captured frames (written in the background) are on disk.
    void finishCapture();
    // The folder could not be made or a frame could not be written (one still being written in
    // the background is not counted until it fails: finishCapture first at the end).
    bool captureFailed() const;

private:
    // Before the first present, a capture takes the key window's front image (the splash
    // screen's launch image) once, as its first frame: at the start of a turn, before the
    // turn's blocks can start the engine.
    void CaptureFrontImage();
    void TapWaitingAlert();

    long m_FrameLimit;
    long m_Frames = 0;
    long m_QuitFrames = 0;
    bool m_Ending = false; // keepRunning said no
    long m_AlertDelay;
    long m_AlertFrames = 0; // turns the alert up now has waited
    HostInputReplay* m_Replay;
    bool m_LogURLs;
    std::string m_CaptureError;
    bool m_Capturing = false;
    bool m_StillCaptured = false;
};

// Says an alert nobody sees on the console ("alert: <title>: <message> [<button>]"), and with
// Answer taps its first action: what hosts without a screen do.
void SayUnseenAlert(const UIAlertController& alert);
void AnswerUnseenAlert(UIAlertController& alert);

// The options' screen size, scale and safe-area insets onto the main screen.
void ApplyHostScreenOptions(const HostOptions& options);
