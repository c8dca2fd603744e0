// Shared light data: the defaults, the consistency rules, the derived values and the
// copy-on-write that lets a job keep a frame's values while the light changes.
#include "Runtime/Rendering/Lights/SharedLightData.h"

#include "Runtime/Rendering/Lights/TrelmInputLightFalloffTable.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Culling/CameraCullingTestTypes.h"
#include "Runtime/Rendering/Cameras/CameraTestFixture.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
    // A GI runtime manager of one default table.
    class TestRuntimeManager final : public RealtimeGIFalloffSource
    {
    public:
        // The table starts with the manager's own reference, so the counts the tests expect are
        // one higher than the number of records that hold it.
        TestRuntimeManager() : table(TrelmInputLightFalloffTable::Create()) {}
        // Gives back the manager's reference alone; a record that still held the table would keep
        // it alive.
        ~TestRuntimeManager() { table->Release(); }
        TrelmInputLightFalloffTable* GetDefaultFalloffTable() override { return table; }
        TrelmInputLightFalloffTable* table;
    };

    // Remembers its textures by instance id, not by pointer, so the teardown can look each one up
    // and pass over those already destroyed.
    class SharedLightDataTests : public CameraTestFixture
    {
    protected:
        ~SharedLightDataTests() override
        {
            for (int id : m_Textures)
                if (Object* object = Object::IDToPointer(id))
                    Object::DestroyObject(object);
            // A test may have installed a manager that lives on its own stack; clearing the source
            // keeps that pointer from reaching the next test.
            SetRealtimeGIFalloffSource(nullptr);
        }
        // In the cookie cases a dimension of 2 is a 2-D texture and 4 a cube. The fixture destroys
        // the texture, so a test needs no cleanup of its own.
        LightTestTexture& MakeTexture(int width, int height, int dimension)
        {
            LightTestTexture& texture = *CreateObjectFromCode<LightTestTexture>();
            texture.width = width;
            texture.height = height;
            texture.dimension = dimension;
            m_Textures.push_back(texture.GetInstanceID());
            return texture;
        }
        std::vector<int> m_Textures;
    };
}

TEST_F(SharedLightDataTests, ARecordStartsWithOneReferenceAndTheDefaults)
{
    SharedLightData* data = SharedLightData::Create(kMemDefault);
    EXPECT_EQ(1, data->GetRefCount());
    EXPECT_EQ(kLightPoint, data->m_Type);
    EXPECT_NEAR(21.802f, data->m_InnerSpotAngle, 1e-3f);
    // Worked for 30 degrees: tan 15 is 0.26795, times 0.71875 gives 0.19259, whose arc tangent is
    // 10.901 degrees; doubled, that is the stored 21.802.
    EXPECT_NEAR(21.802f, DefaultInnerSpotAngle(30.0f), 1e-3f);
    EXPECT_EQ(-1, data->m_BakingOutput.probeOcclusionLightIndex);
    EXPECT_EQ(4, data->m_BakingOutput.lightmapBakeType);
    EXPECT_EQ(2, data->m_BakingOutput.mixedLightingMode);
    EXPECT_EQ(0.05f, data->m_Shadows.m_Bias);
    EXPECT_EQ(0.2f, data->m_Shadows.m_NearPlane);
    EXPECT_EQ(kLightEventCount, data->m_CommandBuffers.GetEventCount());
    EXPECT_EQ(nullptr, data->GetLayerShadowCullDistances());
    EXPECT_EQ(0, data->m_RenderMode);
    EXPECT_FALSE(data->m_HasCookie);
    EXPECT_EQ(1.0352762f, data->m_SpotInverseCosine);
    // No falloff source is set in this test, so the record has no table to take a reference on.
    EXPECT_EQ(nullptr, data->m_RealtimeGILight.GetFalloffTable());
    for (uint32_t word : data->m_RealtimeGILight.m_Values)
        EXPECT_EQ(0u, word);
    // The stored defaults of the spot values are those Precalc derives from 30 degrees.
    const float cotangent = data->m_SpotCotangent, inverseCosine = data->m_SpotInverseCosine;
    // The stored values were read out first because this call overwrites them: cot 15 degrees is
    // 3.73205 and 1 / cos 15 degrees is 1.03528.
    data->Precalc(false);
    EXPECT_NEAR(cotangent, data->m_SpotCotangent, 1e-6f);
    EXPECT_NEAR(inverseCosine, data->m_SpotInverseCosine, 1e-6f);
    data->Release();
}

