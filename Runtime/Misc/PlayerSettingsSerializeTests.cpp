// The stored form of the player settings: the type tree of a default object, stream and checked
// round trips of every field, older layouts (renamed fields, the background-colour upgrade) and
// the order in which references are remapped.
#include "Runtime/Misc/PlayerSettings.h"

#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Takes the tree and the bytes from the same object, so that a checked read can walk the bytes
    // by the tree that describes them. TransferTypeTree adds its fields to the node that is open
    // at the time; OpenField and CloseField around it make them children of "Base".
    Stored StoreSettings(PlayerSettings& settings)
    {
        Stored stored;
        TypeTreeBuilder builder(0, stored.tree, &settings, settings.GetType()->size);
        builder.OpenField("Base", "PlayerSettings", &settings, 0);
        settings.TransferTypeTree(builder);
        builder.CloseField();
        SerializeObjectToBytes(settings, stored.bytes, 0);
        return stored;
    }

    // Looks a node up by its dotted path below the root, for example "defaultCursor.m_PathID". The
    // check is an EXPECT because ASSERT macros need a void function; the test therefore runs on
    // after a failed lookup, and the path in the message names the lookup that came first.
    TypeTreeIterator Node(const Stored& stored, const char* path)
    {
        TypeTreeIterator node = FindNodeByPath(stored.tree.Root(), path);
        EXPECT_FALSE(node.IsNull()) << path;
        return node;
    }

    // Lists direct children in stored order and does not descend: a vector or a nested record
    // counts as one name, however many nodes lie below it.
    std::vector<std::string> ChildNames(const TypeTreeIterator& node)
    {
        std::vector<std::string> names;
        for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
            names.push_back(child.Name());
        return names;
    }

    // A value unlike every default, distinct per field.
    void FillEveryField(PlayerSettings& s)
    {
        s.productGUID = GUID(1, 2, 3, 4);
        s.AndroidProfiler = true;
        s.AndroidFilterTouchesWhenObscured = true;
        s.AndroidEnableSustainedPerformanceMode = true;
        s.defaultScreenOrientation = 3;
        s.targetDevice = 1;
        s.useOnDemandResources = true;
        s.accelerometerFrequency = 30;
        s.companyName = "Trelm Games";
        s.productName = "Capsules";
        // The references in this function are numbered 20, 22, ... 36 in the order the transfer
        // visits them, not merely to be distinct. The remap test expects exactly that sequence, so
        // a new reference field needs an ID here that fits its place and an entry in that test's
        // list.
        s.defaultCursor = PPtr<Texture2D>(20);
        s.cursorHotspot = Vector2f(2.0f, 5.0f);
        SplashScreenSettings& splash = s.m_SplashScreenSettings;
        // Four different components, so that two swapped channels would show up in the comparison.
        // The two UV rectangles below follow the same rule.
        splash.m_SplashScreenBackgroundColor = ColorRGBAf(0.5f, 0.25f, 0.125f, 0.75f);
        splash.m_ShowTrelmSplashScreen = false;
        splash.m_ShowTrelmSplashLogo = false;
        splash.m_SplashScreenOverlayOpacity = 0.5f;
        splash.m_SplashScreenAnimation = 2;
        splash.m_SplashScreenLogoStyle = 0;
        splash.m_SplashScreenDrawMode = 1;
        splash.m_SplashScreenBackgroundAnimationZoom = 1.25f;
        splash.m_SplashScreenLogoAnimationZoom = 1.5f;
        splash.m_SplashScreenBackgroundLandscapeAspect = 1.75f;
        splash.m_SplashScreenBackgroundPortraitAspect = 0.5625f;
        splash.m_SplashScreenBackgroundLandscapeUvs = Rectf(0.125f, 0.25f, 0.5f, 0.75f);
        splash.m_SplashScreenBackgroundPortraitUvs = Rectf(0.0625f, 0.125f, 0.25f, 0.375f);
        splash.m_SplashScreenLogos.push_back(SplashScreenLogo { PPtr<Sprite>(22), 2.0f });
        splash.m_SplashScreenLogos.push_back(SplashScreenLogo { PPtr<Sprite>(24), 3.5f });
        splash.m_SplashScreenBackgroundLandscape = PPtr<Texture2D>(26);
        splash.m_SplashScreenBackgroundPortrait = PPtr<Texture2D>(28);
        splash.m_VirtualRealitySplashScreen = PPtr<Texture2D>(30);
        s.m_HolographicTrackingLossScreen = PPtr<Texture2D>(32);
        s.defaultScreenWidth = 1280;
        s.defaultScreenHeight = 720;
        s.defaultScreenWidthWeb = 800;
        s.defaultScreenHeightWeb = 480;
        s.m_StereoRenderingPath = 2;
        s.m_ActiveColorSpace = 1;
        s.m_MTRendering = false;
        // A new object already holds six entries. Without the clear the list would grow to twelve
        // and the size check in ExpectFilledValues would fail.
        s.m_StackTraceTypes.clear();
        for (int32_t value : { 0, 2, 0, 2, 0, 2 })
            s.m_StackTraceTypes.push_back(value);
        s.iosShowActivityIndicatorOnLoading = 1;
        s.androidShowActivityIndicatorOnLoading = 2;
        s.iosAppInBackgroundBehavior = 1;
        s.displayResolutionDialog = 2;
        s.iosAllowHTTPDownload = false;
        s.allowedAutorotateToPortrait = false;
        s.allowedAutorotateToPortraitUpsideDown = false;
        s.allowedAutorotateToLandscapeRight = false;
        s.allowedAutorotateToLandscapeLeft = false;
        s.useOSAutorotation = false;
        s.use32BitDisplayBuffer = false;
        s.preserveFramebufferAlpha = true;
        s.disableDepthAndStencilBuffers = true;
        s.androidStartInFullscreen = false;
        s.androidRenderOutsideSafeArea = false;
        s.androidBlitType = 2;
        s.defaultIsNativeResolution = false;
        s.macRetinaSupport = false;
        s.runInBackground = true;
        s.captureSingleScreen = true;
        s.muteOtherAudioSources = true;
        s.prepareIOSForRecording = true;
        s.forceIOSSpeakersWhenRecording = true;
        s.deferSystemGesturesMode = 3;
        s.hideHomeButton = true;
        s.submitAnalytics = false;
        s.usePlayerLog = false;
        s.bakeCollisionMeshes = true;
        s.forceSingleInstance = true;
        s.useFlipModelSwapchain = false;
        s.resizableWindow = true;
        s.useMacAppStoreValidation = true;
        s.macAppStoreCategory = "public.app-category.puzzle-games";
        s.gpuSkinning = true;
        s.graphicsJobs = true;
        s.xboxPIXTextureCapture = true;
        s.xboxEnableAvatar = true;
        s.xboxEnableKinect = true;
        s.xboxEnableKinectAutoTracking = true;
        s.xboxEnableFitness = true;
        s.visibleInBackground = false;
        s.allowFullscreenSwitch = false;
        s.graphicsJobMode = 1;
        s.fullscreenMode = 3;
        s.xboxSpeechDB = 77;
        s.xboxEnableHeadOrientation = true;
        s.xboxEnableGuest = true;
        s.xboxEnablePIXSampling = true;
        s.metalFramebufferOnly = true;
        s.xboxOneResolution = 1;
        s.xboxOneSResolution = 2;
        s.xboxOneXResolution = 1;
        s.xboxOneMonoLoggingLevel = 3;
        s.xboxOneLoggingLevel = 4;
        s.xboxOneDisableEsram = true;
        s.xboxOnePresentImmediateThreshold = 50;
        s.switchQueueCommandMemory = 1;
        s.switchQueueControlMemory = 2;
        s.switchQueueComputeMemory = 3;
        s.switchNVNShaderPoolsGranularity = 4;
        s.switchNVNDefaultPoolsGranularity = 5;
        s.switchNVNOtherPoolsGranularity = 6;
        s.vulkanEnableSetSRGBWrite = true;
        // Aggregate initialisation follows the memory order, where others comes first: this sets
        // others, 5:4 and 16:9 to false, 4:3 and 16:10 to true. The stored flags therefore read 1,
        // 0, 1, 0, 0.
        s.m_SupportedAspectRatios = AspectRatios { false, true, false, true, false };
        s.bundleVersion = "3.1.4";
        s.preloadedAssets.push_back(PPtr<Object>(34));
        s.preloadedAssets.push_back(PPtr<Object>(36));
        s.metroInputSource = 2;
        s.wsaTransparentSwapchain = true;
        s.m_HolographicPauseOnTrackingLoss = false;
        s.xboxOneDisableKinectGpuReservation = false;
        s.xboxOneEnable7thCore = false;
        // The device records are also filled by position. Reordering members of the same type in
        // the header would still compile but move the values: in Daydream the trailing 2 and 3 are
        // the minimum and maximum head tracking, in Lumin 1024 and 2048 are the blob and file
        // sizes.
        s.vrSettings.cardboard = VRSettings::Cardboard { 2, true };
        s.vrSettings.daydream = VRSettings::Daydream { 1, true, true, true, 2, 3 };
        s.vrSettings.hololens = VRSettings::HoloLens { 2, false };
        s.vrSettings.lumin = VRSettings::Lumin { 1, 4, true, 1024, 2048 };
        s.vrSettings.oculus = VRSettings::Oculus { false, false };
        s.vrSettings.enable360StereoCapture = true;
        s.isWsaHolographicRemotingEnabled = true;
        s.protectGraphicsMemory = true;
        s.enableFrameTimingStats = true;
        s.useHDRDisplay = true;
        // The default list holds one gamut, so it is emptied first; otherwise three entries would
        // be stored instead of the two expected later.
        s.m_ColorGamuts.clear();
        s.m_ColorGamuts.push_back(3);
        s.m_ColorGamuts.push_back(1);
        s.targetPixelDensity = 326;
        s.resolutionScalingMode = 1;
        s.androidSupportedAspectRatio = 2;
        s.androidMaxAspectRatio = 2.5f;
        s.cloudProjectId = "cloud-project";
        s.framebufferDepthMemorylessMode = 2;
        s.projectName = "capsules";
        s.organizationId = "trelm";
        s.cloudEnabled = true;
        s.enableNativePlatformBackendsForNewInputSystem = true;
        s.disableOldInputManagerSupport = true;
        s.legacyClampBlendShapeWeights = true;
    }

    // Checks a sample spread from the first field to the last. The plain stream carries no names,
    // so a field read with the wrong width shifts what follows it, and the late samples notice.
    // Fields not sampled here are covered by the callers' byte comparison. A failing ASSERT leaves
    // this helper only; it stands before the element accesses that rely on the size.
    void ExpectFilledValues(const PlayerSettings& s)
    {
        EXPECT_EQ(GUID(1, 2, 3, 4), s.productGUID);
        EXPECT_STREQ("Trelm Games", s.companyName.c_str());
        EXPECT_EQ(20, s.defaultCursor.GetInstanceID());
        EXPECT_EQ(5.0f, s.cursorHotspot.y);
        const SplashScreenSettings& splash = s.GetSplashScreenSettings();
        EXPECT_EQ(ColorRGBAf(0.5f, 0.25f, 0.125f, 0.75f), splash.m_SplashScreenBackgroundColor);
        EXPECT_EQ(0.375f, splash.m_SplashScreenBackgroundPortraitUvs.height);
        ASSERT_EQ(2u, splash.m_SplashScreenLogos.size());
        EXPECT_EQ(24, splash.m_SplashScreenLogos[1].logo.GetInstanceID());
        EXPECT_EQ(3.5f, splash.m_SplashScreenLogos[1].duration);
        EXPECT_EQ(30, splash.m_VirtualRealitySplashScreen.GetInstanceID());
        ASSERT_EQ(6u, s.m_StackTraceTypes.size());
        EXPECT_EQ(2, s.m_StackTraceTypes[5]);
        EXPECT_TRUE(s.forceIOSSpeakersWhenRecording);
        EXPECT_EQ(77u, s.xboxSpeechDB);
        EXPECT_FALSE(s.m_SupportedAspectRatios.others);
        EXPECT_TRUE(s.m_SupportedAspectRatios.aspect4by3);
        EXPECT_STREQ("3.1.4", s.bundleVersion.c_str());
        ASSERT_EQ(2u, s.preloadedAssets.size());
        EXPECT_EQ(36, s.preloadedAssets[1].GetInstanceID());
        EXPECT_EQ(3, s.vrSettings.daydream.maximumSupportedHeadTracking);
        EXPECT_EQ(2048u, s.vrSettings.lumin.glCacheMaxFileSize);
        EXPECT_FALSE(s.vrSettings.oculus.dashSupport);
        ASSERT_EQ(2u, s.m_ColorGamuts.size());
        EXPECT_EQ(1, s.m_ColorGamuts[1]);
        EXPECT_EQ(2.5f, s.androidMaxAspectRatio);
        EXPECT_STREQ("trelm", s.organizationId.c_str());
        EXPECT_TRUE(s.legacyClampBlendShapeWeights);
    }

    class PlayerSettingsSerializeTests : public ::testing::Test
    {
    protected:
        // Runs after a failed ASSERT too, since that leaves only the test body. The destructor of
        // PlayerSettings is protected, so the objects go through Object::DestroyObject rather than
        // delete.
        ~PlayerSettingsSerializeTests() override
        {
            for (PlayerSettings* settings : m_Made)
                Object::DestroyObject(settings);
        }

        // The fixture keeps ownership; tests must not destroy what they get. The vector holds
        // pointers, so objects handed out earlier stay where they are when it grows.
        PlayerSettings* Make()
        {
            m_Made.push_back(CreateObjectFromCode<PlayerSettings>());
            return m_Made.back();
        }

        std::vector<PlayerSettings*> m_Made;
    };

    // Records the references in the order the remap visits them and answers each ID + 1000.
    class RecordingFunctor : public GenerateIDFunctor
    {
    public:
        int32_t RemapInstanceID(int32_t instanceID, uint32_t) override
        {
            visited.push_back(instanceID);
            // The shift puts results outside the 20 to 36 range used by FillEveryField, so a field
            // that was written back (1020) can be told from one that was only visited (20).
            return instanceID + 1000;
        }
        std::vector<int32_t> visited;
    };

    // What older data held: the renamed fields, a colour under some root version, no VR settings.
    struct OlderSettings
    {
        // A member rather than a constant, so that the colour test can store the same fields as
        // version 11, 12, 13 or 16. 12 is the newest version whose background colour is still
        // upgraded.
        int16_t version = 12;
        ColorRGBAf background = kColorDarkBlueGrey;
        int32_t webWidth = 1280;
        int32_t webHeight = 720;
        bool singlePass = true;
        bool hardwareStatistics = false;
        bool overrideMusic = true;
        core::string bundle = "0.9";

        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(version);
            // The strings from here on are names as older data held them, and they have to match
            // the legacy names the class registers. Renaming one to today's field name would let
            // the read succeed without going through the legacy lookup this record exists to
            // exercise.
            transfer.Transfer(background, "m_SplashScreenBackgroundColor");
            transfer.Transfer(webWidth, "defaultWebScreenWidth");
            transfer.Transfer(webHeight, "defaultWebScreenHeight");
            transfer.Transfer(singlePass, "singlePassStereoRendering");
            transfer.Transfer(hardwareStatistics, "enableHWStatistics");
            transfer.Transfer(overrideMusic, "Override IPod Music");
            // Three one-byte flags precede this step, so it pads one byte before the length word
            // of the string.
            transfer.Align();
            transfer.Transfer(bundle, "iPhoneBundleVersion");
        }
    };
}

