/*
 * Fills one table of function pointers with this platform's answers and hands it to the engine
 * through SetPlatformHooks. Where a platform function already has the right signature its address
 * goes in directly; small adapters cover the rest, converting text types or flags. Texts returned
 * as bare pointers live in function statics, while texts built for a single call are passed to a
 * receiver before they are destroyed. Several modules fill their own group of the table.
 */
#include "PlatformDependent/iPhonePlayer/PlatformCallsIPhone.h"


#include "PlatformDependent/iPhonePlayer/CrashReporterGlue.h"
#include "PlatformDependent/iPhonePlayer/ApplicationInfo.h"
#include "PlatformDependent/iPhonePlayer/HostDisplays.h"
#include "PlatformDependent/iPhonePlayer/MotionSensors.h"
#include "PlatformDependent/iPhonePlayer/HostScreen.h"
#include "PlatformDependent/iPhonePlayer/IPhoneClipboard.h"
#include "PlatformDependent/iPhonePlayer/Joysticks.h"
#include "PlatformDependent/iPhonePlayer/Keyboard.h"
#include "PlatformDependent/iPhonePlayer/NotificationRecords.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefsIPhone.h"
#include "PlatformDependent/iPhonePlayer/DeviceSettings.h"
#include "PlatformDependent/iPhonePlayer/GameCenterBackEnd.h"
#include "PlatformDependent/iPhonePlayer/TimeSinceStartup.h"
#include "PlatformDependent/iPhonePlayer/TrelmWebRequest.h"
#include "PlatformDependent/iPhonePlayer/iPhoneAlert.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/SystemFonts.h"
#include "PlatformDependent/iPhonePlayer/SystemQueries.h"
#include "Platform/DeviceInfo/DeviceGeneration.h"
#include "Runtime/Core/Containers/String.h"
#include "Platform/UIKit/UIApplication.h"
#include "Runtime/Interfaces/PlatformCalls.h"

#include <string>

namespace
{
    // The application object hands the address to the host; nothing is opened.
    void IPhoneOpenURL(PlatformText url)
    {
        // PlatformText is a pointer with a size and need not end in a zero byte, so the text is
        // copied to gain one. A zero byte inside the text would cut the URL short there.
        UIApplication::sharedApplication()->openURL(std::string(url.data, url.size).c_str());
    }

    // Kept for the process: the calls hand out texts that stay valid.
    const char* IPhoneOperatingSystem()
    {
        // Built on the first call and never asked for again, so the pointer stays the same for
        // later callers.
        static const core::string s_Text = IPhoneGetOperatingSystemString();
        return s_Text.c_str();
    }
}

namespace
{
    // A text handed out stays valid while its value does: the slot is only written when the
    // value changed, so a caller that asks again (and keeps the first answer) still reads it.
    const char* KeptText(core::string& slot, const core::string& value)
    {
        // Even assigning an equal text could move the buffer, so equal values leave the slot
        // alone. If a value goes from 1.0 to 1.1 the slot is rewritten, and pointers handed out
        // for 1.0 must no longer be read.
        if (slot != value)
            slot = value;
        return slot.c_str();
    }

    // Each text needs a slot of its own: with a shared one, a later field would overwrite the text
    // an earlier field points to. The slots are static because the caller's struct keeps bare
    // pointers into them after this returns.
    void FillAnalyticsFacts(PlatformAnalyticsFacts* facts)
    {
        static core::string s_Version;
        static core::string s_Bundle;
        static core::string s_BundleVersion;
        static core::string s_Installer;
        ApplicationInfo& info = GetApplicationInfo();
        facts->applicationVersion = KeptText(s_Version, IPhoneGetApplicationVersion(info));
        facts->bundleIdentifier = KeptText(s_Bundle, IPhoneGetBundleIdentifier(info));
        facts->bundleVersion = KeptText(s_BundleVersion, IPhoneGetBundleVersion(info));
        facts->installMode = IPhoneGetInstallMode(info);
        facts->installerName = KeptText(s_Installer, IPhoneGetInstallerName(info));
        facts->systemLanguage = TrelmGetSystemLanguage();
        facts->gyroscope = TrelmIsGyroAvailable();
        facts->phone = TrelmIsPhoneDevice();
        facts->arPluginLoaded = IPhoneIsARKitLoaded();
    }
}

