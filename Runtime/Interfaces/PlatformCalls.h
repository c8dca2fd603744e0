#pragma once
// The engine's calls into the platform layer: each goes through the installed PlatformHooks,
// or does the least it can without them. Main thread.

#include "Runtime/Interfaces/PlatformHooks.h"

#include <cstddef>
#include <cstdint>

// Without calls: one display, the main one, active; a screen of 0 x 0; a frame-rate change
// goes nowhere; an alert is not shown; the clock is the process's monotonic clock from its first
// reading; no touch, no multi-touch, no mouse; no Game Center pump (null).
uint64_t PlatformDisplayCount();
bool PlatformIsDisplayActive(int displayIndex);
// False, nothing written, without the call or when the index names no display.
bool PlatformDisplayRenderingSize(int displayIndex, int& width, int& height);
// Nothing written without the call or for a null handle.
void PlatformDisplaySystemResolution(void* display, int32_t& width, int32_t& height);
void PlatformDisplayRenderingResolution(void* display, int32_t& width, int32_t& height);
void PlatformFramerateChanged(int framesPerSecond);
int PlatformScreenWidth();
int PlatformScreenHeight();
// 0 without the calls (no density known, orientation unknown).
float PlatformScreenDpi();
int PlatformScreenOrientation();
// Without the call only sRGB (gamut 0) can be shown.
bool PlatformIsColorSpaceSupported(int32_t gamut);
void PlatformShowAlert(const char* title, const char* message, const char* button);
// Without the call the address goes nowhere.
void PlatformOpenURL(PlatformText url);
// False, nothing done, without the call.
bool PlatformReportUnhandledException(PlatformText type, PlatformText message, PlatformText stackTrace);
// Null without the calls.
const char* PlatformOperatingSystem();
const char* PlatformDeviceUniqueIdentifier();
const char* PlatformDeviceName();
const char* PlatformDeviceModel();
// The defaults without the call.
PlatformAnalyticsFacts PlatformGetAnalyticsFacts();
// False without the call.
bool PlatformAdvertisingInfo(void* context, PlatformTextReceiver receive, bool* trackingEnabled);
double PlatformSecondsSinceStartup();
int PlatformTouchCount();
bool PlatformGetTouch(int n, NativeTouch* destination);
bool PlatformIsMultiTouchEnabled();
bool PlatformIsMousePresent();
void PlatformResetTouches();
// False, receiver not called, when the call is not installed.
bool PlatformJoystickNames(void* context, void (*receiver)(void* context, const char* name));
// Without preference calls nothing is stored: a set answers false, a read the default, a key is
// never there, and a sync has nothing to write (true).
bool PlatformSetPreferenceInt(PlatformText key, int32_t value);
bool PlatformSetPreferenceFloat(PlatformText key, float value);
bool PlatformSetPreferenceString(PlatformText key, PlatformText value);
int32_t PlatformGetPreferenceInt(PlatformText key, int32_t defaultValue);
float PlatformGetPreferenceFloat(PlatformText key, float defaultValue);
bool PlatformGetPreferenceString(PlatformText key, PlatformTextReceiver receive, void* context);
bool PlatformHasPreference(PlatformText key);
void PlatformDeletePreference(PlatformText key);
void PlatformDeleteAllPreferences();
bool PlatformSyncPreferences();
// Without keyboard calls there is no keyboard: a create fills nothing, the status is 2
// (cancelled), it is never visible, the text is empty, the selection 0 and 0, and the rest does
// nothing.
void PlatformKeyboardCreate(KeyboardRecord* record, const char* text, int32_t keyboardType, bool autocorrection, bool multiline, bool secure,
                            bool alert, const char* placeholder, int32_t characterLimit);
void PlatformKeyboardDestroyParams(KeyboardRecord* record);
bool PlatformKeyboardIsVisible();
KeyboardStatus PlatformKeyboardStatus();
void PlatformKeyboardSetInputHidden(bool hidden);
void PlatformKeyboardText(PlatformTextReceiver receive, void* context);
void PlatformKeyboardSetText(const char* text);
void PlatformKeyboardSetActive(bool active);
void PlatformKeyboardHide();
void PlatformKeyboardSetCharacterLimit(KeyboardRecord* record, int32_t limit);
void PlatformKeyboardSelection(int32_t* start, int32_t* length);
void PlatformKeyboardSetSelection(int32_t start, int32_t length);
// A notification record of the platform released and freed; null, or without notification
// calls (no platform to have made one), nothing.
void PlatformDestroyLocalNotification(void* record);
void PlatformDestroyRemoteNotification(void* holder);
// Without clipboard calls the process keeps a pasteboard of its own: the text set last, empty
// at first.
void PlatformClipboardText(PlatformTextReceiver receive, void* context);
void PlatformClipboardSetText(PlatformText text);
// Without font calls no font is installed: no language names (null), nothing listed, no match.
const char* const* PlatformFontLanguageTable();
void PlatformListSystemFonts(PlatformFontReceiver receive, void* context);
bool PlatformSystemFontFallback(const char* family, bool bold, bool italic, PlatformFontReceiver receive, void* context);
bool PlatformSystemFontForCharacter(const char* family, bool bold, bool italic, uint32_t character, PlatformFontReceiver receive, void* context);
