/*
 * Holds the project-wide player options in one serialised manager object and hands some of them to
 * other systems. Class registration installs callbacks that connect the texture formats to the
 * colour space, register renamed fields and apply the cursor. SetDefaults gives the values for
 * construction and Reset, Transfer moves the fields in a fixed order, CheckConsistency brings some
 * of them into range, and AwakeFromLoad passes on the cursor and the stack-trace modes. Other code
 * finds the object through the manager context, which may not hold one yet.
 */
#include "Runtime/Misc/PlayerSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Format/TextureFormatHooks.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Logging/StackTraceSettings.h"
#include "Runtime/Misc/AlignedArrayField.h"
#include "Runtime/Misc/Cursor.h"
#include "Runtime/Serialize/IdentifierSerializeTraits.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <algorithm>

#define TRELM_LOG_SOURCE "Runtime/Misc/PlayerSettings"

TRELM_IMPLEMENT_OBJECT_CLASS(PlayerSettings)

namespace
{
    constexpr int kDefaultStackTraceType = 1;
    constexpr int32_t kMinimumPixelDensity = 30;
    constexpr int32_t kMaximumPixelDensity = 1000;
    constexpr uint32_t kMaximumPresentImmediateThreshold = 100;
    // "cursorHotspot" and its children carry this meta flag.
    constexpr uint32_t kCursorHotspotMetaFlag = 0x200000;
}

// The manager context must already hold the settings, because the pointer is not tested here. Code
// that can run before that uses GetPlayerSettingsPtr and checks for null.
PlayerSettings& GetPlayerSettings()
{
    return *GetPlayerSettingsPtr();
}

// Null stands for "no settings object", and the callers in this unit that may run early test for
// it. The cast is not checked at run time, so the context's slot must hold a PlayerSettings and no
// other manager.
PlayerSettings* GetPlayerSettingsPtr()
{
    return static_cast<PlayerSettings*>(GetManagerFromContext(ManagerContext::kPlayerSettings));
}

// Gives an answer even without a settings object: Uninitialized then takes the place of a colour
// space. InitializeClass installs this function as the texture formats' hook.
ColorSpace GetActiveColorSpaceOrNone()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetColorSpace() : ColorSpace::Uninitialized;
}

// Collects the class's three callbacks in a local description first; RegisterType is the step that
// hands it to the type manager, so a further callback has to be set before that call.
void PlayerSettings::RegisterClass(const char* module)
{
    TypeRegistration registration = MakeObjectTypeRegistration<PlayerSettings>("PlayerSettings", "", module, kClassID);
    registration.initCallback = &PlayerSettings::InitializeClass;
    registration.postInitCallback = &PlayerSettings::PostInitializeClass;
    registration.cleanupCallback = &PlayerSettings::CleanupClass;
    GetTypeManager().RegisterType(registration);
}

