/*
 * Run the lights module on a small particle buffer with a real template light and check selection,
 * records, culling and reference counts. The tests follow one order: set the light, call
 * UpdateTemplate, set the light bits, build, then ask for visible lights. The culling list holds
 * references to the records, so a test that fills it has to empty it through ReleaseEntries.
 * Reference counts read before and after show that nothing stays held.
 */
#include "Modules/ParticleSystem/Modules/LightsModule.h"

#include "Modules/ParticleSystem/Modules/ParticleModuleTestBench.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Lights/ActiveLight.h"
#include "Runtime/Rendering/Lights/Light.h"
#include "Runtime/Rendering/Culling/LightCulling.h"
#include "Runtime/Rendering/Lights/SharedLightData.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace LightsModuleTestsDetail
{
    // A template light of the type, destroyed with the fixture.
    struct TemplateLight
    {
        // Makes a game object with a Light and writes the light's record directly, with a colour
        // whose channels differ.
        explicit TemplateLight(int type, float range = 2.0f, float intensity = 3.0f)
        {
            GameObject& gameObject = GameObjectUtility::CreateGameObject("Template", true, "Transform", "Light", nullptr);
            id = gameObject.GetInstanceID();
            light = static_cast<Light*>(gameObject.FindComponentByExactType(Light::GetTypeStatic()));
            SharedLightData& data = light->GetWritableLightData();
            data.m_Type = type;
            data.m_Range = range;
            data.m_Intensity = intensity;
            data.m_Color = ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f);
            // Has to follow the direct writes, which do not bring the derived values up to date
            // themselves.
            light->Precompute();
        }
        ~TemplateLight()
        {
            // Looked up by ID and not through the pointer, so an object that is already gone is
            // passed over.
            if (Object* object = Object::IDToPointer(id))
                GameObjectUtility::DestroyObjectFully(object);
        }
        int32_t id;
        Light* light;
    };

    // n particles (seeds 1..n) in a buffer with light bits, and a module on.
    struct LightsBench : ParticleModuleTestBench
    {
        // Light bits must be switched on, since selection and building both return at once without
        // them.
        explicit LightsBench(size_t n) : ParticleModuleTestBench(n), modules(ParticleSystemModules::Create(kMemParticles))
        {
            buffer->EnableLightBits();
            Lights().enabled = true;
            // The count is rounded up to a multiple of 4, so ten particles fill twelve entries.
            // White with full alpha leaves colour and intensity unchanged unless a test sets
            // another value.
            for (size_t i = 0; i < (n + 3) / 4 * 4; ++i)
                buffer->color.data()[i] = 0xFFFFFFFFu;
        }
        // Destroying the modules also gives up the records and the template that the lights module
        // still holds.
        ~LightsBench() { ParticleSystemModules::Destroy(modules, kMemParticles); }
        LightsModule& Lights() { return modules->lights; }
        // Sets the bits directly, so the building tests do not depend on the selection.
        void LightAll()
        {
            for (size_t i = 0; i < Count(); ++i)
                buffer->lightBits.set(i, true);
        }
        // Covers the whole buffer. UpdateTemplate must have been called, or no record is made.
        void Build(bool volume = false) { Lights().UpdateLights(settings, state, *modules, *buffer, 0, Count(), volume); }
        std::vector<size_t> Lit() const
        {
            std::vector<size_t> lit;
            for (size_t i = 0; i < Count(); ++i)
                if (buffer->lightBits.test(i))
                    lit.push_back(i);
            return lit;
        }
        ParticleSystemModules* modules;
    };

    // A view that sees everything in front of and around the origin.
    struct OpenView
    {
        // With all mask bits set no layer is left out, and the full viewport avoids the
        // computation of screen rectangles.
        OpenView()
        {
            view.cullingMask = ~0u;
            camera.cullingMask = ~0u;
            camera.fullViewport = 1;
        }
        LightCullingView view;
        LightCullingCameraData camera;
    };

    // Stands in for a renderer that has finished with the lights. Clearing the list alone would
    // leave the references standing, and the records would not return to the pool.
    void ReleaseEntries(CustomActiveLights& list)
    {
        for (ActiveLight& entry : list.lights)
            entry.light->Release();
        list.lights.clear();
    }
}
using namespace LightsModuleTestsDetail;