// Pins the tree node by node: names, types, versions and meta flags. A change to the transfer
// calls that alters the stored form is meant to fail here, even when reading and writing still
// agree with each other.
TEST_F(PlayerSettingsSerializeTests, DefaultObjectTypeTreeNodesAndFlags)
{
    Stored stored = StoreSettings(*Make());
    const TypeTreeIterator root = stored.tree.Root();
    EXPECT_STREQ("Base", root.Name());
    EXPECT_STREQ("PlayerSettings", root.Type());
    EXPECT_EQ(16, root.GetNode().m_Version);
    // The splash fields sit inline at the root: 127 fields, "productGUID" first.
    const std::vector<std::string> fields = ChildNames(root);
    // Indices count from zero, so the splash-screen fields 13 to 29 are entries 12 to 28. Stored
    // as one nested record, those 17 fields would be a single node and the count would be 111. The
    // ASSERT guards the index accesses below, which go up to 126.
    ASSERT_EQ(127u, fields.size());
    EXPECT_EQ("productGUID", fields[0]);
    EXPECT_EQ("m_SplashScreenBackgroundColor", fields[12]);
    EXPECT_EQ("m_VirtualRealitySplashScreen", fields[28]);
    // The node carries the stored name with its spaces, not the member name
    // prepareIOSForRecording.
    EXPECT_EQ("Prepare IOS For Recording", fields[59]);
    EXPECT_EQ("vrSettings", fields[109]);
    EXPECT_EQ("legacyClampBlendShapeWeights", fields[126]);

    EXPECT_STREQ("GUID", Node(stored, "productGUID").Type());
    EXPECT_STREQ("unsigned int", Node(stored, "productGUID.data[3]").Type());
    EXPECT_STREQ("PPtr<Texture2D>", Node(stored, "defaultCursor").Type());
    EXPECT_STREQ("SInt64", Node(stored, "defaultCursor.m_PathID").Type());
    EXPECT_STREQ("PPtr<Sprite>", Node(stored, "m_SplashScreenLogos.Array.data.logo").Type());
    EXPECT_STREQ("PPtr<Object>", Node(stored, "preloadedAssets.Array.data").Type());
    EXPECT_STREQ("ColorRGBA", Node(stored, "m_SplashScreenBackgroundColor").Type());
    EXPECT_EQ(2, Node(stored, "m_SplashScreenBackgroundLandscapeUvs").GetNode().m_Version);
    EXPECT_STREQ("Rectf", Node(stored, "m_SplashScreenBackgroundPortraitUvs").Type());

    // Meta flags: 0x200000 on the hotspot and its children, 1 on string arrays, 0 on vectors.
    const uint32_t kAlign = 0x4000;
    // This flag passes upwards: a parent has it when something below it aligns. A vector whose
    // Array node holds 0x4000 thus holds 0x8000 itself, and so does the root.
    const uint32_t kAnyChildAligns = 0x8000;
    EXPECT_EQ(0x200000u, Node(stored, "cursorHotspot").GetNode().m_MetaFlag);
    EXPECT_EQ(0x200000u, Node(stored, "cursorHotspot.x").GetNode().m_MetaFlag);
    EXPECT_EQ(0x200000u, Node(stored, "cursorHotspot.y").GetNode().m_MetaFlag);
    for (const char* text : { "companyName", "productName", "macAppStoreCategory", "bundleVersion", "cloudProjectId" })
    {
        const std::string array = std::string(text) + ".Array";
        // Alignment follows the whole text, not each character: the Array node holds 1 and 0x4000
        // together, 0x4001, while the character node below it holds 1 alone.
        EXPECT_EQ(1u | kAlign, Node(stored, array.c_str()).GetNode().m_MetaFlag) << text;
        EXPECT_EQ(1u, Node(stored, (array + ".data").c_str()).GetNode().m_MetaFlag) << text;
        EXPECT_STREQ("string", Node(stored, text).Type());
    }
    for (const char* vector : { "m_SplashScreenLogos", "m_StackTraceTypes", "preloadedAssets", "m_ColorGamuts" })
    {
        const std::string array = std::string(vector) + ".Array";
        const TypeTreeIterator node = Node(stored, array.c_str());
        EXPECT_TRUE(node.GetNode().IsArray()) << vector;
        // The mask leaves out 0x8000, which depends on whether the element type has an aligned
        // node inside. What remains must be exactly 0x4000, without the 1 that string arrays
        // carry.
        EXPECT_EQ(kAlign, node.GetNode().m_MetaFlag & ~kAnyChildAligns) << vector;
        EXPECT_EQ(kAnyChildAligns, Node(stored, vector).GetNode().m_MetaFlag) << vector;
        EXPECT_STREQ("vector", Node(stored, vector).Type());
    }
    EXPECT_STREQ("int", Node(stored, "m_StackTraceTypes.Array.data").Type());

    // Alignment steps mark the field before them.
    EXPECT_EQ(kAlign, Node(stored, "AndroidEnableSustainedPerformanceMode").GetNode().m_MetaFlag);
    // The step comes after the last of three consecutive flags, so this middle one is packed
    // against its neighbours and stays unmarked.
    EXPECT_EQ(0u, Node(stored, "AndroidFilterTouchesWhenObscured").GetNode().m_MetaFlag);
    EXPECT_EQ(kAlign, Node(stored, "m_ShowTrelmSplashLogo").GetNode().m_MetaFlag);
    EXPECT_EQ(kAlign, Node(stored, "androidMaxAspectRatio").GetNode().m_MetaFlag);
    // No alignment step follows the last field.
    EXPECT_EQ(0u, Node(stored, "legacyClampBlendShapeWeights").GetNode().m_MetaFlag);
    EXPECT_NE(0u, root.GetNode().m_MetaFlag & kAnyChildAligns);

    // Stored order of the aspect ratios differs from their memory order.
    EXPECT_EQ((std::vector<std::string> { "4:3", "5:4", "16:10", "16:9", "Others" }), ChildNames(Node(stored, "m_SupportedAspectRatios")));
    // The step follows "Others" because that flag is stored last, although it is first in memory.
    EXPECT_EQ(kAlign, Node(stored, "m_SupportedAspectRatios.Others").GetNode().m_MetaFlag);

    // Two "Google" nodes, each with its own children.
    EXPECT_EQ((std::vector<std::string> { "none", "cardboard", "daydream", "hololens", "lumin", "oculus", "enable360StereoCapture" }),
        ChildNames(Node(stored, "vrSettings")));
    EXPECT_STREQ("DeviceNone", Node(stored, "vrSettings.none").Type());
    EXPECT_STREQ("Google", Node(stored, "vrSettings.cardboard").Type());
    EXPECT_STREQ("Google", Node(stored, "vrSettings.daydream").Type());
    EXPECT_EQ((std::vector<std::string> { "depthFormat", "enableTransitionView" }), ChildNames(Node(stored, "vrSettings.cardboard")));
    EXPECT_EQ((std::vector<std::string> { "depthFormat", "useSustainedPerformanceMode", "enableVideoLayer", "useProtectedVideoMemory",
                  "minimumSupportedHeadTracking", "maximumSupportedHeadTracking" }),
        ChildNames(Node(stored, "vrSettings.daydream")));
    EXPECT_EQ(kAlign, Node(stored, "vrSettings.cardboard.depthFormat").GetNode().m_MetaFlag);
    EXPECT_EQ(kAlign, Node(stored, "vrSettings.lumin.glCacheMaxFileSize").GetNode().m_MetaFlag);
    EXPECT_STREQ("unsigned int", Node(stored, "vrSettings.lumin.glCacheMaxBlobSize").Type());
}