void PlayerSettings::InitializeClass()
{
    // The texture formats sit below the settings and ask them for the colour space.
    TextureFormatHooks formats;
    // The hook is a function and not a value, so the colour space is looked up each time it is
    // asked for and follows settings that are loaded later.
    formats.activeColorSpace = &GetActiveColorSpaceOrNone;
    SetTextureFormatHooks(formats);
    // The arguments are the class, the old stored name and the present one: data that holds
    // defaultWebScreenWidth is read into defaultScreenWidthWeb. The present name must match the
    // string that Transfer uses, or the old value finds no field.
    RegisterAllowNameConversion("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterAllowNameConversion("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb");
    RegisterAllowNameConversion("PlayerSettings", "iPhoneBundleVersion", "bundleVersion");
    RegisterAllowNameConversion("PlayerSettings", "enableHWStatistics", "submitAnalytics");
    RegisterAllowNameConversion("PlayerSettings", "Override IPod Music", "muteOtherAudioSources");
    RegisterAllowNameConversion("PlayerSettings", "singlePassStereoRendering", "m_StereoRenderingPath");
}

void PlayerSettings::PostInitializeClass()
{
    // There may be no settings object at this point; the cursor is then left to AwakeFromLoad.
    if (const PlayerSettings* settings = GetPlayerSettingsPtr())
        settings->ApplyDefaultCursor();
}

// The strings and arrays take the object's memory label. The splash-screen settings receive a
// reference to this object before the body has run, so their constructor cannot count on the
// owner's default values. Members missing from this list get their values from SetDefaults.
PlayerSettings::PlayerSettings(MemLabelId label)
    : GlobalGameManager(label)
    , productGUID()
    , companyName(label)
    , productName(label)
    , cursorHotspot(0.0f, 0.0f)
    , m_SplashScreenSettings(*this, label)
    , m_StackTraceTypes(label)
    , macAppStoreCategory(label)
    , bundleVersion(label)
    , preloadedAssets(label)
    , m_ColorGamuts(label)
    , cloudProjectId(label)
    , projectName(label)
    , organizationId(label)
{
    SetDefaults();
}

PlayerSettings::~PlayerSettings() = default;

void PlayerSettings::Reset()
{
    // The base class resets first, so the defaults below are written last and stand.
    Super::Reset();
    SetDefaults();
}

// Shared by the constructor and Reset. productGUID, companyName, productName, cloudProjectId,
// projectName and organizationId are not assigned here, so a Reset keeps what they hold. A field
// added to Transfer needs a value here too, unless its own constructor gives it one.
void PlayerSettings::SetDefaults()
{
    AndroidProfiler = false;
    AndroidFilterTouchesWhenObscured = false;
    AndroidEnableSustainedPerformanceMode = false;
    defaultScreenOrientation = 4;
    targetDevice = 2;
    useOnDemandResources = false;
    accelerometerFrequency = 60;
    defaultCursor = PPtr<Texture2D>();
    cursorHotspot = Vector2f(0.0f, 0.0f);
    // Reset in place, because this member was built with a reference to its owner.
    m_SplashScreenSettings.Reset();
    m_HolographicTrackingLossScreen = PPtr<Texture2D>();
    defaultScreenWidth = 1024;
    defaultScreenHeight = 768;
    defaultScreenWidthWeb = 960;
    defaultScreenHeightWeb = 600;
    m_StereoRenderingPath = 0;
    m_ActiveColorSpace = 0;
    m_MTRendering = true;
    // One entry for each log type. The fill value is the same default that AwakeFromLoad uses for
    // a missing or unusable entry, so both ways lead to the same mode.
    m_StackTraceTypes.resize_initialized(kStackTraceTypeCount, kDefaultStackTraceType);
    iosShowActivityIndicatorOnLoading = -1;
    androidShowActivityIndicatorOnLoading = -1;
    iosAppInBackgroundBehavior = 0;
    displayResolutionDialog = 0;
    iosAllowHTTPDownload = true;
    allowedAutorotateToPortrait = true;
    allowedAutorotateToPortraitUpsideDown = true;
    allowedAutorotateToLandscapeRight = true;
    allowedAutorotateToLandscapeLeft = true;
    useOSAutorotation = true;
    use32BitDisplayBuffer = true;
    preserveFramebufferAlpha = false;
    disableDepthAndStencilBuffers = false;
    androidStartInFullscreen = true;
    androidRenderOutsideSafeArea = true;
    androidBlitType = 0;
    defaultIsNativeResolution = true;
    macRetinaSupport = true;
    runInBackground = false;
    captureSingleScreen = false;
    muteOtherAudioSources = false;
    prepareIOSForRecording = false;
    forceIOSSpeakersWhenRecording = false;
    deferSystemGesturesMode = 0;
    hideHomeButton = false;
    submitAnalytics = true;
    usePlayerLog = true;
    bakeCollisionMeshes = false;
    forceSingleInstance = false;
    useFlipModelSwapchain = true;
    resizableWindow = false;
    useMacAppStoreValidation = false;
    macAppStoreCategory = "public.app-category.games";
    gpuSkinning = false;
    graphicsJobs = false;
    xboxPIXTextureCapture = false;
    xboxEnableAvatar = false;
    xboxEnableKinect = false;
    xboxEnableKinectAutoTracking = false;
    xboxEnableFitness = false;
    visibleInBackground = true;
    allowFullscreenSwitch = true;
    graphicsJobMode = 0;
    fullscreenMode = 1;
    xboxSpeechDB = 0;
    xboxEnableHeadOrientation = false;
    xboxEnableGuest = false;
    xboxEnablePIXSampling = false;
    metalFramebufferOnly = false;
    xboxOneResolution = 0;
    xboxOneSResolution = 0;
    xboxOneXResolution = 3;
    xboxOneMonoLoggingLevel = 0;
    xboxOneLoggingLevel = 1;
    xboxOneDisableEsram = false;
    xboxOnePresentImmediateThreshold = 0;
    // The six Switch sizes are powers of two: 1048576 is 1024 x 1024, 16384 is 16 x 1024 and
    // 262144 is 256 x 1024. Of the granularities, the shader pools' 33554432 is twice the 16777216
    // of the other two.
    switchQueueCommandMemory = 1048576;
    switchQueueControlMemory = 16384;
    switchQueueComputeMemory = 262144;
    switchNVNShaderPoolsGranularity = 33554432;
    switchNVNDefaultPoolsGranularity = 16777216;
    switchNVNOtherPoolsGranularity = 16777216;
    vulkanEnableSetSRGBWrite = false;
    // A freshly built value brings the type's own defaults, so they are not repeated here;
    // vrSettings below is handled the same way.
    m_SupportedAspectRatios = AspectRatios();
    bundleVersion = "1.0";
    preloadedAssets.clear();
    metroInputSource = 0;
    wsaTransparentSwapchain = false;
    m_HolographicPauseOnTrackingLoss = true;
    xboxOneDisableKinectGpuReservation = true;
    xboxOneEnable7thCore = true;
    vrSettings = VRSettings();
    isWsaHolographicRemotingEnabled = false;
    protectGraphicsMemory = false;
    enableFrameTimingStats = false;
    useHDRDisplay = false;
    // Cleared before the push, so that any number of resets leaves exactly one entry, 0, and does
    // not add another each time.
    m_ColorGamuts.clear();
    m_ColorGamuts.push_back(0);
    targetPixelDensity = 0;
    resolutionScalingMode = 0;
    androidSupportedAspectRatio = 1;
    androidMaxAspectRatio = 2.1f;
    framebufferDepthMemorylessMode = 0;
    cloudEnabled = false;
    enableNativePlatformBackendsForNewInputSystem = false;
    disableOldInputManagerSupport = false;
    legacyClampBlendShapeWeights = false;
}

// Corrects values in place and reports nothing, so a caller cannot tell from here that a stored
// number was changed.
void PlayerSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // Leaves only 0 or 1: a stored 2 becomes 1, and 0 stays 0.
    m_ActiveColorSpace = m_ActiveColorSpace > 0 ? 1 : 0;
    // The range is 30 to 1000, both included: 326 stays, 1500 becomes 1000, and the 0 from
    // SetDefaults becomes 30.
    targetPixelDensity = std::clamp(targetPixelDensity, kMinimumPixelDensity, kMaximumPixelDensity);
    // Brings a list that is too short or too long to one entry per log type. The values of the
    // entries are not checked here; AwakeFromLoad does that when it uses them.
    if (m_StackTraceTypes.size() != size_t(kStackTraceTypeCount))
        m_StackTraceTypes.resize_initialized(kStackTraceTypeCount, kDefaultStackTraceType);
    // The value is unsigned, so an upper limit is enough: 250 becomes 100, and 0 stays.
    xboxOnePresentImmediateThreshold = std::min(xboxOnePresentImmediateThreshold, kMaximumPresentImmediateThreshold);
}