// The stored data holds the values out of range, because a write limits them only afterwards. Each
// read must therefore apply the limits itself.
TEST(LightsModuleTests, DefaultsAndStoredLimits)
{
    LightsModule lights(kMemParticles);
    EXPECT_FALSE(lights.enabled);
    EXPECT_EQ(0.0f, lights.ratio);
    EXPECT_TRUE(lights.randomDistribution && lights.color && lights.range && lights.intensity);
    EXPECT_EQ(20, lights.maxLights);
    lights.ratio = 4.0f;
    lights.maxLights = -3;
    lights.rangeCurve.scalar = -1.0f;
    // The minimum is checked on one curve and the maximum on the other, so both constants are
    // covered.
    lights.intensityCurve.minScalar = -2.0f;
    // No light with this ID is needed, as only the ID is stored and compared.
    lights.light = PPtr<Light>(77);
    lights.color = false;
    Stored stored = Store(lights);
    for (int pass = 0; pass < 2; ++pass)
    {
        LightsModule read(kMemParticles);
        // The checked read comes first, then the stream read.
        pass == 0 ? CheckedReadValue(stored, read) : StreamReadValue(stored, read);
        EXPECT_EQ(1.0f, read.ratio);
        EXPECT_EQ(0, read.maxLights);
        EXPECT_EQ(0.0f, read.rangeCurve.scalar);
        EXPECT_EQ(0.0f, read.intensityCurve.minScalar);
        EXPECT_EQ(77, read.light.GetInstanceID());
        EXPECT_FALSE(read.color);
        EXPECT_TRUE(read.range);
    }
    // Fixes the names and order of the stored fields, which existing data depends on.
    const char* const kNames[] = {"enabled", "ratio", "light", "randomDistribution", "color", "range", "intensity", "rangeCurve", "intensityCurve", "maxLights"};
    TypeTreeIterator field = stored.tree.Root().Children();
    for (const char* name : kNames)
    {
        ASSERT_FALSE(field.IsNull()) << name;
        EXPECT_STREQ(name, field.Name());
        field = field.Next();
    }
}

TEST(LightsModuleTests, SelectionByRatio)
{
    // Ratio 1, random: every new particle; ratio 0: none in either mode.
    for (bool random : {true, false})
        for (float ratio : {0.0f, 1.0f})
        {
            LightsBench bench(12);
            bench.Lights().randomDistribution = random;
            bench.Lights().ratio = ratio;
            // Ratio 0 in random mode must light nothing even if a draw is exactly 0, and ratio 1
            // must accept the highest draw.
            bench.Lights().SelectParticles(*bench.buffer, 0, 12);
            EXPECT_EQ(ratio == 0.0f ? 0u : 12u, bench.Lit().size()) << random << " " << ratio;
        }

    // Even spread of 0.3 over ten single emissions: the 4th, 7th and 10th.
    LightsBench bench(10);
    bench.Lights().randomDistribution = false;
    bench.Lights().ratio = 0.3f;
    bench.Lights().SetSeed(5);
    // One call per particle shows that the carry survives between batches. The sums run 0.3, 0.6,
    // 0.9 and 1.2, which lights index 3 and leaves 0.2; 0.5, 0.8 and 1.1 light index 6, and 0.4,
    // 0.7 and 1.0 light index 9.
    for (size_t i = 0; i < 10; ++i)
        bench.Lights().SelectParticles(*bench.buffer, i, 1);
    EXPECT_EQ((std::vector<size_t>{3, 6, 9}), bench.Lit());
    // A batch clears the bits of the particles past its own.
    bench.LightAll();
    // The batch is index 8 alone, but the loop goes on to the end of the store and clears index 9.
    bench.Lights().SelectParticles(*bench.buffer, 8, 1);
    EXPECT_FALSE(bench.buffer->lightBits.test(9));
}

