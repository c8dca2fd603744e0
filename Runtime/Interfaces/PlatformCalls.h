#pragma once
// The engine's calls into the platform layer, in one place. The platform glue
// (PlatformDependent/iPhonePlayer) fills them and installs them at start-up, before the engine
// runs a frame; tests install their own. Engine code reaches the platform through these, never
// by including the platform's headers. The graphics device's calls are GfxDevicePlatformCalls.
// A null call is "not installed": the Platform* functions below then do the least they can.
// Main thread.

#include <cstdint>

struct PlatformDisplayCalls
{
    // The number of displays, the main display included.
    uint64_t (*displayCount)() = nullptr;
    // Whether the display is to be rendered.
    bool (*isDisplayActive)(int displayIndex) = nullptr;
    // The player's target frame rate changed (-1: the platform's default rate).
    void (*framerateChanged)(int framesPerSecond) = nullptr;
};

struct PlatformScreenCalls
{
    // The main screen's size in pixels.
    int (*width)() = nullptr;
    int (*height)() = nullptr;
};

struct PlatformAlertCalls
{
    // A modal alert with one button; returns once it is dismissed.
    void (*show)(const char* title, const char* message, const char* button) = nullptr;
};

struct PlatformCalls
{
    PlatformDisplayCalls displays;
    PlatformScreenCalls screen;
    PlatformAlertCalls alerts;
};

void SetPlatformCalls(const PlatformCalls& calls);
const PlatformCalls& GetPlatformCalls();

// Without calls: one display, the main one, active; a screen of 0 x 0; a frame-rate change
// goes nowhere; an alert is not shown.
uint64_t PlatformDisplayCount();
bool PlatformIsDisplayActive(int displayIndex);
void PlatformFramerateChanged(int framesPerSecond);
int PlatformScreenWidth();
int PlatformScreenHeight();
void PlatformShowAlert(const char* title, const char* message, const char* button);