// Hands the loaded values to the systems that keep their own copy of them. The cursor is applied
// only in modes 1 and 2 and with a valid graphics device; the stack-trace modes are applied in
// every mode, unless the object is destroyed on the way.
void PlayerSettings::AwakeFromLoad(int mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode == 1 || mode == 2) && IsGfxDeviceValid())
    {
        // Resolving the cursor may load its texture, and what that load awakes may destroy us.
        const int32_t instanceID = GetInstanceID();
        ApplyDefaultCursor();
        // The ID was read before the cursor call because a destroyed object can no longer be asked
        // for it. If the object is gone, the loop below would read its freed list, so the method
        // leaves at once and the stack-trace modes are not applied by this call.
        if (!Object::StillExists(instanceID, this))
            return;
    }
    // The list may not have been made consistent yet: a missing entry counts as the default, and
    // so does a stored number that names no mode (damaged data).
    for (int type = 0; type < kStackTraceTypeCount; ++type)
    {
        // The size test comes before the read: with two stored entries, types 0 and 1 use them and
        // the rest take the default.
        int setting = size_t(type) < m_StackTraceTypes.size() ? m_StackTraceTypes[type] : kDefaultStackTraceType;
        // Tested before the cast to the enum, so the call below only gets a value from
        // kStackTraceNone to kStackTraceFull. The stored list itself is not corrected.
        if (setting < kStackTraceNone || setting > kStackTraceFull)
            setting = kDefaultStackTraceType;
        // The position in the list is the log type's number, so the stored order follows the
        // LogType enum; renumbering that enum would give stored modes to other types.
        SetStackTraceLogType(static_cast<LogType>(type), static_cast<StackTraceLogType>(setting));
    }
}