// Four lit particles differ in one point each: the first is at rest, the second is moved and has a
// velocity, the third is transparent and the fourth is plain.
TEST(LightsModuleTests, RecordsFollowTheirParticles)
{
    // A spot is used because a point light's record would not show the direction.
    TemplateLight spot(kLightSpot, 2.0f, 3.0f);
    LightsBench bench(4);
    bench.Lights().light = spot.light;
    bench.Lights().UpdateTemplate();
    bench.LightAll();
    bench.buffer->position.x[1] = 5.0f;
    bench.SetVelocity(1, Vector3f(0.0f, 0.0f, 2.0f));
    bench.buffer->color[2] = 0x00FFFFFFu; // alpha 0
    bench.Build();
    // The transparent particle gets a record as well; it is left out only when lights are handed
    // out.
    ASSERT_EQ(4u, bench.Lights().GetActiveCount());
    const SharedLightData& still = *bench.Lights().GetActive(0);
    // The z axis is the third column of the placement, the direction the light looks along.
    ExpectNearVector(Vector3f(1, 0, 0), still.m_LocalToWorld.GetAxisZ(), 1e-6f, "no velocity: along (1, 0, 0)");
    const SharedLightData& moving = *bench.Lights().GetActive(1);
    ExpectNearVector(Vector3f(0, 0, 1), moving.m_LocalToWorld.GetAxisZ(), 1e-6f, "along its velocity");
    ExpectNearVector(Vector3f(5, 0, 0), moving.m_LocalToWorld.GetPosition(), 1e-6f, "at the particle");
    // Template range 2 times curve 1, size 1 and emitter scale 1.
    EXPECT_FLOAT_EQ(2.0f, still.m_Range) << "size 1, scale 1";
    EXPECT_FLOAT_EQ(3.0f, still.m_Intensity);
    EXPECT_EQ(0.0f, bench.Lights().GetActive(2)->m_Intensity) << "alpha 0";
    EXPECT_NE(still.m_OwnerInstanceID, moving.m_OwnerInstanceID) << "each its own instance ID";

    // Handed out: the transparent one is skipped.
    OpenView open;
    CustomActiveLights list;
    size_t count = 0;
    bench.Lights().AddVisibleLights(open.view, open.camera, list, count, kLightSpot);
    EXPECT_EQ(3u, count);
    ASSERT_EQ(3u, list.lights.size());
    // The third entry is record 3, so skipping record 2 closes the gap and keeps the order.
    EXPECT_EQ(bench.Lights().GetActive(3), list.lights[2].light);
    size_t points = 0;
    // The spots are still in the list, so the separate counter shows that this call added nothing.
    bench.Lights().AddVisibleLights(open.view, open.camera, list, points, kLightPoint);
    EXPECT_EQ(0u, points) << "only the template's type";
    ReleaseEntries(list);
}

// The template range is 1, so each expected range is the size measure times the emitter's factor.
TEST(LightsModuleTests, RangeScalesWithSizeAndEmitter)
{
    TemplateLight point(kLightPoint, 1.0f);
    struct Case
    {
        Vector3f size;
        bool volume;
        Vector3f emitterScale;
        float range;
    };
    const Case cases[] = {
        {Vector3f(2, 8, 1), false, Vector3f(1, 1, 1), 4.0f}, // sqrt(2 x 8)
        {Vector3f(2, 4, 8), true, Vector3f(1, 1, 1), 4.0f},  // cbrt(2 x 4 x 8)
        {Vector3f(1, 1, 1), false, Vector3f(2, 2, 2), 2.0f},
    };
    for (const Case& c : cases)
    {
        LightsBench bench(1);
        // Without the 3-D sizes only x would count, and the first case would give 2 instead of 4.
        bench.buffer->EnableSize3D();
        bench.buffer->startSize.x[0] = c.size.x;
        bench.buffer->startSize.y[0] = c.size.y;
        bench.buffer->startSize.z[0] = c.size.z;
        // In the third case the cube root of 2 x 2 x 2 doubles a range of 1.
        bench.state.frame.emitterScale = c.emitterScale;
        bench.Lights().light = point.light;
        bench.Lights().UpdateTemplate();
        bench.LightAll();
        bench.Build(c.volume);
        ASSERT_EQ(1u, bench.Lights().GetActiveCount());
        // Roots are not exact in floating point, hence the tolerance.
        EXPECT_NEAR(c.range, bench.Lights().GetActive(0)->m_Range, 1e-4f) << c.size.x << " " << c.volume;
        EXPECT_EQ(Vector3f(0, 0, 1), bench.Lights().GetActive(0)->m_LocalToWorld.GetAxisZ()) << "a point light is only moved";
    }
}

