#pragma once
// What the engine asks of the platform layer above it, in one place. The platform glue fills
// the hooks and installs them at start-up, before the engine runs a frame; tests install their
// own. Engine code reaches the platform through these (by the Platform* calls of
// PlatformCalls.h), never by including the platform's headers. The graphics device's are
// GfxDevicePlatformHooks. A null member is "not installed": the Platform* calls then do the
// least they can. Main thread.

#include <cstddef>
#include <cstdint>

struct KeyboardRecord;
struct NativeTouch;

struct PlatformDisplayCalls
{
    // The number of displays, the main display included.
    uint64_t (*displayCount)() = nullptr;
    // Whether the display is to be rendered.
    bool (*isDisplayActive)(int displayIndex) = nullptr;
    // A display's rendering size in pixels; false when the index names no display.
    bool (*renderingSize)(int displayIndex, int* width, int* height) = nullptr;
    // A display's sizes by its handle (its screen): the system size is the screen's own, the
    // rendering size what the engine renders at. A handle that names no display writes nothing.
    void (*systemResolution)(void* display, int32_t* width, int32_t* height) = nullptr;
    void (*renderingResolution)(void* display, int32_t* width, int32_t* height) = nullptr;
    // The player's target frame rate changed (-1: the platform's default rate).
    void (*framerateChanged)(int framesPerSecond) = nullptr;
};

struct PlatformScreenCalls
{
    // The main screen's size in pixels.
    int (*width)() = nullptr;
    int (*height)() = nullptr;
    // Dots per inch of the main screen.
    float (*dpi)() = nullptr;
    // The current orientation (1 portrait, 2 upside down, 3 landscape left, 4 landscape right).
    int (*orientation)() = nullptr;
    // Whether the main screen can show a colour gamut (0 sRGB, 3 Display P3).
    bool (*isColorSpaceSupported)(int32_t gamut) = nullptr;
};

struct PlatformAlertCalls
{
    // A modal alert with one button; returns once it is dismissed.
    void (*show)(const char* title, const char* message, const char* button) = nullptr;
};

struct PlatformClockCalls
{
    // Seconds since the process's first reading (0.0 then), over the host's clock. Any thread.
    double (*secondsSinceStartup)() = nullptr;
};

struct PlatformTouchCalls
{
    // The touches published for this frame.
    int (*count)() = nullptr;
    // Copies published touch n; false, nothing copied, when n is not below the count.
    bool (*get)(int n, NativeTouch* destination) = nullptr;
    bool (*isMultiTouchEnabled)() = nullptr;
    bool (*isMousePresent)() = nullptr;
    // Every touch ends: nothing is published until new ones begin.
    void (*reset)() = nullptr;
    // One call of receiver per connected joystick, with its name, in joystick order.
    void (*joystickNames)(void* context, void (*receiver)(void* context, const char* name)) = nullptr;
};

// Bytes handed between the engine and the platform: not terminated, may hold any byte.
struct PlatformText
{
    const char* data = nullptr;
    size_t size = 0;
};
typedef void (*PlatformTextReceiver)(void* context, PlatformText text);

// The Game Center back end, for the script API's internal calls. Script objects (callbacks,
// string arrays, the script leaderboard, textures) pass as opaque references the caller keeps
// alive for the call; texts are zero-terminated UTF-8, null for a null script string. Answers
// come later through the script class's methods. Main thread.
struct PlatformGameCenterCalls
{
    // Hands one queued Game Center completion to its script callback (the module's pump).
    void (*processCallbackQueue)() = nullptr;
    void (*authenticate)() = nullptr;
    bool (*isAuthenticated)() = nullptr;
    void (*localUserName)(void* context, PlatformTextReceiver receiver) = nullptr;
    void (*localUserID)(void* context, PlatformTextReceiver receiver) = nullptr;
    bool (*isUnderage)() = nullptr;
    // The local user's texture object (a placeholder while signed out).
    void* (*localUserImage)() = nullptr;
    void (*loadFriends)(void* callback) = nullptr;
    void (*loadUsers)(void* userIDs, void* callback) = nullptr;
    void (*loadAchievementDescriptions)(void* callback) = nullptr;
    void (*loadAchievements)(void* callback) = nullptr;
    void (*reportProgress)(const char* identifier, double progress, void* callback) = nullptr;
    void (*reportScore)(int64_t score, const char* leaderboard, void* callback) = nullptr;
    void (*loadScores)(const char* leaderboard, void* callback) = nullptr;
    void (*showAchievementsUI)() = nullptr;
    void (*showLeaderboardUI)() = nullptr;
    void (*showLeaderboardUIWithId)(const char* leaderboard, int32_t timeScope) = nullptr;
    void (*resetAchievements)() = nullptr;
    void (*setShowDefaultCompletionBanner)(bool shows) = nullptr;
    // A native leaderboard request for the script leaderboard, its load started: its address.
    void* (*leaderboardLoadScores)(void* scriptLeaderboard, const char* leaderboard, int32_t from, int32_t count, void* userIDs,
                                   int32_t playerScope, int32_t timeScope, void* callback) = nullptr;
    bool (*leaderboardLoading)(void* request) = nullptr;
    // Null does nothing.
    void (*leaderboardDispose)(void* request) = nullptr;
};