void InstallIPhonePlatformHooks()
{
    PlatformHooks calls;
    calls.displays.displayCount = &TrelmGetDisplayCount;
    calls.displays.isDisplayActive = &TrelmIsDisplayActive;
    calls.displays.renderingSize = &TrelmGetDisplayRenderingSize;
    calls.displays.systemResolution = &TrelmGetDisplaySystemSize;
    calls.displays.renderingResolution = &TrelmGetDisplayTargetSize;
    calls.displays.framerateChanged = &TrelmNotifyFramerateChange;
    calls.screen.width = &GetHostScreenWidth;
    calls.screen.height = &GetHostScreenHeight;
    calls.screen.dpi = &TrelmGetScreenDPI;
    calls.screen.orientation = &TrelmGetScreenOrientation;
    calls.screen.isColorSpaceSupported = &IPhoneIsColorSpaceSupported;
    calls.application.openURL = &IPhoneOpenURL;
    // The three texts are copied by their sizes, and the integer result becomes a bool: anything
    // but 0 counts as true.
    calls.application.reportUnhandledException = [](PlatformText type, PlatformText message, PlatformText stackTrace) {
        return TrelmReportUnhandledException(core::string(type.data, type.size), core::string(message.data, message.size),
                                             core::string(stackTrace.data, stackTrace.size)) != 0;
    };
    calls.systemInfo.operatingSystem = &IPhoneOperatingSystem;
    calls.systemInfo.deviceUniqueIdentifier = &TrelmGetDeviceUniqueIdentifier;
    calls.systemInfo.deviceName = &TrelmGetDeviceName;
    calls.systemInfo.deviceModel = &TrelmGetDeviceModel;
    calls.systemInfo.analyticsFacts = &FillAnalyticsFacts;
    // The identifier is a local string, so the receiver has to copy what it wants before it
    // returns. On failure the receiver is not called and the result is false. The tracking flag is
    // dereferenced unconditionally, so it must not be null.
    calls.systemInfo.advertisingInfo = [](void* context, PlatformTextReceiver receive, bool* trackingEnabled) {
        core::string identifier(kMemString);
        if (!IPhoneGetAdvertisingInfo(identifier, *trackingEnabled))
            return false;
        receive(context, PlatformText{identifier.c_str(), identifier.size()});
        return true;
    };
    calls.alerts.show = &IPhoneShowAlertWithButton;
    calls.clock.secondsSinceStartup = &GetTimeSinceStartup;
    calls.touches.count = &IPhoneGetTouchCount;
    calls.touches.get = &IPhoneGetTouch;
    calls.touches.isMultiTouchEnabled = &IPhoneIsMultiTouchEnabled;
    calls.touches.isMousePresent = &IPhoneIsMousePresent;
    // The receiver runs once per name, in list order, and not at all for an empty list. The names
    // die with this call, so a receiver that keeps one must copy it.
    calls.touches.joystickNames = [](void* context, void (*receiver)(void* context, const char* name)) {
        dynamic_array<core::string> names(kMemInput);
        IPhoneGetJoystickNames(names);
        for (const core::string& name : names)
            receiver(context, name.c_str());
    };
    calls.touches.reset = &IPhoneResetInput;
    // This and the other fill calls leave a whole group to its own module, so a new call in such a
    // group is set there and not here.
    GameCenter::FillGameCenterCalls(calls.gameCenter);
    PlayerPrefsIPhone::Fill(calls.preferences);
    FillKeyboardCalls(calls.keyboard);
    FillClipboardCalls(calls.clipboard);
    FillNotificationCalls(calls.notifications);
    calls.fonts.languageTable = &IPhoneGetLanguageTable;
    calls.fonts.listSystemFonts = &IPhoneListSystemFonts;
    calls.fonts.systemFontFallback = &IPhoneSystemFontFallbacks;
    calls.fonts.fontForCharacter = &IPhoneSystemFontForCharacter;
    FillWebRequestCalls(calls.webRequests);
    // Comes last, so that the engine never sees a partly filled table.
    SetPlatformHooks(calls);
}