TEST_F(SharedLightDataTests, ConsistencyClampsEveryValueToItsRange)
{
    // One row is the input of a record and what must be left after CheckConsistency; the text
    // names the row when an expectation fails.
    struct Case
    {
        const char* what;
        int type;
        float spot, inner, nearPlane, range;
        int lightmapping;
        float expectedSpot, expectedInner, expectedNear;
        int expectedLightmapping;
    };
    // The limits show in the rows: the spot angle stays within 1..179 and the inner angle never
    // passes the spot angle already clamped, so a NaN spot becomes 1 and pulls an inner angle of
    // 20 down to 1. The lowest near plane depends on the range, 0.1 at range 50 but 0.05 at range
    // 5. Lightmapping 3 becomes 4, and a disc ends at 2 whether it came with 4 or 1, while a
    // rectangle keeps 4.
    const Case cases[] = {
        { "spot 200", 0, 200, 10, 0.2f, 10, 4, 179, 10, 0.2f, 4 },
        { "spot 0.5", 0, 0.5f, 0, 0.2f, 10, 4, 1, 0, 0.2f, 4 },
        { "inner past spot", 0, 40, 50, 0.2f, 10, 4, 40, 40, 0.2f, 4 },
        { "near at range 50", 2, 30, 20, 0.001f, 50, 4, 30, 20, 0.1f, 4 },
        { "near at range 5", 2, 30, 20, 0.001f, 5, 4, 30, 20, 0.05f, 4 },
        { "lightmapping 3", 2, 30, 20, 0.2f, 10, 3, 30, 20, 0.2f, 4 },
        { "disc", 4, 30, 20, 0.2f, 10, 4, 30, 20, 0.2f, 2 },
        { "rectangle", 3, 30, 20, 0.2f, 10, 4, 30, 20, 0.2f, 4 },
        { "type 9 clamps to disc", 9, 30, 20, 0.2f, 10, 1, 30, 20, 0.2f, 2 },
        { "NaN spot", 0, std::nanf(""), 20, 0.2f, 10, 1, 1, 1, 0.2f, 1 },
    };
    for (const Case& c : cases)
    {
        SharedLightData* data = SharedLightData::Create(kMemDefault);
        data->m_Type = c.type;
        data->m_SpotAngle = c.spot;
        data->m_InnerSpotAngle = c.inner;
        data->m_Shadows.m_NearPlane = c.nearPlane;
        data->m_Range = c.range;
        data->m_Lightmapping = c.lightmapping;
        // Every row gets the same bad intensity and strength, because their clamps (to 0 and to 1)
        // must not depend on the light type.
        data->m_Intensity = -2.0f;
        data->m_Shadows.m_Strength = 3.0f;
        data->CheckConsistency();
        EXPECT_EQ(c.expectedSpot, data->m_SpotAngle) << c.what;
        EXPECT_EQ(c.expectedInner, data->m_InnerSpotAngle) << c.what;
        EXPECT_FLOAT_EQ(c.expectedNear, data->m_Shadows.m_NearPlane) << c.what;
        EXPECT_EQ(c.expectedLightmapping, data->m_Lightmapping) << c.what;
        EXPECT_EQ(0.0f, data->m_Intensity) << c.what;
        EXPECT_EQ(1.0f, data->m_Shadows.m_Strength) << c.what;
        data->Release();
    }
}

