// The player settings as a manager: registration, defaults, the consistency rules, the queries
// and what awaking them hands to the stack-trace settings and the cursor.
#include "Runtime/Misc/PlayerSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Logging/StackTraceSettings.h"
#include "Runtime/Misc/Cursor.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

namespace
{
    // A loading layer whose every load destroys the given object and finds nothing.
    class DestroyingPersistentManager : public PersistentManager
    {
    public:
        // The constructor installs the object as the loading layer and the destructor takes it out
        // again, so it acts only within the scope that holds it. The victim comes by reference,
        // which lets the test see its own pointer turn null.
        explicit DestroyingPersistentManager(Object*& victim) : m_Victim(victim) { SetPersistentManager(this); }
        ~DestroyingPersistentManager() override { SetPersistentManager(nullptr); }

        // Only the first load destroys anything: it nulls the pointer, so a second load would just
        // count. The null answer makes the reference look unresolved to the caller.
        Object* LoadObject(int32_t) override
        {
            ++loads;
            if (m_Victim != nullptr)
                Object::DestroyObject(m_Victim);
            m_Victim = nullptr;
            return nullptr;
        }
        // Passes through LoadObject, so the count and the destruction are the same whichever of
        // the two entries a caller takes.
        Object* ReadObject(int32_t instanceID, int) override { return LoadObject(instanceID); }
        Object* FindPendingObject(int32_t) override { return nullptr; }
        LocalSerializedObjectIdentifier InstanceIDToFileAndLocalID(int32_t) override { return {}; }
        int32_t FileAndPathIDToInstanceID(const LocalSerializedObjectIdentifier&) override { return 0; }
        int32_t GetInstanceIDFromPathAndLocalID(const char*, int64_t) override { return 0; }
        bool IsObjectAvailable(int32_t) override { return true; }
        void MakeObjectUnpersistent(int32_t, int) override {}
        void LoadObjects(const int32_t*, size_t) override {}
        int LoadFileCompletely(const char*) override { return 1; }

        int loads = 0;

    private:
        Object*& m_Victim;
    };

    class PlayerSettingsTests : public ::testing::Test
    {
    protected:
        // The slot and the device are cleared before the settings go. A test's RecordingGfxDevice
        // lives on that test's stack and is already gone when this runs, so its pointer must not
        // stay behind for the next test. Tests that destroy the settings themselves leave
        // m_Settings null for the last call.
        ~PlayerSettingsTests() override
        {
            SetManagerBySlot(ManagerContext::kPlayerSettings, nullptr);
            SetGfxDevice(nullptr);
            ResetStackTraceLogTypes();
            Object::DestroyObject(m_Settings);
        }

        // Clears and refills the same list instead of assigning a new one, so a shorter list can
        // sit in storage that still holds older numbers. The awake test with four entries depends
        // on this.
        void SetStackTraceTypes(std::initializer_list<int32_t> values)
        {
            m_Settings->m_StackTraceTypes.clear();
            for (int32_t value : values)
                m_Settings->m_StackTraceTypes.push_back(value);
        }

        // Made anew for each test, as gtest builds one fixture per test. It is not in the manager
        // slot; a test that needs it there calls SetManagerBySlot.
        PlayerSettings* m_Settings = CreateObjectFromCode<PlayerSettings>();
    };
}

TEST_F(PlayerSettingsTests, RegisteredAsClass129OfTheCoreModuleInSlot0)
{
    const TypeRecord* type = PlayerSettings::GetTypeStatic();
    EXPECT_EQ(type, GetTypeManager().FindTypeByClassID(129));
    EXPECT_STREQ("PlayerSettings", type->className);
    EXPECT_STREQ("", type->classNamespace);
    EXPECT_STREQ("Core", type->module);
    EXPECT_EQ(GlobalGameManager::GetTypeStatic(), type->base);
    EXPECT_EQ(type, GetManagerSlotTable().m_ManagerTypes[ManagerContext::kPlayerSettings]);
    EXPECT_STREQ("PlayerSettings", m_Settings->GetName());

    // Creating the settings does not register them: the slot stays empty until SetManagerBySlot
    // fills it.
    EXPECT_EQ(nullptr, GetPlayerSettingsPtr());
    SetManagerBySlot(ManagerContext::kPlayerSettings, m_Settings);
    EXPECT_EQ(m_Settings, GetPlayerSettingsPtr());
    EXPECT_EQ(m_Settings, &GetPlayerSettings());
    // Nothing here clears the slot by hand, so the null answer below shows that destroying the
    // registered object empties it.
    Object::DestroyObject(m_Settings);
    // Keeps the fixture's destructor from destroying the same object a second time.
    m_Settings = nullptr;
    EXPECT_EQ(nullptr, GetPlayerSettingsPtr());
}

