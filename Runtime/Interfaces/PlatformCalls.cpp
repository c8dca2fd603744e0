/*
 * Forwards engine requests to the matching function pointer in one process-wide hook table and
 * answers with a fixed fallback when that pointer is null. SetPlatformHooks replaces the table,
 * and the Platform* functions read it afresh on each call, so a new table takes effect at the next
 * call. The null test is made per hook, not per group, so a partly filled table works. Two
 * fallbacks keep state that outlasts a change of table: the clock's starting point and the
 * clipboard text. Nothing here locks, so installing must not overlap with calls from other
 * threads.
 */
#include "Runtime/Interfaces/PlatformCalls.h"

#include <chrono>
#include <string>

namespace
{
    // Starts with its pointers null, so the functions below answer with their fallbacks before
    // anything is installed.
    PlatformHooks s_Calls;
    std::string s_OwnClipboard;
}

void SetPlatformHooks(const PlatformHooks& calls)
{
    // The whole table is copied, so the caller's struct may go away. Earlier hooks are dropped
    // even where the new table holds null; to change one hook, edit a copy of the current table
    // and install that.
    s_Calls = calls;
}

// Returns the live table by reference: a later SetPlatformHooks changes what the caller sees, so
// restoring the old hooks afterwards needs a copy.
const PlatformHooks& GetPlatformHooks()
{
    return s_Calls;
}

uint64_t PlatformDisplayCount()
{
    return s_Calls.displays.displayCount != nullptr ? s_Calls.displays.displayCount() : 1;
}

bool PlatformIsDisplayActive(int displayIndex)
{
    // Agrees with the fallback count of 1: index 0 is active, while 1 or -1 is not.
    return s_Calls.displays.isDisplayActive != nullptr ? s_Calls.displays.isDisplayActive(displayIndex) : displayIndex == 0;
}

bool PlatformDisplayRenderingSize(int displayIndex, int& width, int& height)
{
    // With a null hook width and height stay as the caller had them, so use them only after true.
    return s_Calls.displays.renderingSize != nullptr && s_Calls.displays.renderingSize(displayIndex, &width, &height);
}

// No result tells whether anything was written, so the caller must give width and height usable
// values beforehand.
void PlatformDisplaySystemResolution(void* display, int32_t& width, int32_t& height)
{
    if (display != nullptr && s_Calls.displays.systemResolution != nullptr)
        s_Calls.displays.systemResolution(display, &width, &height);
}

void PlatformDisplayRenderingResolution(void* display, int32_t& width, int32_t& height)
{
    if (display != nullptr && s_Calls.displays.renderingResolution != nullptr)
        s_Calls.displays.renderingResolution(display, &width, &height);
}

void PlatformFramerateChanged(int framesPerSecond)
{
    if (s_Calls.displays.framerateChanged != nullptr)
        s_Calls.displays.framerateChanged(framesPerSecond);
}

int PlatformScreenWidth()
{
    return s_Calls.screen.width != nullptr ? s_Calls.screen.width() : 0;
}

int PlatformScreenHeight()
{
    return s_Calls.screen.height != nullptr ? s_Calls.screen.height() : 0;
}

void PlatformShowAlert(const char* title, const char* message, const char* button)
{
    if (s_Calls.alerts.show != nullptr)
        s_Calls.alerts.show(title, message, button);
}

float PlatformScreenDpi()
{
    return s_Calls.screen.dpi != nullptr ? s_Calls.screen.dpi() : 0.0f;
}

int PlatformScreenOrientation()
{
    return s_Calls.screen.orientation != nullptr ? s_Calls.screen.orientation() : 0;
}

bool PlatformIsColorSpaceSupported(int32_t gamut)
{
    return s_Calls.screen.isColorSpaceSupported != nullptr ? s_Calls.screen.isColorSpaceSupported(gamut) : gamut == 0;
}

void PlatformOpenURL(PlatformText url)
{
    if (s_Calls.application.openURL != nullptr)
        s_Calls.application.openURL(url);
}

bool PlatformReportUnhandledException(PlatformText type, PlatformText message, PlatformText stackTrace)
{
    return s_Calls.application.reportUnhandledException != nullptr && s_Calls.application.reportUnhandledException(type, message, stackTrace);
}

const char* PlatformOperatingSystem() { return s_Calls.systemInfo.operatingSystem != nullptr ? s_Calls.systemInfo.operatingSystem() : nullptr; }
const char* PlatformDeviceUniqueIdentifier()
{
    return s_Calls.systemInfo.deviceUniqueIdentifier != nullptr ? s_Calls.systemInfo.deviceUniqueIdentifier() : nullptr;
}
const char* PlatformDeviceName() { return s_Calls.systemInfo.deviceName != nullptr ? s_Calls.systemInfo.deviceName() : nullptr; }
const char* PlatformDeviceModel() { return s_Calls.systemInfo.deviceModel != nullptr ? s_Calls.systemInfo.deviceModel() : nullptr; }
PlatformAnalyticsFacts PlatformGetAnalyticsFacts()
{
    // Built with the defaults first, since the hook may fill only some fields: a systemLanguage it
    // leaves alone stays 42.
    PlatformAnalyticsFacts facts;
    if (s_Calls.systemInfo.analyticsFacts != nullptr)
        s_Calls.systemInfo.analyticsFacts(&facts);
    return facts;
}