// A NaN colour channel blacked that channel of every lit pixel, an infinite intensity the whole
// frame: each becomes finite, the final colour and shader constants with it.
TEST_F(SharedLightDataTests, ConsistencyMakesEveryLightValueFiniteAndNamesIt)
{
    const float nan = std::nanf(""), inf = INFINITY;
    // Here a row also holds the text CheckConsistency must return, so a field made finite without
    // being named fails as well.
    struct Case
    {
        const char* what;
        ColorRGBAf color;
        float intensity, bounce, range;
        ColorRGBAf expectedColor;
        float expectedIntensity, expectedBounce, expectedRange;
        const char* named;
    };
    // The finite step comes before the range clamps: an intensity of minus infinity ends at 0
    // because intensity may not be negative, while a blue of minus infinity stays at -65504, as
    // colour has no such floor. Two bad fields are named in a fixed order, blue before alpha and
    // bounce intensity before range.
    const Case cases[] = {
        { "finite", { 0.5f, 0.25f, 1, 1 }, 2, 1, 10, { 0.5f, 0.25f, 1, 1 }, 2, 1, 10, "" },
        { "NaN red", { nan, 0.25f, 1, 1 }, 2, 1, 10, { 0, 0.25f, 1, 1 }, 2, 1, 10, "colour.r" },
        { "inf intensity", { 1, 1, 1, 1 }, inf, 1, 10, { 1, 1, 1, 1 }, kMaxFiniteLightValue, 1, 10, "intensity" },
        { "-inf intensity", { 1, 1, 1, 1 }, -inf, 1, 10, { 1, 1, 1, 1 }, 0, 1, 10, "intensity" },
        { "NaN intensity", { 1, 1, 1, 1 }, nan, 1, 10, { 1, 1, 1, 1 }, 0, 1, 10, "intensity" },
        { "-inf blue, inf alpha", { 1, 1, -inf, inf }, 1, 1, 10, { 1, 1, -kMaxFiniteLightValue, kMaxFiniteLightValue }, 1, 1, 10, "colour.b, colour.a" },
        { "bounce and range", { 1, 1, 1, 1 }, 1, nan, inf, { 1, 1, 1, 1 }, 1, 0, kMaxFiniteLightValue, "bounce intensity, range" },
    };
    for (const Case& c : cases)
    {
        SharedLightData* data = SharedLightData::Create(kMemDefault);
        data->m_Color = c.color;
        data->m_Intensity = c.intensity;
        data->m_BounceIntensity = c.bounce;
        data->m_Range = c.range;
        const core::string named = data->CheckConsistency();
        EXPECT_STREQ(c.named, named.c_str()) << c.what;
        // A NaN compares unequal to everything, itself included, so these plain comparisons also
        // fail if one is left in a field.
        EXPECT_EQ(c.expectedColor.r, data->m_Color.r) << c.what;
        EXPECT_EQ(c.expectedColor.g, data->m_Color.g) << c.what;
        EXPECT_EQ(c.expectedColor.b, data->m_Color.b) << c.what;
        EXPECT_EQ(c.expectedColor.a, data->m_Color.a) << c.what;
        EXPECT_EQ(c.expectedIntensity, data->m_Intensity) << c.what;
        EXPECT_EQ(c.expectedBounce, data->m_BounceIntensity) << c.what;
        EXPECT_EQ(c.expectedRange, data->m_Range) << c.what;
        // Both colour paths are tried because they grow differently. Without linear intensity the
        // product is converted from gamma afterwards, so 65504 becomes roughly 3.9e10, which a
        // float still holds.
        for (bool linear : { false, true })
        {
            data->Precalc(linear);
            const LightShaderConstants& constants = data->m_ShaderConstants;
            const float derived[] = { constants.color.x, constants.color.y, constants.color.z, constants.color.w, constants.range, constants.quadraticAttenuation };
            for (float value : derived)
                EXPECT_TRUE(std::isfinite(value)) << c.what;
            EXPECT_TRUE(std::isfinite(data->m_FinalColor.r) && std::isfinite(data->m_FinalColor.g) && std::isfinite(data->m_FinalColor.b)) << c.what;
        }
        data->Release();
    }
}