// Sends one filled object through both readers. The plain stream read depends on bytes and class
// having the same layout; the checked read goes by the stored tree. Each result is sampled, then
// written again and compared with the original bytes.
TEST_F(PlayerSettingsSerializeTests, EveryFieldSurvivesTheStreamAndTheCheckedRead)
{
    PlayerSettings* filled = Make();
    FillEveryField(*filled);
    Stored stored = StoreSettings(*filled);
    Stored defaults = StoreSettings(*Make());
    // The filled strings, logos and assets make the stream longer than that of a default object,
    // so equal sizes would mean the fill had not reached the stored data.
    EXPECT_NE(defaults.bytes.size(), stored.bytes.size());

    PlayerSettings* streamed = Make();
    DeserializeObjectFromBytes(*streamed, stored.bytes, 0);
    ExpectFilledValues(*streamed);
    dynamic_array<uint8_t> again(kMemTempAlloc);
    SerializeObjectToBytes(*streamed, again, 0);
    ASSERT_EQ(stored.bytes.size(), again.size());
    // Byte equality extends the check to the fields ExpectFilledValues does not sample: a value
    // read back wrongly would also be written back differently.
    EXPECT_EQ(0, memcmp(stored.bytes.data(), again.data(), again.size()));

    // Declared after the plain read, so the zero expected at the end speaks for the checked read
    // and the write after it.
    TestLogCapture log;
    PlayerSettings* checked = Make();
    // The returned count equals the full size, so the checked read neither stopped early nor left
    // bytes over.
    EXPECT_EQ(stored.bytes.size(), CheckedReadInto(*checked, stored));
    ExpectFilledValues(*checked);
    SerializeObjectToBytes(*checked, again, 0);
    ASSERT_EQ(stored.bytes.size(), again.size());
    EXPECT_EQ(0, memcmp(stored.bytes.data(), again.data(), again.size()));
    EXPECT_EQ(0u, log.Count());
}