bool PlatformAdvertisingInfo(void* context, PlatformTextReceiver receive, bool* trackingEnabled)
{
    return s_Calls.systemInfo.advertisingInfo != nullptr && s_Calls.systemInfo.advertisingInfo(context, receive, trackingEnabled);
}

double PlatformSecondsSinceStartup()
{
    if (s_Calls.clock.secondsSinceStartup != nullptr)
        return s_Calls.clock.secondsSinceStartup();
    // Without a platform the engine's time still runs, so frame pacing and timeouts advance.
    static const std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now();
    // The origin is set once, on the first pass through here, and before the current time is read,
    // so the result starts near 0 and never goes negative. An origin taken at 10 s and a reading
    // at 12.5 s give 2.5.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin).count();
}

int PlatformTouchCount()
{
    return s_Calls.touches.count != nullptr ? s_Calls.touches.count() : 0;
}

bool PlatformGetTouch(int n, NativeTouch* destination)
{
    return s_Calls.touches.get != nullptr && s_Calls.touches.get(n, destination);
}

bool PlatformIsMultiTouchEnabled()
{
    return s_Calls.touches.isMultiTouchEnabled != nullptr && s_Calls.touches.isMultiTouchEnabled();
}

bool PlatformIsMousePresent()
{
    return s_Calls.touches.isMousePresent != nullptr && s_Calls.touches.isMousePresent();
}

void PlatformResetTouches()
{
    if (s_Calls.touches.reset != nullptr)
        s_Calls.touches.reset();
}

bool PlatformSetPreferenceInt(PlatformText key, int32_t value)
{
    return s_Calls.preferences.setInt != nullptr && s_Calls.preferences.setInt(key, value);
}

bool PlatformSetPreferenceFloat(PlatformText key, float value)
{
    return s_Calls.preferences.setFloat != nullptr && s_Calls.preferences.setFloat(key, value);
}

bool PlatformSetPreferenceString(PlatformText key, PlatformText value)
{
    return s_Calls.preferences.setString != nullptr && s_Calls.preferences.setString(key, value);
}

int32_t PlatformGetPreferenceInt(PlatformText key, int32_t defaultValue)
{
    // The default is passed on too, because the hook is what finds a key absent or of another
    // kind.
    return s_Calls.preferences.getInt != nullptr ? s_Calls.preferences.getInt(key, defaultValue) : defaultValue;
}

float PlatformGetPreferenceFloat(PlatformText key, float defaultValue)
{
    return s_Calls.preferences.getFloat != nullptr ? s_Calls.preferences.getFloat(key, defaultValue) : defaultValue;
}

bool PlatformGetPreferenceString(PlatformText key, PlatformTextReceiver receive, void* context)
{
    return s_Calls.preferences.getString != nullptr && s_Calls.preferences.getString(key, receive, context);
}

bool PlatformHasPreference(PlatformText key)
{
    return s_Calls.preferences.hasKey != nullptr && s_Calls.preferences.hasKey(key);
}

void PlatformDeletePreference(PlatformText key)
{
    if (s_Calls.preferences.deleteKey != nullptr)
        s_Calls.preferences.deleteKey(key);
}

void PlatformDeleteAllPreferences()
{
    if (s_Calls.preferences.deleteAll != nullptr)
        s_Calls.preferences.deleteAll();
}

bool PlatformSyncPreferences()
{
    // The test is reversed from the other bool calls: a null hook must give true, where && would
    // report a failed write although there was nothing to write.
    return s_Calls.preferences.sync == nullptr || s_Calls.preferences.sync();
}

bool PlatformJoystickNames(void* context, void (*receiver)(void* context, const char* name))
{
    if (s_Calls.touches.joystickNames == nullptr)
        return false;
    s_Calls.touches.joystickNames(context, receiver);
    // True says the hook was asked, not that a joystick exists: with none connected the receiver
    // has not run.
    return true;
}

void PlatformKeyboardCreate(KeyboardRecord* record, const char* text, int32_t keyboardType, bool autocorrection, bool multiline, bool secure,
                            bool alert, const char* placeholder, int32_t characterLimit)
{
    if (s_Calls.keyboard.create != nullptr)
        s_Calls.keyboard.create(record, text, keyboardType, autocorrection, multiline, secure, alert, placeholder, characterLimit);
}