TEST_F(SharedLightDataTests, ACookieOfTheWrongKindOrShapeIsRemoved)
{
    // Kept and error are separate expectations, since a cookie can be removed without a message.
    struct Case
    {
        const char* what;
        int type, width, height, dimension;
        bool kept, error;
    };
    // Shape matters to the spot light alone: 256 x 128 is refused there but kept on a directional
    // light. Kind is checked per type, a cube for point lights and a 2-D texture for spot lights,
    // and a wrong kind goes silently; just the non-square spot cookie is reported.
    const Case cases[] = {
        { "non-square spot cookie", kLightSpot, 256, 128, 2, false, true },
        { "non-square directional cookie", kLightDirectional, 256, 128, 2, true, false },
        { "square spot cookie", kLightSpot, 128, 128, 2, true, false },
        { "cube on a point light", kLightPoint, 64, 64, 4, true, false },
        { "2-D on a point light", kLightPoint, 64, 64, 2, false, false },
        { "cube on a spot light", kLightSpot, 64, 64, 4, false, false },
    };
    for (const Case& c : cases)
    {
        SharedLightData* data = SharedLightData::Create(kMemDefault);
        // A recognisable owner id, so the test can tell that the message is tied to the light that
        // owns the record.
        data->m_OwnerInstanceID = 4242;
        data->m_Type = c.type;
        data->m_Cookie = &MakeTexture(c.width, c.height, c.dimension);
        // Capturing starts after the texture is made, so messages from its creation do not count.
        TestLogCapture log;
        data->CheckConsistency();
        EXPECT_EQ(c.kept, !data->m_Cookie.IsNull()) << c.what;
        // An ASSERT, because the checks below index the first message and need it to exist.
        ASSERT_EQ(c.error ? 1u : 0u, log.Count()) << c.what;
        if (c.error)
        {
            EXPECT_EQ("Spotlight cookies must be square (width and height must be equal)", log.Messages()[0]);
            EXPECT_EQ(4242, log.InstanceIDs()[0]);
        }
        // The description is taken from whatever cookie is left, so a removed one must give zeros
        // and not the old texture's size.
        data->UpdateCookieDescription();
        EXPECT_EQ(c.kept ? c.width : 0, data->m_CookieDescription.width) << c.what;
        EXPECT_EQ(c.kept ? c.dimension : 0, data->m_CookieDescription.dimension) << c.what;
        data->Release();
    }
}