struct PlatformPreferenceCalls
{
    // Store the value under the key (UTF-8); false when the store did not take it (nothing is
    // stored then).
    bool (*setInt)(PlatformText key, int32_t value) = nullptr;
    bool (*setFloat)(PlatformText key, float value) = nullptr;
    bool (*setString)(PlatformText key, PlatformText value) = nullptr;
    // The stored value when it is of the read's kind, else the default.
    int32_t (*getInt)(PlatformText key, int32_t defaultValue) = nullptr;
    float (*getFloat)(PlatformText key, float defaultValue) = nullptr;
    // Hands a stored text to receive (valid during the call) and answers true; false otherwise.
    bool (*getString)(PlatformText key, PlatformTextReceiver receive, void* context) = nullptr;
    bool (*hasKey)(PlatformText key) = nullptr;
    void (*deleteKey)(PlatformText key) = nullptr;
    void (*deleteAll)() = nullptr;
    // Writes the store to storage now; false when that failed.
    bool (*sync)() = nullptr;
};

// What the analytics device report reads of the application and the device. Texts UTF-8,
// valid until the next call, empty when unknown.
struct PlatformAnalyticsFacts
{
    const char* applicationVersion = "";  // the short version, else the bundle version
    const char* bundleIdentifier = "";
    const char* bundleVersion = "";       // "CFBundleVersion"
    int32_t installMode = 0;              // 1 store, 2 developer, 3 ad hoc, 4 enterprise, 5 editor
    const char* installerName = "";       // "Apple Store" for a store installation
    int32_t systemLanguage = 42;          // the engine's language number (42: none known)
    bool gyroscope = false;
    bool phone = false;
    bool arPluginLoaded = false;
};

// The device's texts (UTF-8, valid for the process); null when the platform has none.
struct PlatformSystemInfoCalls
{
    // Fills what the platform knows; untouched fields keep their defaults.
    void (*analyticsFacts)(PlatformAnalyticsFacts* facts) = nullptr;
    // "<system name> <system version>".
    const char* (*operatingSystem)() = nullptr;
    const char* (*deviceUniqueIdentifier)() = nullptr;
    const char* (*deviceName)() = nullptr;
    // The hardware machine string.
    const char* (*deviceModel)() = nullptr;
    // The advertising identifier (to receive) and whether advertising tracking is on; false,
    // nothing written, when the platform cannot answer now.
    bool (*advertisingInfo)(void* context, PlatformTextReceiver receive, bool* trackingEnabled) = nullptr;
};

struct PlatformApplicationCalls
{
    // Script code asked to open the address (UTF-8). Nothing comes back.
    void (*openURL)(PlatformText url) = nullptr;
    // A script exception that nothing handled (UTF-8 texts): on the main thread the platform
    // keeps the texts for its crash report and ends the process; elsewhere false, nothing done.
    bool (*reportUnhandledException)(PlatformText type, PlatformText message, PlatformText stackTrace) = nullptr;
};

// Where the on-screen keyboard's input stands; script values of the keyboard's status.
enum class KeyboardStatus : int32_t
{
    Visible = 0,
    Done = 1,
    Canceled = 2,
    LostFocus = 3,
};

// The one on-screen keyboard. Texts are zero-terminated UTF-8.
struct PlatformKeyboardCalls
{
    // Fills record (made by the caller) and opens the keyboard with these values; it shows in
    // the next frame.
    void (*create)(KeyboardRecord* record, const char* text, int32_t keyboardType, bool autocorrection, bool multiline, bool secure, bool alert,
                   const char* placeholder, int32_t characterLimit) = nullptr;
    // Frees what the platform put in the record (the caller frees the record).
    void (*destroyParams)(KeyboardRecord* record) = nullptr;
    bool (*isVisible)() = nullptr;
    KeyboardStatus (*status)() = nullptr;
    void (*setInputHidden)(bool hidden) = nullptr;
    // Hands the current text to receive (valid during the call).
    void (*text)(PlatformTextReceiver receive, void* context) = nullptr;
    void (*setText)(const char* text) = nullptr;
    void (*setActive)(bool active) = nullptr;
    void (*hide)() = nullptr;
    void (*setCharacterLimit)(KeyboardRecord* record, int32_t limit) = nullptr;
    void (*selection)(int32_t* start, int32_t* length) = nullptr;
    void (*setSelection)(int32_t start, int32_t length) = nullptr;
};

