#pragma once
// PlayerSettings: the project-wide player options, the global manager of slot 0. Loaded first
// from "globalgamemanagers" and read-only afterwards, so readers on any thread need no lock.
// The members are the stored fields under their stored names (record "PlayerSettings" version
// 16). Fields of platforms and subsystems this player does not act on are stored and carried.
//
//   Registration and class callbacks ... RegisterClass, InitializeClass, PostInitializeClass
//   Object operations .................. Reset, CheckConsistency, AwakeFromLoad
//   Queries ............................ GetAutoRotationAllowed, GetColorSpace, ...
//   Stored fields ...................... in transfer order

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Graphics/Format/ColorSpace.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Misc/PendingAssetClasses.h"
#include "Runtime/Misc/PlayerSettingsRecords.h"
#include "Runtime/Misc/SplashScreenSettings.h"
#include "Runtime/Serialize/SerializeDeclaration.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class PlayerSettings : public GlobalGameManager
{
    TRELM_DECLARE_OBJECT_CLASS(PlayerSettings, GlobalGameManager)
    TRELM_DECLARE_SERIALIZE(PlayerSettings)
public:
    static constexpr int kStackTraceTypeCount = 6;
    static constexpr int kClassID = 129;

    // Every field at its default (the strings Reset leaves alone empty).
    explicit PlayerSettings(MemLabelId label);

    // Registers the class (ID 129) with its three class callbacks under module. Start-up.
    static void RegisterClass(const char* module);
    // The legacy field names of older data.
    static void InitializeClass();
    // Applies the default cursor of the loaded settings, when there are any.
    static void PostInitializeClass();
    static void CleanupClass() {}

    // Modes 1 and 2 with a graphics device: the default cursor. Always: the stack-trace mode of
    // each log type (start-up overrides win).
    void AwakeFromLoad(int mode) override;
    // Colour space 0 or 1, density into [30, 1000], six stack-trace entries, threshold <= 100.
    void CheckConsistency() override;
    void Reset() override;

    // Orientation 0 portrait, 1 upside down, 2 landscape right, 3 landscape left; any other
    // index logs "orientation out of range" and answers false.
    bool GetAutoRotationAllowed(int orientation) const;
    // Gamma or Linear once checked.
    ColorSpace GetColorSpace() const { return static_cast<ColorSpace>(m_ActiveColorSpace); }
    const core::string& GetCloudProjectId() const { return cloudProjectId; }
    SplashScreenSettings& GetSplashScreenSettings() { return m_SplashScreenSettings; }
    const SplashScreenSettings& GetSplashScreenSettings() const { return m_SplashScreenSettings; }

    // Hands "defaultCursor" (resolved) and "cursorHotspot" to the cursor record.
    void ApplyDefaultCursor() const;

    // --- Stored fields, in transfer order (splash-screen fields 13-29 in m_SplashScreenSettings) ---
    GUID productGUID;
    bool AndroidProfiler;
    bool AndroidFilterTouchesWhenObscured;
    bool AndroidEnableSustainedPerformanceMode;
    int32_t defaultScreenOrientation;
    int32_t targetDevice;
    bool useOnDemandResources;
    int32_t accelerometerFrequency;    // Hz
    core::string companyName;
    core::string productName;
    PPtr<Texture2D> defaultCursor;
    Vector2f cursorHotspot;            // pixels
    SplashScreenSettings m_SplashScreenSettings;
    PPtr<Texture2D> m_HolographicTrackingLossScreen;
    int32_t defaultScreenWidth;
    int32_t defaultScreenHeight;
    int32_t defaultScreenWidthWeb;
    int32_t defaultScreenHeightWeb;
    int32_t m_StereoRenderingPath;
    int32_t m_ActiveColorSpace;
    bool m_MTRendering;
    dynamic_array<int32_t> m_StackTraceTypes;   // StackTraceLogType per LogType
    int32_t iosShowActivityIndicatorOnLoading;
    int32_t androidShowActivityIndicatorOnLoading;
    int32_t iosAppInBackgroundBehavior;
    int32_t displayResolutionDialog;
    bool iosAllowHTTPDownload;
    bool allowedAutorotateToPortrait;
    bool allowedAutorotateToPortraitUpsideDown;
    bool allowedAutorotateToLandscapeRight;
    bool allowedAutorotateToLandscapeLeft;
    bool useOSAutorotation;
    bool use32BitDisplayBuffer;
    bool preserveFramebufferAlpha;
    bool disableDepthAndStencilBuffers;
    bool androidStartInFullscreen;
    bool androidRenderOutsideSafeArea;
    int32_t androidBlitType;
    bool defaultIsNativeResolution;
    bool macRetinaSupport;
    bool runInBackground;
    bool captureSingleScreen;
    bool muteOtherAudioSources;
    bool prepareIOSForRecording;            // "Prepare IOS For Recording"
    bool forceIOSSpeakersWhenRecording;     // "Force IOS Speakers When Recording"
    int32_t deferSystemGesturesMode;
    bool hideHomeButton;
    bool submitAnalytics;
    bool usePlayerLog;
    bool bakeCollisionMeshes;
    bool forceSingleInstance;
    bool useFlipModelSwapchain;
    bool resizableWindow;
    bool useMacAppStoreValidation;
    core::string macAppStoreCategory;
    bool gpuSkinning;
    bool graphicsJobs;
    bool xboxPIXTextureCapture;
    bool xboxEnableAvatar;
    bool xboxEnableKinect;
    bool xboxEnableKinectAutoTracking;
    bool xboxEnableFitness;
    bool visibleInBackground;
    bool allowFullscreenSwitch;
    int32_t graphicsJobMode;
    int32_t fullscreenMode;
    uint32_t xboxSpeechDB;
    bool xboxEnableHeadOrientation;
    bool xboxEnableGuest;
    bool xboxEnablePIXSampling;
    bool metalFramebufferOnly;
    int32_t xboxOneResolution;
    int32_t xboxOneSResolution;
    int32_t xboxOneXResolution;
    int32_t xboxOneMonoLoggingLevel;
    int32_t xboxOneLoggingLevel;
    bool xboxOneDisableEsram;
    uint32_t xboxOnePresentImmediateThreshold;
    int32_t switchQueueCommandMemory;       // bytes
    int32_t switchQueueControlMemory;       // bytes
    int32_t switchQueueComputeMemory;       // bytes
    int32_t switchNVNShaderPoolsGranularity;
    int32_t switchNVNDefaultPoolsGranularity;
    int32_t switchNVNOtherPoolsGranularity;
    bool vulkanEnableSetSRGBWrite;
    AspectRatios m_SupportedAspectRatios;
    core::string bundleVersion;
    dynamic_array<PPtr<Object>> preloadedAssets;
    int32_t metroInputSource;
    bool wsaTransparentSwapchain;
    bool m_HolographicPauseOnTrackingLoss;
    bool xboxOneDisableKinectGpuReservation;
    bool xboxOneEnable7thCore;
    VRSettings vrSettings;
    bool isWsaHolographicRemotingEnabled;
    bool protectGraphicsMemory;
    bool enableFrameTimingStats;
    bool useHDRDisplay;
    dynamic_array<int32_t> m_ColorGamuts;
    int32_t targetPixelDensity;             // dots per inch
    int32_t resolutionScalingMode;
    int32_t androidSupportedAspectRatio;
    float androidMaxAspectRatio;
    core::string cloudProjectId;
    int32_t framebufferDepthMemorylessMode;
    core::string projectName;
    core::string organizationId;
    bool cloudEnabled;
    bool enableNativePlatformBackendsForNewInputSystem;
    bool disableOldInputManagerSupport;
    bool legacyClampBlendShapeWeights;

protected:
    ~PlayerSettings() override;

private:
    // Every Reset default; the strings Reset leaves alone are not touched.
    void SetDefaults();
};

// Manager slot 0. GetPlayerSettings expects the settings to be loaded; GetPlayerSettingsPtr is
// null when none are.
PlayerSettings& GetPlayerSettings();
PlayerSettings* GetPlayerSettingsPtr();

// The loaded settings' "m_ActiveColorSpace", or Uninitialized without settings.
ColorSpace GetActiveColorSpaceOrNone();