// Reference: the layout table worked through by hand (a script writing each field with its
// alignment step, the same bytes as the fuzz seed TestData/PlayerSettingsFuzz/defaults).
TEST_F(PlayerSettingsSerializeTests, StreamOfTheDefaultsHasTheLayoutTablesLength)
{
    PlayerSettings* settings = Make();
    EXPECT_EQ(584u, StoreSettings(*settings).bytes.size());
    settings->companyName = "Trelm Games";
    settings->productName = "Capsules";
    settings->m_SplashScreenSettings.m_SplashScreenLogos.push_back(SplashScreenLogo { PPtr<Sprite>(), 2.0f });
    const Stored stored = StoreSettings(*settings);
    // The additions come to 36 bytes: "Trelm Games" takes 11, padded to 12, "Capsules" takes 8,
    // and one logo takes 16 (a 12-byte reference and a 4-byte duration). The strings' length words
    // are already among the 584, since an empty string stores a zero length.
    ASSERT_EQ(620u, stored.bytes.size());
    // The category's length word and text, and the bundle version, where the table puts them.
    int32_t length = 0;
    // All 36 added bytes lie before the category, so in the stream of the defaults this word sits
    // at 308. The text starts 4 bytes further on and ends at 373, which the padding brings to 376.
    // memcpy reads the word without assuming anything about the buffer's alignment.
    memcpy(&length, stored.bytes.data() + 344, 4);
    EXPECT_EQ(25, length);
    EXPECT_EQ(0, memcmp(stored.bytes.data() + 348, "public.app-category.games", 25));
    EXPECT_EQ(0, memcmp(stored.bytes.data() + 484, "1.0", 3));
}