void PlatformKeyboardDestroyParams(KeyboardRecord* record)
{
    if (s_Calls.keyboard.destroyParams != nullptr)
        s_Calls.keyboard.destroyParams(record);
}

bool PlatformKeyboardIsVisible()
{
    return s_Calls.keyboard.isVisible != nullptr && s_Calls.keyboard.isVisible();
}

KeyboardStatus PlatformKeyboardStatus()
{
    // Canceled rather than Visible, so code waiting for input to end does not wait for a keyboard
    // that cannot appear.
    return s_Calls.keyboard.status != nullptr ? s_Calls.keyboard.status() : KeyboardStatus::Canceled;
}

void PlatformKeyboardSetInputHidden(bool hidden)
{
    if (s_Calls.keyboard.setInputHidden != nullptr)
        s_Calls.keyboard.setInputHidden(hidden);
}

// The receiver runs in the fallback too, with a non-null pointer and size 0, so a caller that
// copies the bytes into a string needs no special case.
void PlatformKeyboardText(PlatformTextReceiver receive, void* context)
{
    if (s_Calls.keyboard.text != nullptr)
        s_Calls.keyboard.text(receive, context);
    else
        receive(context, PlatformText{ "", 0 });
}

void PlatformKeyboardSetText(const char* text)
{
    if (s_Calls.keyboard.setText != nullptr)
        s_Calls.keyboard.setText(text);
}

void PlatformKeyboardSetActive(bool active)
{
    if (s_Calls.keyboard.setActive != nullptr)
        s_Calls.keyboard.setActive(active);
}

void PlatformKeyboardHide()
{
    if (s_Calls.keyboard.hide != nullptr)
        s_Calls.keyboard.hide();
}

void PlatformKeyboardSetCharacterLimit(KeyboardRecord* record, int32_t limit)
{
    if (s_Calls.keyboard.setCharacterLimit != nullptr)
        s_Calls.keyboard.setCharacterLimit(record, limit);
}

// Both outputs are zeroed before the hook runs, so they read 0 and 0 even if it writes nothing;
// neither pointer may be null.
void PlatformKeyboardSelection(int32_t* start, int32_t* length)
{
    *start = 0;
    *length = 0;
    if (s_Calls.keyboard.selection != nullptr)
        s_Calls.keyboard.selection(start, length);
}

void PlatformKeyboardSetSelection(int32_t start, int32_t length)
{
    if (s_Calls.keyboard.setSelection != nullptr)
        s_Calls.keyboard.setSelection(start, length);
}

void PlatformDestroyLocalNotification(void* record)
{
    if (record != nullptr && s_Calls.notifications.destroyLocal != nullptr)
        s_Calls.notifications.destroyLocal(record);
}

void PlatformDestroyRemoteNotification(void* holder)
{
    if (holder != nullptr && s_Calls.notifications.destroyRemote != nullptr)
        s_Calls.notifications.destroyRemote(holder);
}

// The fallback lends the stored string's own buffer: the receiver must copy what it keeps, since
// the next PlatformClipboardSetText may overwrite or move it.
void PlatformClipboardText(PlatformTextReceiver receive, void* context)
{
    if (s_Calls.clipboard.text != nullptr)
        s_Calls.clipboard.text(receive, context);
    else
        receive(context, PlatformText{ s_OwnClipboard.data(), s_OwnClipboard.size() });
}

// The fallback copies by count, so zero bytes inside the text survive. A null data pointer stores
// an empty text whatever the size says: null with size 5 gives length 0, and no byte is read
// through the null pointer.
void PlatformClipboardSetText(PlatformText text)
{
    if (s_Calls.clipboard.setText != nullptr)
        s_Calls.clipboard.setText(text);
    else
        s_OwnClipboard.assign(text.data != nullptr ? text.data : "", text.data != nullptr ? text.size : 0);
}

const char* const* PlatformFontLanguageTable()
{
    // The result itself can be null, unlike a table whose first entry is null, so test it before
    // walking the names.
    return s_Calls.fonts.languageTable != nullptr ? s_Calls.fonts.languageTable() : nullptr;
}

void PlatformListSystemFonts(PlatformFontReceiver receive, void* context)
{
    if (s_Calls.fonts.listSystemFonts != nullptr)
        s_Calls.fonts.listSystemFonts(receive, context);
}

bool PlatformSystemFontFallback(const char* family, bool bold, bool italic, PlatformFontReceiver receive, void* context)
{
    // False covers both a null hook and no match.
    return s_Calls.fonts.systemFontFallback != nullptr && s_Calls.fonts.systemFontFallback(family, bold, italic, receive, context);
}

bool PlatformSystemFontForCharacter(const char* family, bool bold, bool italic, uint32_t character, PlatformFontReceiver receive, void* context)
{
    return s_Calls.fonts.fontForCharacter != nullptr && s_Calls.fonts.fontForCharacter(family, bold, italic, character, receive, context);
}