// The default limit of 20 meets 50 lit particles: all 50 records are built, and the limit applies
// only when they are handed out.
TEST(LightsModuleTests, AtMostMaxLightsOfTheLowestIndices)
{
    TemplateLight point(kLightPoint);
    LightsBench bench(50);
    bench.Lights().light = point.light;
    bench.Lights().UpdateTemplate();
    bench.LightAll();
    bench.Build();
    OpenView open;
    CustomActiveLights list;
    size_t count = 0;
    bench.Lights().AddVisibleLights(open.view, open.camera, list, count, kLightPoint);
    ASSERT_EQ(20u, count);
    // Comparing pointers shows that the entries refer to the module's own records, in particle
    // order, and not to copies.
    for (size_t i = 0; i < 20; ++i)
        EXPECT_EQ(bench.Lights().GetActive(i), list.lights[i].light) << i;
    EXPECT_EQ(50u, bench.Lights().GetActiveCount()) << "every record is still built";
    ReleaseEntries(list);
    // A limit of 0 adds nothing. The counter still has its 20 from before, so the list is checked
    // instead.
    bench.Lights().maxLights = 0;
    bench.Lights().AddVisibleLights(open.view, open.camera, list, count, kLightPoint);
    EXPECT_TRUE(list.lights.empty());
}

// Follows the references through hold, reuse, change of template and release. The template's count
// is compared with the value read at the start, so the test does not need to know how many the
// light itself holds.
TEST(LightsModuleTests, RecordsArePooledAndEveryReferenceComesBack)
{
    TemplateLight first(kLightPoint), second(kLightPoint);
    const SharedLightData& record = first.light->GetLightData();
    const int32_t start = record.GetRefCount();
    LightsBench bench(3);
    bench.Lights().light = first.light;
    bench.Lights().UpdateTemplate();
    EXPECT_EQ(start + 1, record.GetRefCount()) << "the template is held";
    bench.LightAll();
    bench.Build();
    const SharedLightData* built = bench.Lights().GetActive(0);

    // A renderer holds the records over a frame: they stay active, and new ones are made.
    OpenView open;
    CustomActiveLights list;
    size_t count = 0;
    // Each of the three records now has a second reference, held by the list.
    bench.Lights().AddVisibleLights(open.view, open.camera, list, count, kLightPoint);
    // The same light again, so the lists are kept and only the template reference is renewed.
    bench.Lights().UpdateTemplate();
    bench.Build();
    // The three held records cannot be reused and the pool is empty, so three new ones are added
    // behind them.
    EXPECT_EQ(6u, bench.Lights().GetActiveCount());
    EXPECT_EQ(built, bench.Lights().GetActive(0)) << "the held ones first";
    ReleaseEntries(list);
    // All six are free now: the build first moves them to the pool, then takes three out again and
    // leaves three.
    bench.Build();
    EXPECT_EQ(3u, bench.Lights().GetActiveCount());
    EXPECT_EQ(3u, bench.Lights().GetPooledCount()) << "the released ones back in the pool";

    // Another template discards the pool at the next update.
    bench.Lights().light = second.light;
    // Records copied from the first light are dropped from both lists, three active and three
    // pooled.
    bench.Lights().UpdateTemplate();
    EXPECT_EQ(0u, bench.Lights().GetActiveCount());
    EXPECT_EQ(0u, bench.Lights().GetPooledCount());
    // The count is back at its start, so the records built from this light held no reference to
    // it.
    EXPECT_EQ(start, record.GetRefCount()) << "the first template let go";
    bench.Build();
    // Gives up the second template too, which its count confirms below.
    bench.Lights().ReleaseLights();
    EXPECT_EQ(nullptr, bench.Lights().GetTemplate());
    EXPECT_EQ(start, second.light->GetLightData().GetRefCount());

    // No template: nothing is built.
    bench.Lights().light = PPtr<Light>();
    // An empty light leaves the template null, and the build then returns before its loop.
    bench.Lights().UpdateTemplate();
    bench.Build();
    EXPECT_EQ(0u, bench.Lights().GetActiveCount());
}