TEST_F(PlayerSettingsSerializeTests, EmptyListsWriteACountOfZero)
{
    PlayerSettings* settings = Make();
    settings->m_StackTraceTypes.clear();
    settings->m_ColorGamuts.clear();
    Stored empty = StoreSettings(*settings);
    Stored defaults = StoreSettings(*Make());
    // Six stack-trace entries and one gamut are 28 bytes more than two zero counts.
    EXPECT_EQ(defaults.bytes.size(), empty.bytes.size() + 28);
    // This object starts with six stack-trace entries and one gamut of its own. Finding both lists
    // empty afterwards shows that a stored count of zero replaces the contents instead of leaving
    // or extending them.
    PlayerSettings* read = Make();
    DeserializeObjectFromBytes(*read, empty.bytes, 0);
    EXPECT_TRUE(read->m_StackTraceTypes.empty());
    EXPECT_TRUE(read->m_ColorGamuts.empty());
    EXPECT_TRUE(read->preloadedAssets.empty());
    EXPECT_TRUE(read->GetSplashScreenSettings().m_SplashScreenLogos.empty());
}

// Needs the checked read: the plain stream has no names and would take the first stored bytes, the
// colour, for productGUID. Matching by name lets each renamed value find its present field and
// lets absent ones be passed over.
TEST_F(PlayerSettingsSerializeTests, OlderDataReadsThroughTheLegacyNames)
{
    OlderSettings older;
    Stored stored = Store(older, "PlayerSettings");
    PlayerSettings* settings = Make();
    // The older record stores no "vrSettings", so the value set here has to come through the read
    // untouched.
    settings->vrSettings.lumin.frameTiming = 2;
    CheckedReadInto(*settings, stored);
    EXPECT_EQ(1280, settings->defaultScreenWidthWeb);
    EXPECT_EQ(720, settings->defaultScreenHeightWeb);
    // A stored "bool" goes into the "int" field through the registered conversion.
    EXPECT_EQ(1, settings->m_StereoRenderingPath);
    // The stored false arrives from "enableHWStatistics" and the true below from "Override IPod
    // Music". Both are the opposite of the field's default, so a legacy name that was not found
    // would fail the check.
    EXPECT_FALSE(settings->submitAnalytics);
    EXPECT_TRUE(settings->muteOtherAudioSources);
    EXPECT_STREQ("0.9", settings->bundleVersion.c_str());
    // Absent fields keep their Reset values.
    EXPECT_EQ(1024, settings->defaultScreenWidth);
    EXPECT_EQ(2, settings->vrSettings.lumin.frameTiming);
    EXPECT_EQ(1, settings->vrSettings.hololens.depthFormat);
    EXPECT_TRUE(settings->vrSettings.oculus.sharedDepthBuffer);
    EXPECT_EQ(6u, settings->m_StackTraceTypes.size());
}