TEST_F(PlayerSettingsTests, ResetStoresTheDefaultsAndKeepsTheIdentityStrings)
{
    // These fields are moved off their defaults first, so what is read after Reset shows whether
    // it wrote them. The company and product names survive; the bundle version and the store
    // category do not.
    m_Settings->companyName = "Trelm Games";
    m_Settings->productName = "Capsules";
    m_Settings->bundleVersion = "2.5";
    m_Settings->macAppStoreCategory = "public.app-category.puzzle-games";
    // Three entries, so that the result has both kept and added ones: { 2, 0, 2 } grows to { 2, 0,
    // 2, 1, 1, 1 }.
    SetStackTraceTypes({ 2, 0, 2 });
    m_Settings->m_ColorGamuts.push_back(3);
    m_Settings->preloadedAssets.push_back(PPtr<Object>(42));
    m_Settings->m_SplashScreenSettings.m_SplashScreenLogos.push_back(SplashScreenLogo { PPtr<Sprite>(7), 2.0f });
    m_Settings->m_SplashScreenSettings.m_SplashScreenBackgroundColor = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    m_Settings->targetPixelDensity = 300;
    m_Settings->vrSettings.lumin.frameTiming = 9;
    m_Settings->m_SupportedAspectRatios.aspect16by10 = false;

    m_Settings->Reset();

    EXPECT_STREQ("Trelm Games", m_Settings->companyName.c_str());
    EXPECT_STREQ("Capsules", m_Settings->productName.c_str());
    EXPECT_STREQ("1.0", m_Settings->bundleVersion.c_str());
    EXPECT_STREQ("public.app-category.games", m_Settings->macAppStoreCategory.c_str());
    // Existing entries stay, new ones get 1.
    ASSERT_EQ(6u, m_Settings->m_StackTraceTypes.size());
    const int32_t traces[] = { 2, 0, 2, 1, 1, 1 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(traces[i], m_Settings->m_StackTraceTypes[i]) << i;
    // The gamut list is replaced, not extended: the 3 pushed above is gone and a single 0 stands
    // in its place.
    ASSERT_EQ(1u, m_Settings->m_ColorGamuts.size());
    EXPECT_EQ(0, m_Settings->m_ColorGamuts[0]);
    EXPECT_TRUE(m_Settings->preloadedAssets.empty());
    const SplashScreenSettings& splash = m_Settings->GetSplashScreenSettings();
    EXPECT_TRUE(splash.m_SplashScreenLogos.empty());
    EXPECT_EQ(ColorRGBAf(35.0f / 255.0f, 31.0f / 255.0f, 32.0f / 255.0f, 1.0f), splash.m_SplashScreenBackgroundColor);
    EXPECT_TRUE(splash.IsEnabled());
    EXPECT_EQ(1, splash.m_SplashScreenAnimation);
    EXPECT_EQ(1.0f, splash.GetBackgroundLandscapeUvs().width);
    // Reset renews the splash values but must leave their link to the owning settings intact.
    EXPECT_EQ(m_Settings, &splash.GetOwner());
    EXPECT_EQ(0, m_Settings->targetPixelDensity);
    EXPECT_EQ(4, m_Settings->defaultScreenOrientation);
    // The f suffix matters: a double 2.1 differs from the nearest float and would never compare
    // equal.
    EXPECT_EQ(2.1f, m_Settings->androidMaxAspectRatio);
    EXPECT_EQ(16777216, m_Settings->switchNVNOtherPoolsGranularity);
    EXPECT_EQ(2, m_Settings->vrSettings.lumin.frameTiming);
    EXPECT_EQ(1, m_Settings->vrSettings.daydream.maximumSupportedHeadTracking);
    EXPECT_TRUE(m_Settings->m_SupportedAspectRatios.aspect16by10);
    EXPECT_TRUE(m_Settings->m_SupportedAspectRatios.others);
}

// The rows pin three separate rules: the colour space is held to 0..1, the pixel density to
// 30..1000 and the present threshold to at most 100. In the first row 7 becomes 1, 0 becomes 30
// and 250 becomes 100.
TEST_F(PlayerSettingsTests, CheckConsistencyCorrectsOutOfRangeValues)
{
    const struct
    {
        int32_t colorSpace, expectedColorSpace;
        int32_t density, expectedDensity;
        // The threshold has no sign, so the bits of -1 read as 4294967295 and end at 100 like any
        // other number that is too large.
        uint32_t threshold, expectedThreshold;
    } cases[] = {
        { 7, 1, 0, 30, 250, 100 },
        { -3, 0, 5000, 1000, 100, 100 },
        { 1, 1, 30, 30, 0xFFFFFFFFu, 100 },  // compared unsigned
        { 0, 0, 1000, 1000, 7, 7 },
        { 2, 1, -40, 30, 101, 100 },
    };
    for (const auto& c : cases)
    {
        // One settings object serves all rows, so each row writes all three fields and inherits
        // nothing from the row before.
        m_Settings->m_ActiveColorSpace = c.colorSpace;
        m_Settings->targetPixelDensity = c.density;
        m_Settings->xboxOnePresentImmediateThreshold = c.threshold;
        m_Settings->CheckConsistency();
        EXPECT_EQ(c.expectedColorSpace, m_Settings->m_ActiveColorSpace) << c.colorSpace;
        // The query must agree with the stored number, which ties the enum's values to the
        // serialized 0 and 1.
        EXPECT_EQ(c.expectedColorSpace, static_cast<int>(m_Settings->GetColorSpace())) << c.colorSpace;
        EXPECT_EQ(c.expectedDensity, m_Settings->targetPixelDensity) << c.density;
        EXPECT_EQ(c.expectedThreshold, m_Settings->xboxOnePresentImmediateThreshold) << c.threshold;
    }
}

// A short list is filled up with 1 and a long one loses its tail; the entries that remain keep
// their value and place.
TEST_F(PlayerSettingsTests, CheckConsistencyMakesSixStackTraceEntries)
{
    // No 1 appears in the input, so each 1 in the result must be an added entry.
    SetStackTraceTypes({ 0, 2, 0, 2 });
    m_Settings->CheckConsistency();
    const int32_t fromFour[] = { 0, 2, 0, 2, 1, 1 };
    ASSERT_EQ(6u, m_Settings->m_StackTraceTypes.size());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(fromFour[i], m_Settings->m_StackTraceTypes[i]) << i;

    // Eight entries: the first six stay as they are and the last two are dropped.
    SetStackTraceTypes({ 2, 2, 0, 0, 2, 0, 2, 2 });
    m_Settings->CheckConsistency();
    const int32_t fromEight[] = { 2, 2, 0, 0, 2, 0 };
    ASSERT_EQ(6u, m_Settings->m_StackTraceTypes.size());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(fromEight[i], m_Settings->m_StackTraceTypes[i]) << i;
}

// The index order is portrait, upside down, landscape right, landscape left. The flags alternate,
// so an answer taken from a neighbouring index would show.
TEST_F(PlayerSettingsTests, AutoRotationByOrientationIndex)
{
    m_Settings->allowedAutorotateToPortrait = true;
    m_Settings->allowedAutorotateToPortraitUpsideDown = false;
    m_Settings->allowedAutorotateToLandscapeRight = true;
    m_Settings->allowedAutorotateToLandscapeLeft = false;
    TestLogCapture log;
    EXPECT_TRUE(m_Settings->GetAutoRotationAllowed(0));
    EXPECT_FALSE(m_Settings->GetAutoRotationAllowed(1));
    EXPECT_TRUE(m_Settings->GetAutoRotationAllowed(2));
    EXPECT_FALSE(m_Settings->GetAutoRotationAllowed(3));
    EXPECT_EQ(0u, log.Count());

    // With landscape left now allowed, both ends of the range answer true. An index of 4 pulled
    // back to 3, or -1 pulled up to 0, would therefore answer true; the false below shows that an
    // index out of range is refused, with one error logged for each call.
    m_Settings->allowedAutorotateToLandscapeLeft = true;
    EXPECT_FALSE(m_Settings->GetAutoRotationAllowed(4));
    EXPECT_FALSE(m_Settings->GetAutoRotationAllowed(-1));
    ASSERT_EQ(2u, log.Count());
    EXPECT_EQ("orientation out of range", log.Messages()[0]);
    EXPECT_EQ("Runtime/Misc/PlayerSettings", log.Files()[0]);
    // The mode is a set of flags, so the error bit is masked out instead of comparing the whole
    // number.
    EXPECT_NE(0, log.Modes()[0] & LogMode::kError);
}

// The list is read before CheckConsistency made it six entries long: only what is there is read.
TEST_F(PlayerSettingsTests, AwakeFromLoadHandsEachLogTypeItsStackTraceMode)
{
    // The storage past the four entries still holds 2s: reading it would show.
    SetStackTraceTypes({ 2, 2, 2, 2, 2, 2 });
    SetStackTraceTypes({ 0, 2, 0, 2 });
    // The forced mode is set before the first awake and still holds at the second one, where the
    // stored list no longer asks for full traces.
    ForceStackTraceLogType(kLogTypeAssert, kStackTraceFull);
    m_Settings->AwakeFromLoad(kDidLoadFromDisk);
    // Stored 0, 1 and 2 mean none, script only and full. The four entries { 0, 2, 0, 2 } give the
    // first four modes, and the two log types without an entry get script only.
    const StackTraceLogType expected[] = {
        kStackTraceNone, kStackTraceFull, kStackTraceNone, kStackTraceFull, kStackTraceScriptOnly, kStackTraceScriptOnly
    };
    for (int type = 0; type < kLogTypeCount; ++type)
        EXPECT_EQ(expected[type], GetStackTraceLogType(static_cast<LogType>(type))) << type;

    // The start-up override of a type wins over the stored value.
    SetStackTraceTypes({ 1, 0, 1, 1, 1, 1 });
    m_Settings->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(kStackTraceFull, GetStackTraceLogType(kLogTypeAssert));
    EXPECT_EQ(kStackTraceScriptOnly, GetStackTraceLogType(kLogTypeLog));
}

// Damaged data may store any number: one that names no mode applies as the default mode.
TEST_F(PlayerSettingsTests, AStoredStackTraceNumberOfNoModeAppliesAsTheDefault)
{
    // The numbers lie just outside 0..2 on both sides, further out, and at both ends of int32. The
    // smallest is written as a subtraction because 2147483648 does not fit an int. The closing 0
    // is valid and must still apply after five bad entries.
    SetStackTraceTypes({ 7, -1, 3, -2147483647 - 1, 2147483647, 0 });
    m_Settings->AwakeFromLoad(kDidLoadFromDisk);
    for (int type = 0; type < 5; ++type)
        EXPECT_EQ(kStackTraceScriptOnly, GetStackTraceLogType(static_cast<LogType>(type))) << type;
    EXPECT_EQ(kStackTraceNone, GetStackTraceLogType(kLogTypeDebug));
}

TEST_F(PlayerSettingsTests, ActiveColorSpaceIsNoneWithoutSettings)
{
    // The settings object exists here but is not in the slot, and the query goes by the slot.
    EXPECT_EQ(ColorSpace::Uninitialized, GetActiveColorSpaceOrNone());
    m_Settings->m_ActiveColorSpace = 1;
    SetManagerBySlot(ManagerContext::kPlayerSettings, m_Settings);
    EXPECT_EQ(ColorSpace::Linear, GetActiveColorSpaceOrNone());
    EXPECT_EQ(ColorSpace::Linear, GetActiveColorSpace()); // what the texture formats see
    // Changed in place, with no awake or consistency check in between: both queries read the field
    // at each call and keep no copy.
    m_Settings->m_ActiveColorSpace = 0;
    EXPECT_EQ(ColorSpace::Gamma, GetActiveColorSpaceOrNone());
    EXPECT_EQ(ColorSpace::Gamma, GetActiveColorSpace());
}

TEST_F(PlayerSettingsTests, SplashScreenAccessors)
{
    SplashScreenSettings& splash = m_Settings->GetSplashScreenSettings();
    // A negative opacity counts as 0, so -0.5 gives 0, while 0.25 and 1 pass unchanged.
    const struct { float stored, effective; } opacities[] = { { -0.5f, 0.0f }, { 0.0f, 0.0f }, { 0.25f, 0.25f }, { 1.0f, 1.0f } };
    for (const auto& c : opacities)
    {
        splash.m_SplashScreenOverlayOpacity = c.stored;
        EXPECT_EQ(c.effective, splash.GetEffectiveOverlayOpacity()) << c.stored;
    }
    splash.m_ShowTrelmSplashScreen = false;
    splash.m_SplashScreenBackgroundLandscapeAspect = 1.5f;
    splash.m_SplashScreenBackgroundPortraitAspect = 0.75f;
    splash.m_SplashScreenBackgroundPortraitUvs = Rectf(0.25f, 0.0f, 0.5f, 1.0f);
    splash.m_SplashScreenBackgroundLandscape = PPtr<Texture2D>(12);
    splash.m_SplashScreenBackgroundPortrait = PPtr<Texture2D>(14);
    EXPECT_FALSE(splash.IsEnabled());
    EXPECT_EQ(1.5f, splash.GetBackgroundLandscapeAspect());
    EXPECT_EQ(0.75f, splash.GetBackgroundPortraitAspect());
    // Compares addresses: the accessor must hand out the stored rectangle itself, not a copy of
    // it.
    EXPECT_EQ(&splash.m_SplashScreenBackgroundPortraitUvs, &splash.GetBackgroundPortraitUvs());
    EXPECT_EQ(12, splash.GetBackgroundLandscape().GetInstanceID());
    EXPECT_EQ(14, splash.GetBackgroundPortrait().GetInstanceID());
}

// No texture class is registered yet, so a stored cursor reference resolves to nothing and the
// cursor record stays as it was, with or without a device.
TEST_F(PlayerSettingsTests, DefaultCursorWithoutATextureLeavesTheCursorAlone)
{
    Cursor::CursorState before = Cursor::GetCursorState();
    // The id is that of the settings: a live object, but no texture, so the reference must fail on
    // the type and not merely on a missing object.
    m_Settings->defaultCursor = PPtr<Texture2D>(m_Settings->GetInstanceID());
    m_Settings->cursorHotspot = Vector2f(3.0f, 4.0f);
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    for (int mode : { 1, 2, int(kDidLoadFromDisk) })
        m_Settings->AwakeFromLoad(mode);
    // Run once with the slot empty and once with it filled, since class set-up has to cope with
    // both.
    PlayerSettings::PostInitializeClass();
    SetManagerBySlot(ManagerContext::kPlayerSettings, m_Settings);
    PlayerSettings::PostInitializeClass();
    const Cursor::CursorState after = Cursor::GetCursorState();
    EXPECT_EQ(0, std::memcmp(&before, &after, sizeof(before)));
}

// Loading the cursor's texture may run code that destroys the settings being awoken.
TEST_F(PlayerSettingsTests, AwakeFromLoadStopsWhenTheCursorLoadDestroyedTheSettings)
{
    // No object has this id, so resolving the cursor has to go through the loading layer, where
    // the destruction happens.
    m_Settings->defaultCursor = PPtr<Texture2D>(4242);
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    ResetStackTraceLogTypes();
    // Three pointers with separate jobs: settings makes the call, victim is nulled by the loader,
    // and m_Settings is cleared so that the fixture does not destroy the object again. After the
    // call settings dangles and must not be used.
    PlayerSettings* settings = m_Settings;
    Object* victim = m_Settings;
    m_Settings = nullptr;
    {
        DestroyingPersistentManager loader(victim);
        settings->AwakeFromLoad(1);
        EXPECT_EQ(1, loader.loads);
    }
    EXPECT_EQ(nullptr, victim);
    // The cursor step comes before the stack-trace step. An awake that went on would have set
    // script only even from an empty list, so a mode still at none after the reset above shows
    // that it returned early.
    EXPECT_EQ(kStackTraceNone, GetStackTraceLogType(kLogTypeLog));
}