// The platform's notification records, whose addresses the script notification handles hold.
struct PlatformNotificationCalls
{
    // Release what a local notification's record (a remote notification's holder) holds and free
    // it; never given null. Any thread.
    void (*destroyLocal)(void* record) = nullptr;
    void (*destroyRemote)(void* holder) = nullptr;
};

// The system's general pasteboard, as text.
struct PlatformClipboardCalls
{
    // Hands the pasteboard's text to receive (valid during the call).
    void (*text)(PlatformTextReceiver receive, void* context) = nullptr;
    void (*setText)(PlatformText text) = nullptr;
};

// An installed font (texts UTF-8, valid during the call that hands it over).
struct PlatformFontRecord
{
    const char* fontName = nullptr;
    const char* familyName = nullptr;
    const char* styleName = nullptr;
    const char* path = nullptr;
    bool bold = false;
    bool italic = false;
};
typedef void (*PlatformFontReceiver)(void* context, const PlatformFontRecord& font);
// The installed fonts; without them the engine knows none.
struct PlatformFontCalls
{
    // The language's fallback family names, ending with null; valid for the process.
    const char* const* (*languageTable)() = nullptr;
    // Hands every installed font to receive.
    void (*listSystemFonts)(PlatformFontReceiver receive, void* context) = nullptr;
    // Hands the installed font that best matches family and traits to receive (it may be of
    // another family); false, receive not called, when there is none.
    bool (*systemFontFallback)(const char* family, bool bold, bool italic, PlatformFontReceiver receive, void* context) = nullptr;
    // Hands the first installed font that has the character, in the platform's own fallback order
    // for family and traits, to receive; false, receive not called, when no font has it.
    bool (*fontForCharacter)(const char* family, bool bold, bool italic, uint32_t character, PlatformFontReceiver receive, void* context) = nullptr;
};

// The operations of the engine's platform web transport, which the platform's session reports
// to, transport first. Called on the platform's web queue, one at a time per session; any of them
// may cancel or destroy the session that calls it.
struct TrelmWebRequestTransportCalls
{
    void (*statusCode)(void* transport, int32_t status) = nullptr;
    // One response header (UTF-8, zero-terminated), in the response's order.
    void (*responseHeader)(void* transport, const char* name, const char* value) = nullptr;
    // The announced length; 0 when unknown.
    void (*contentLength)(void* transport, int32_t length) = nullptr;
    // Body bytes; estimatedTotal: the largest total length learnt so far.
    void (*receivedData)(void* transport, const void* bytes, int32_t length, int32_t estimatedTotal) = nullptr;
    // The URL-loading system's error code.
    void (*error)(void* transport, int64_t code) = nullptr;
    void (*complete)(void* transport) = nullptr;
    // The server's leaf certificate (DER); true accepts it.
    bool (*verifyCertificate)(void* transport, const uint8_t* der, size_t length) = nullptr;
    // Upload bytes: up to wanted at the pointer returned, their count in *available (0: no more).
    const void* (*uploadData)(void* transport, int32_t wanted, int32_t* available) = nullptr;
    // The bytes last handed out that were sent on.
    void (*uploadConsumed)(void* transport, int32_t count) = nullptr;
};

struct PlatformWebHeader
{
    const char* name = nullptr;
    const char* value = nullptr;
};

// One platform session per transmission; a null session is none made.
struct PlatformWebRequestCalls
{
    // A session for the request (texts UTF-8) that reports to transport through operations
    // (which must outlive it); null when the URL is none.
    void* (*createSession)(const TrelmWebRequestTransportCalls* operations, void* transport, const char* method, const PlatformWebHeader* headers,
                           size_t headerCount, const char* url) = nullptr;
    // streamBody non-zero: the body is pulled through uploadData.
    void (*start)(void* session, int32_t streamBody, int32_t timeoutSeconds, bool wantCertificateCallback) = nullptr;
    void (*cancel)(void* session) = nullptr;
    // Ends the session; once this returns the transport hears nothing more from it.
    void (*destroySession)(void* session) = nullptr;
};

struct PlatformHooks
{
    PlatformDisplayCalls displays;
    PlatformScreenCalls screen;
    PlatformAlertCalls alerts;
    PlatformClockCalls clock;
    PlatformTouchCalls touches;
    PlatformGameCenterCalls gameCenter;
    PlatformPreferenceCalls preferences;
    PlatformApplicationCalls application;
    PlatformKeyboardCalls keyboard;
    PlatformNotificationCalls notifications;
    PlatformSystemInfoCalls systemInfo;
    PlatformClipboardCalls clipboard;
    PlatformFontCalls fonts;
    PlatformWebRequestCalls webRequests;
};

void SetPlatformHooks(const PlatformHooks& hooks);
const PlatformHooks& GetPlatformHooks();