// The upgrade needs two things at once: a root version of 12 or less, and a stored colour equal to
// the old default in all four components.
TEST_F(PlayerSettingsSerializeTests, BackgroundColourOfVersion12AndOlderIsUpgradedOnExactMatch)
{
    // Written as the same n / 255 divisions throughout, since the match is exact and a rounded
    // decimal could differ in the last bit.
    const ColorRGBAf oldDefault(34.0f / 255.0f, 44.0f / 255.0f, 54.0f / 255.0f, 1.0f);
    const ColorRGBAf newDefault(35.0f / 255.0f, 31.0f / 255.0f, 32.0f / 255.0f, 1.0f);
    ColorRGBAf nearlyOld = oldDefault;
    // Moves blue to the next representable float, the smallest difference there is; a comparison
    // with a tolerance would wrongly upgrade this colour.
    nearlyOld.b = std::nextafter(nearlyOld.b, 1.0f);
    // Rows one and two are replaced, 34/44/54 becoming 35/31/32. Version 13 is the first to keep
    // the old colour, as a project may have chosen it since. The last two rows have the right
    // version but differ in a single component, blue or alpha, and stay as stored.
    const struct { int16_t version; ColorRGBAf stored; ColorRGBAf loaded; } cases[] = {
        { 12, oldDefault, newDefault },
        { 11, oldDefault, newDefault },
        { 13, oldDefault, oldDefault },
        { 16, oldDefault, oldDefault },
        { 12, nearlyOld, nearlyOld },
        { 12, ColorRGBAf(34.0f / 255.0f, 44.0f / 255.0f, 54.0f / 255.0f, 0.5f), ColorRGBAf(34.0f / 255.0f, 44.0f / 255.0f, 54.0f / 255.0f, 0.5f) },
    };
    for (const auto& c : cases)
    {
        OlderSettings older;
        older.version = c.version;
        older.background = c.stored;
        // Store captures version and colour as they are now, so both must be set before it. Each
        // case reads into a new object, and no colour carries over from the row before.
        Stored stored = Store(older, "PlayerSettings");
        PlayerSettings* settings = Make();
        CheckedReadInto(*settings, stored);
        EXPECT_EQ(c.loaded, settings->GetSplashScreenSettings().m_SplashScreenBackgroundColor) << c.version;
    }
}