void PlayerSettings::ApplyDefaultCursor() const
{
    // Read before the texture's load, which may destroy this object.
    const Vector2f hotspot = cursorHotspot;
    // C++ does not fix the order in which arguments are evaluated, so a hotspot read directly in
    // this call could be read after Get has destroyed the object. After Get, no member may be used
    // here; callers that go on using the object must check that it still exists, as AwakeFromLoad
    // does.
    Cursor::SetDefaultCursor(defaultCursor.Get(), hotspot);
}

// The numbers 0 to 3 each select one flag; note that 2 is landscape right and 3 is landscape left.
// Another number is logged as an error and counts as not allowed, so a caller that ignores the log
// still gets a usable answer.
bool PlayerSettings::GetAutoRotationAllowed(int orientation) const
{
    switch (orientation)
    {
        case 0: return allowedAutorotateToPortrait;
        case 1: return allowedAutorotateToPortraitUpsideDown;
        case 2: return allowedAutorotateToLandscapeRight;
        case 3: return allowedAutorotateToLandscapeLeft;
        default:
            TRELM_ERROR("orientation out of range");
            return false;
    }
}

// One template serves the different transfer directions, so the order of the calls, the name
// strings and the Align calls together are the stored format. Moving, renaming or removing one
// changes the layout, and data stored earlier may no longer match it. A new field therefore needs
// a matching change wherever that data is written.
template<class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Set ahead of this class's own fields, so the version is known before the first of them is
    // transferred.
    transfer.SetVersion(16);
    transfer.Transfer(productGUID, "productGUID");
    transfer.Transfer(AndroidProfiler, "AndroidProfiler");
    transfer.Transfer(AndroidFilterTouchesWhenObscured, "AndroidFilterTouchesWhenObscured");
    transfer.Transfer(AndroidEnableSustainedPerformanceMode, "AndroidEnableSustainedPerformanceMode");
    // The three flags above would leave the integer that follows off its boundary; Align adds the
    // padding. The same pattern closes the other runs of flags below.
    transfer.Align();
    transfer.Transfer(defaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(targetDevice, "targetDevice");
    transfer.Transfer(useOnDemandResources, "useOnDemandResources");
    transfer.Align();
    transfer.Transfer(accelerometerFrequency, "accelerometerFrequency");
    transfer.Align();
    transfer.Transfer(companyName, "companyName");
    transfer.Transfer(productName, "productName");
    transfer.Transfer(defaultCursor, "defaultCursor");
    transfer.Transfer(cursorHotspot, "cursorHotspot", kCursorHotspotMetaFlag);
    // Called directly and without a name, so the splash-screen fields lie among the settings' own
    // fields with no level of their own. Their names must therefore not clash with the names used
    // here.
    m_SplashScreenSettings.Transfer(transfer);
    transfer.Transfer(m_HolographicTrackingLossScreen, "m_HolographicTrackingLossScreen");
    transfer.Transfer(defaultScreenWidth, "defaultScreenWidth");
    transfer.Transfer(defaultScreenHeight, "defaultScreenHeight");
    transfer.Transfer(defaultScreenWidthWeb, "defaultScreenWidthWeb");
    transfer.Transfer(defaultScreenHeightWeb, "defaultScreenHeightWeb");
    transfer.Transfer(m_StereoRenderingPath, "m_StereoRenderingPath");
    transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
    transfer.Transfer(m_MTRendering, "m_MTRendering");
    transfer.Align();
    // The wrapper holds a pointer to the member, so reading through it fills m_StackTraceTypes
    // itself, and the wrapper only has to live for the next call. The stored name remains that of
    // the member.
    AlignedArrayField<int32_t> stackTraceTypes { &m_StackTraceTypes };
    transfer.Transfer(stackTraceTypes, "m_StackTraceTypes");
    transfer.Transfer(iosShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
    transfer.Transfer(androidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading");
    transfer.Transfer(iosAppInBackgroundBehavior, "iosAppInBackgroundBehavior");
    transfer.Transfer(displayResolutionDialog, "displayResolutionDialog");
    // Eleven flags follow one another from here to androidRenderOutsideSafeArea and share one
    // Align at the end. A flag put between them shifts the later ones.
    transfer.Transfer(iosAllowHTTPDownload, "iosAllowHTTPDownload");
    transfer.Transfer(allowedAutorotateToPortrait, "allowedAutorotateToPortrait");
    transfer.Transfer(allowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
    transfer.Transfer(allowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
    transfer.Transfer(allowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
    transfer.Transfer(useOSAutorotation, "useOSAutorotation");
    transfer.Transfer(use32BitDisplayBuffer, "use32BitDisplayBuffer");
    transfer.Transfer(preserveFramebufferAlpha, "preserveFramebufferAlpha");
    transfer.Transfer(disableDepthAndStencilBuffers, "disableDepthAndStencilBuffers");
    transfer.Transfer(androidStartInFullscreen, "androidStartInFullscreen");
    transfer.Transfer(androidRenderOutsideSafeArea, "androidRenderOutsideSafeArea");
    transfer.Align();
    transfer.Transfer(androidBlitType, "androidBlitType");
    transfer.Align();
    transfer.Transfer(defaultIsNativeResolution, "defaultIsNativeResolution");
    transfer.Transfer(macRetinaSupport, "macRetinaSupport");
    transfer.Transfer(runInBackground, "runInBackground");
    transfer.Transfer(captureSingleScreen, "captureSingleScreen");
    transfer.Transfer(muteOtherAudioSources, "muteOtherAudioSources");
    // The stored names of this field and the next contain spaces and differ from the member names.
    // They belong to the format, so they must stay as spelled even if the members are renamed.
    transfer.Transfer(prepareIOSForRecording, "Prepare IOS For Recording");
    transfer.Transfer(forceIOSSpeakersWhenRecording, "Force IOS Speakers When Recording");
    transfer.Align();
    transfer.Transfer(deferSystemGesturesMode, "deferSystemGesturesMode");
    transfer.Transfer(hideHomeButton, "hideHomeButton");
    transfer.Transfer(submitAnalytics, "submitAnalytics");
    transfer.Transfer(usePlayerLog, "usePlayerLog");
    transfer.Transfer(bakeCollisionMeshes, "bakeCollisionMeshes");
    transfer.Transfer(forceSingleInstance, "forceSingleInstance");
    transfer.Transfer(useFlipModelSwapchain, "useFlipModelSwapchain");
    transfer.Transfer(resizableWindow, "resizableWindow");
    transfer.Transfer(useMacAppStoreValidation, "useMacAppStoreValidation");
    transfer.Align();
    transfer.Transfer(macAppStoreCategory, "macAppStoreCategory");
    transfer.Transfer(gpuSkinning, "gpuSkinning");
    transfer.Transfer(graphicsJobs, "graphicsJobs");
    transfer.Transfer(xboxPIXTextureCapture, "xboxPIXTextureCapture");
    transfer.Transfer(xboxEnableAvatar, "xboxEnableAvatar");
    transfer.Transfer(xboxEnableKinect, "xboxEnableKinect");
    transfer.Transfer(xboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
    transfer.Transfer(xboxEnableFitness, "xboxEnableFitness");
    transfer.Transfer(visibleInBackground, "visibleInBackground");
    transfer.Transfer(allowFullscreenSwitch, "allowFullscreenSwitch");
    transfer.Align();
    transfer.Transfer(graphicsJobMode, "graphicsJobMode");
    transfer.Transfer(fullscreenMode, "fullscreenMode");
    transfer.Align();
    transfer.Transfer(xboxSpeechDB, "xboxSpeechDB");
    // From here to metalFramebufferOnly each of the four flags has its own Align, unlike the
    // packed runs above. Joining them into one run would move every field after them.
    transfer.Transfer(xboxEnableHeadOrientation, "xboxEnableHeadOrientation");
    transfer.Align();
    transfer.Transfer(xboxEnableGuest, "xboxEnableGuest");
    transfer.Align();
    transfer.Transfer(xboxEnablePIXSampling, "xboxEnablePIXSampling");
    transfer.Align();
    transfer.Transfer(metalFramebufferOnly, "metalFramebufferOnly");
    transfer.Align();
    transfer.Transfer(xboxOneResolution, "xboxOneResolution");
    transfer.Transfer(xboxOneSResolution, "xboxOneSResolution");
    transfer.Transfer(xboxOneXResolution, "xboxOneXResolution");
    transfer.Transfer(xboxOneMonoLoggingLevel, "xboxOneMonoLoggingLevel");
    transfer.Transfer(xboxOneLoggingLevel, "xboxOneLoggingLevel");
    transfer.Transfer(xboxOneDisableEsram, "xboxOneDisableEsram");
    transfer.Align();
    transfer.Transfer(xboxOnePresentImmediateThreshold, "xboxOnePresentImmediateThreshold");
    transfer.Transfer(switchQueueCommandMemory, "switchQueueCommandMemory");
    transfer.Transfer(switchQueueControlMemory, "switchQueueControlMemory");
    transfer.Transfer(switchQueueComputeMemory, "switchQueueComputeMemory");
    transfer.Transfer(switchNVNShaderPoolsGranularity, "switchNVNShaderPoolsGranularity");
    transfer.Transfer(switchNVNDefaultPoolsGranularity, "switchNVNDefaultPoolsGranularity");
    transfer.Transfer(switchNVNOtherPoolsGranularity, "switchNVNOtherPoolsGranularity");
    transfer.Align();
    transfer.Transfer(vulkanEnableSetSRGBWrite, "vulkanEnableSetSRGBWrite");
    transfer.Align();
    transfer.Transfer(m_SupportedAspectRatios, "m_SupportedAspectRatios");
    transfer.Transfer(bundleVersion, "bundleVersion");
    // Wrapped like the stack-trace list. The entries are references to Object, so the list can mix
    // assets of different classes.
    AlignedArrayField<PPtr<Object>> preloaded { &preloadedAssets };
    transfer.Transfer(preloaded, "preloadedAssets");
    transfer.Transfer(metroInputSource, "metroInputSource");
    transfer.Transfer(wsaTransparentSwapchain, "wsaTransparentSwapchain");
    transfer.Align();
    transfer.Transfer(m_HolographicPauseOnTrackingLoss, "m_HolographicPauseOnTrackingLoss");
    transfer.Transfer(xboxOneDisableKinectGpuReservation, "xboxOneDisableKinectGpuReservation");
    transfer.Transfer(xboxOneEnable7thCore, "xboxOneEnable7thCore");
    transfer.Align();
    // Transferred under its own name, so its fields form a nested level, unlike those of the
    // splash screen.
    transfer.Transfer(vrSettings, "vrSettings");
    transfer.Align();
    transfer.Transfer(isWsaHolographicRemotingEnabled, "isWsaHolographicRemotingEnabled");
    transfer.Align();
    transfer.Transfer(protectGraphicsMemory, "protectGraphicsMemory");
    transfer.Transfer(enableFrameTimingStats, "enableFrameTimingStats");
    transfer.Align();
    transfer.Transfer(useHDRDisplay, "useHDRDisplay");
    transfer.Align();
    // The third wrapped array; as with the others, the wrapper's pointer leads the transfer to the
    // member itself.
    AlignedArrayField<int32_t> colorGamuts { &m_ColorGamuts };
    transfer.Transfer(colorGamuts, "m_ColorGamuts");
    transfer.Transfer(targetPixelDensity, "targetPixelDensity");
    transfer.Transfer(resolutionScalingMode, "resolutionScalingMode");
    transfer.Transfer(androidSupportedAspectRatio, "androidSupportedAspectRatio");
    transfer.Transfer(androidMaxAspectRatio, "androidMaxAspectRatio");
    transfer.Align();
    transfer.Transfer(cloudProjectId, "cloudProjectId");
    transfer.Transfer(framebufferDepthMemorylessMode, "framebufferDepthMemorylessMode");
    transfer.Transfer(projectName, "projectName");
    transfer.Transfer(organizationId, "organizationId");
    // The layout ends with four flags and no Align after them, so a wider field added behind them
    // needs an Align first.
    transfer.Transfer(cloudEnabled, "cloudEnabled");
    transfer.Transfer(enableNativePlatformBackendsForNewInputSystem, "enableNativePlatformBackendsForNewInputSystem");
    transfer.Transfer(disableOldInputManagerSupport, "disableOldInputManagerSupport");
    transfer.Transfer(legacyClampBlendShapeWeights, "legacyClampBlendShapeWeights");
}
// Stands after the template because the body of Transfer is defined only in this unit.
TRELM_IMPLEMENT_SERIALIZE(PlayerSettings)