TEST_F(SharedLightDataTests, PrecalcDerivesTheFinalColourSpotValuesAndRange)
{
    SharedLightData* data = SharedLightData::Create(kMemDefault);
    data->m_Color = ColorRGBAf(0.5f, 0.25f, 1.0f, 0.5f);
    data->m_Intensity = 2.0f;
    // Without linear intensity the colour is multiplied first and converted afterwards: (0.5,
    // 0.25, 1) times 2 is (1, 0.5, 2), and then each channel goes from gamma to linear. Blue is
    // above 1 and follows the plain power 2.2. Alpha is multiplied but not converted, 0.5 * 2 = 1.
    data->Precalc(false);
    EXPECT_FLOAT_EQ(GammaToLinearSpace(1.0f), data->m_FinalColor.r);
    EXPECT_FLOAT_EQ(GammaToLinearSpace(0.5f), data->m_FinalColor.g);
    EXPECT_FLOAT_EQ(std::pow(2.0f, 2.2f), data->m_FinalColor.b);
    EXPECT_FLOAT_EQ(1.0f, data->m_FinalColor.a);

    // With linear intensity the order turns round: the channel is converted first and then
    // multiplied, so blue is exactly 2 and not 2 to the power 2.2.
    data->Precalc(true);
    EXPECT_FLOAT_EQ(GammaToLinearSpace(0.5f) * 2.0f, data->m_FinalColor.r);
    EXPECT_FLOAT_EQ(2.0f, data->m_FinalColor.b);
    data->m_UseColorTemperature = true;
    data->m_ColorTemperature = 2000.0f;
    // The temperature's tint is a further factor on the linear result, applied when the record's
    // flag is on.
    data->Precalc(true);
    const ColorRGBAf tint = CorrelatedColorTemperatureToRGB(2000.0f);
    EXPECT_FLOAT_EQ(GammaToLinearSpace(0.5f) * 2.0f * tint.r, data->m_FinalColor.r);
    EXPECT_FLOAT_EQ(2.0f * tint.b, data->m_FinalColor.b);
    EXPECT_LT(tint.b, tint.r); // a warm light

    data->m_SpotAngle = 90.0f;
    data->m_Range = 4.0f;
    data->m_AreaSize = Vector2f(3.0f, 4.0f);
    struct Case { int type; float range; };
    // The area types add half their extent to the range of 4: the disc half its width of 3, giving
    // 5.5, and the rectangle half the diagonal of 3 x 4, which is 2.5, giving 6.5. A point light
    // keeps 4.
    for (const Case& c : { Case { kLightDisc, 5.5f }, Case { kLightRectangle, 6.5f }, Case { kLightPoint, 4.0f } })
    {
        data->m_Type = c.type;
        data->Precalc(true);
        EXPECT_FLOAT_EQ(c.range, data->m_EffectiveRange) << c.type;
    }
    // Half of 90 degrees is 45, whose cotangent is 1 and inverse cosine the root of 2. None of the
    // types tried since the angle changed is a spot light, so the spot values are derived for
    // other types too.
    EXPECT_NEAR(1.0f, data->m_SpotCotangent, 1e-6f);
    EXPECT_NEAR(std::sqrt(2.0f), data->m_SpotInverseCosine, 1e-6f);
    data->Release();
}