// Runs the same object through a remapper that only looks and then through one that writes. The
// looking pass must come first, because the writing pass leaves the IDs shifted by 1000.
TEST_F(PlayerSettingsSerializeTests, RemapVisitsTheReferencesInOrderAndWritesBackOnlyWhenAsked)
{
    PlayerSettings* settings = Make();
    FillEveryField(*settings);
    // Mirrors the numbering in FillEveryField: cursor 20, logos 22 and 24, the splash backgrounds
    // 26 and 28, the VR splash 30, the tracking-loss screen 32, preloaded assets 34 and 36.
    const std::vector<int32_t> order = { 20, 22, 24, 26, 28, 30, 32, 34, 36 };

    RecordingFunctor lookOnly;
    PPtrRemapper reader(0, false);
    // The remapper is given a pointer to a local functor, which is declared before it and so
    // outlives it.
    reader.SetGenerateIDFunctor(&lookOnly);
    settings->TransferRemap(reader);
    EXPECT_EQ(order, lookOnly.visited);
    EXPECT_EQ(20, settings->defaultCursor.GetInstanceID());

    RecordingFunctor remap;
    PPtrRemapper writer(0, true);
    writer.SetGenerateIDFunctor(&remap);
    settings->TransferRemap(writer);
    // The functor notes each ID before shifting it. Seeing the original numbers again also shows
    // that the first pass changed none of the references.
    EXPECT_EQ(order, remap.visited);
    EXPECT_EQ(1020, settings->defaultCursor.GetInstanceID());
    // Samples one reference of each placement: a direct member, one inside a logo record in a
    // list, an element of a plain list, and a member stored after the splash fields.
    EXPECT_EQ(1024, settings->GetSplashScreenSettings().m_SplashScreenLogos[1].logo.GetInstanceID());
    EXPECT_EQ(1036, settings->preloadedAssets[1].GetInstanceID());
    EXPECT_EQ(1032, settings->m_HolographicTrackingLossScreen.GetInstanceID());
}