TEST_F(SharedLightDataTests, ACopyOwnsItsCullDistancesAndSharesTheFalloffTable)
{
    SharedLightData* original = SharedLightData::Create(kMemDefault);
    // Made before the GI runtime manager: no table until the next reset.
    EXPECT_EQ(nullptr, original->m_RealtimeGILight.GetFalloffTable());
    TestRuntimeManager manager;
    SetRealtimeGIFalloffSource(&manager);
    // Reset takes the table of the source that is installed now, which is how a record made
    // earlier comes by one.
    original->Reset();
    EXPECT_EQ(manager.table, original->m_RealtimeGILight.GetFalloffTable());
    // One reference is the manager's and one the record's.
    EXPECT_EQ(2, manager.table->GetRefCount());
    // Pointing at the table it holds leaves one reference of its own.
    original->m_RealtimeGILight.UpdateFalloffTable();
    EXPECT_EQ(2, manager.table->GetRefCount());
    // Written through the manager and read through the record: the record points at the table and
    // holds no copy of its values.
    manager.table->GetValues()[15] = 0.25f;
    EXPECT_EQ(0.25f, original->m_RealtimeGILight.GetFalloffTableValues()[15]);

    float distances[32] = {};
    distances[31] = 40.0f;
    original->SetLayerShadowCullDistances(distances);
    // The caller's array changes after the call, and the record must still answer 40, so the
    // distances were copied.
    distances[31] = 7.0f;
    EXPECT_EQ(40.0f, original->GetLayerShadowCullDistances()[31]);
    original->SetLayerShadowCullDistances(distances);
    original->m_RealtimeGILight.m_Values[12] = 99u;
    original->m_Range = 33.0f;
    original->m_RenderMode = 2;
    // Stands for a job's reference. With a count of 2, UnshareLightData has to copy.
    original->AddRef();

    // The caller's reference moves from the original to the copy, so the original falls from 2 to
    // 1 and the copy starts at 1.
    SharedLightData* copy = UnshareLightData(original);
    ASSERT_NE(original, copy);
    EXPECT_EQ(1, copy->GetRefCount());
    EXPECT_EQ(1, original->GetRefCount());
    // Manager, original and copy hold one reference each.
    EXPECT_EQ(3, manager.table->GetRefCount());
    EXPECT_EQ(manager.table, copy->m_RealtimeGILight.GetFalloffTable());
    EXPECT_EQ(99u, copy->m_RealtimeGILight.m_Values[12]);
    ASSERT_NE(nullptr, copy->GetLayerShadowCullDistances());
    // The distances are the opposite of the table: each record must own its block, or freeing one
    // would take the other's away.
    EXPECT_NE(original->GetLayerShadowCullDistances(), copy->GetLayerShadowCullDistances());
    EXPECT_EQ(7.0f, copy->GetLayerShadowCullDistances()[31]);
    EXPECT_EQ(33.0f, copy->m_Range);
    EXPECT_EQ(2, copy->m_RenderMode);
    // Not shared any more: the record itself.
    EXPECT_EQ(copy, UnshareLightData(copy));

    // Null frees the copy's block; the original's is a different one and stays.
    copy->SetLayerShadowCullDistances(nullptr);
    EXPECT_EQ(nullptr, copy->GetLayerShadowCullDistances());
    copy->Reset();
    EXPECT_EQ(0, copy->m_RenderMode);
    // A reset that finds the same table again must leave the count as it was, neither leaking a
    // reference nor losing one.
    EXPECT_EQ(3, manager.table->GetRefCount());
    // From here each release of a record gives back one table reference, 3 to 2 to 1, until the
    // manager's own is left.
    copy->Release();
    EXPECT_EQ(2, manager.table->GetRefCount());
    original->Release();
    EXPECT_EQ(1, manager.table->GetRefCount());
}

TEST_F(SharedLightDataTests, AJobKeepsTheOldValuesWhileTheOwnerCopiesAndEdits)
{
    SharedLightData* owned = SharedLightData::Create(kMemDefault);
    owned->m_Range = 5.0f;
    // A job holds the frame's record; eight workers take and drop references on it meanwhile.
    SharedLightData* job = owned;
    // Raises the count to 2 before a worker starts, so the owner's later call finds the record
    // shared whatever the workers are doing.
    job->AddRef();
    // Holds the workers back until all eight exist, so their references overlap with the owner's
    // copy.
    std::atomic<bool> start { false };
    std::atomic<int> wrongValues { 0 };
    std::vector<std::thread> workers;
    for (int t = 0; t < 8; ++t)
        workers.emplace_back([&] {
            while (!start.load())
                std::this_thread::yield();
            for (int i = 0; i < 2000; ++i)
            {
                // The job's reference is held throughout, so these pairs can never bring the count
                // to zero and destroy the record under another worker.
                job->AddRef();
                // A plain read without a lock is allowed here because nobody writes to a shared
                // record; the owner's edit goes to its copy.
                if (job->m_Range != 5.0f)
                    wrongValues.fetch_add(1);
                job->Release();
            }
        });
    start.store(true);
    // Copies while the workers read the original, then drops the owner's reference to it.
    owned = UnshareLightData(owned);
    owned->m_Range = 50.0f;
    for (std::thread& worker : workers)
        worker.join();
    // Checked after the joins, when the counts have settled: the workers' references cancel out,
    // which leaves the job's on the old record and the owner's on the new one.
    EXPECT_EQ(0, wrongValues.load());
    EXPECT_NE(job, owned);
    EXPECT_EQ(5.0f, job->m_Range);
    EXPECT_EQ(1, job->GetRefCount());
    EXPECT_EQ(1, owned->GetRefCount());
    job->Release();
    owned->Release();
}
