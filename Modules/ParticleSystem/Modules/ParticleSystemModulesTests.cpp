/*
 * Checks the module block as a whole: its order and alignment, the defaults after construction,
 * what Reset restores or keeps, the consistency rules, shared lifetime with the particle buffer,
 * and the reach of the motion modules. Most tests take a block from ModulesHolder, change fields
 * directly and compare exact values. The bounds test builds its two modules on its own, without a
 * block.
 */
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Runtime/Math/Matrix4x4.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // Frees the block with the label it was created under, also when a failed ASSERT leaves the
    // test early.
    struct ModulesHolder
    {
        explicit ModulesHolder(MemLabelId label = kMemParticles) : modules(ParticleSystemModules::Create(label)), label(label) {}
        ~ModulesHolder() { ParticleSystemModules::Destroy(modules, label); }
        ParticleSystemModules* modules;
        MemLabelId label;
    };

    // Compares the value exactly, which suits settings that are stored and not computed. The mode
    // is checked too, because a curve in another mode can hold the same scalar.
    void ExpectConstant(const MinMaxCurve& curve, float value, const char* name)
    {
        EXPECT_EQ(kModeScalar, curve.minMaxState) << name;
        EXPECT_EQ(value, curve.scalar) << name;
    }
}

TEST(ParticleSystemModulesTests, ANewBlockEnablesOnlyInitialShapeAndEmission)
{
    ModulesHolder holder;
    std::vector<std::string> enabled;
    std::vector<std::string> order;
    // The lambda takes the base class, so one body serves all 22 module types and sees only what
    // they share, the enabled flag.
    holder.modules->ForEachInStoredOrder([&](ParticleSystemModule& module, const char* name) {
        order.push_back(name);
        if (module.enabled)
            enabled.push_back(name);
    });
    EXPECT_EQ((std::vector<std::string>{"InitialModule", "ShapeModule", "EmissionModule"}), enabled);
    // ASSERT and not EXPECT: the lookups at 19 and 20 below would run past the end of a shorter
    // list.
    ASSERT_EQ(22u, order.size());
    EXPECT_EQ("LightsModule", order[19]);
    EXPECT_EQ("TrailModule", order[20]) << "stored after the lights";
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(holder.modules) & 15) << "16-byte aligned";
}

TEST(ParticleSystemModulesTests, ConstructionDefaults)
{
    // A label other than kMemParticles is used on purpose. With the particle label, the checks
    // below could not tell curves that follow the block's label from those that ignore it.
    ModulesHolder holder(kMemDefault);
    const ParticleSystemModules& m = *holder.modules;
    const InitialModule& initial = m.initial;
    EXPECT_EQ(1000, initial.maxNumParticles);
    ExpectConstant(initial.startLifetime, 5.0f, "startLifetime");
    ExpectConstant(initial.startSpeed, 5.0f, "startSpeed");
    for (const MinMaxCurve* size : {&initial.startSize, &initial.startSizeY, &initial.startSizeZ})
        ExpectConstant(*size, 1.0f, "startSize");
    ExpectConstant(initial.gravityModifier, 0.0f, "gravityModifier");
    ExpectConstant(initial.startRotation, 0.0f, "startRotation");
    EXPECT_EQ(kGradientModeColor, initial.startColor.minMaxState);
    EXPECT_EQ(1.0f, initial.startColor.maxColor.r);
    EXPECT_EQ(1.0f, initial.startColor.minColor.a);
    EXPECT_FALSE(initial.size3D);
    EXPECT_EQ(0xFFFFFFFFu, initial.m_Inherited.color);
    EXPECT_EQ(1812433254u, initial.m_Random.z[0]) << "stream 0 seeded with 0";
    EXPECT_EQ(1900727103u, initial.m_Random.w[0]);

    for (const MinMaxCurve* c : {&m.clampVelocity.x, &m.clampVelocity.y, &m.clampVelocity.z, &m.clampVelocity.magnitude})
        ExpectConstant(*c, 1.0f, "clamp velocity");
    ExpectConstant(m.clampVelocity.drag, 0.0f, "drag");
    ExpectConstant(m.velocity.radial, 0.0f, "radial");
    ExpectConstant(m.velocity.speedModifier, 1.0f, "speedModifier");
    EXPECT_EQ(kMemDefault, m.velocity.x.m_Label);
    for (const MinMaxCurve* c : {&m.velocity.orbitalX, &m.velocity.orbitalOffsetZ, &m.velocity.radial, &m.externalForces.multiplierCurve})
        EXPECT_EQ(kMemParticles, c->m_Label) << "always under the particle label";
    ExpectConstant(m.collision.m_Bounce, 1.0f, "m_Bounce");
    EXPECT_EQ(10000.0f, m.collision.maxKillSpeed);
    EXPECT_TRUE(m.collision.collidesWithDynamic);
    // The collision generator has four lanes, and all of them must start alike; for the initial
    // module only lane 0 is checked above.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(1u, m.collision.m_Random.y[k]) << "every lane seeded with 0";
    // These generators are held to the same z and w words as lane 0 of the initial module, so they
    // must start from the same state.
    EXPECT_EQ(1812433254u, m.force.m_Random[2].z);
    EXPECT_EQ(1900727103u, m.lights.m_Random.w);
    // Unlike MakeModuleGradient's constant white, this default is a real gradient, so an allocated
    // gradient object must exist as well.
    EXPECT_EQ(kGradientModeGradient, m.colorBySpeed.gradient.minMaxState);
    EXPECT_NE(nullptr, m.colorBySpeed.gradient.GetMaxGradient());
    EXPECT_EQ(kModeCurve, m.uv.frameOverTime.minMaxState);
    EXPECT_EQ(0.9999f, m.uv.frameOverTime.scalar);
    EXPECT_EQ(30.0f, m.uv.fps);
    // MakeModuleCurve gives constant 1, so a 0 here shows that the module's own default has
    // replaced it.
    ExpectConstant(m.inheritVelocity.m_Curve, 0.0f, "m_Curve");
}

TEST(ParticleSystemModulesTests, ResetRestoresSettingsAndKeepsRandomStates)
{
    ModulesHolder holder;
    InitialModule& initial = holder.modules->initial;
    initial.maxNumParticles = 5;
    initial.enabled = false;
    // Changes the mode as well as the value, so that a Reset restoring only the scalar would fail.
    initial.startSpeed.Reset(kModeCurve, 3.0f);
    initial.m_Inherited.lifetime = 0.5f;
    uint32_t drawn[4];
    // A draw moves the generator off its starting state. Without it, a Reset that reseeded would
    // look the same as one that keeps the state.
    initial.m_Random.Get(drawn);
    const uint32_t advanced = initial.m_Random.w[1];
    initial.Reset();
    EXPECT_TRUE(initial.enabled);
    EXPECT_EQ(1000, initial.maxNumParticles);
    ExpectConstant(initial.startSpeed, 5.0f, "startSpeed");
    EXPECT_EQ(1.0f, initial.m_Inherited.lifetime);
    EXPECT_EQ(advanced, initial.m_Random.w[1]) << "run-time random state kept";
}

TEST(ParticleSystemModulesTests, RowIndexIsKeptInsideTheSheet)
{
    ModulesHolder holder;
    UVModule& uv = holder.modules->uv;
    struct Case { int32_t rowIndex, tilesY, expected; };
    // Rows run from 0 to tilesY - 1: with 4 tiles, -3 rises to 0, 7 drops to 3 and 2 stays. The
    // last case is the extreme where tilesY - 1 does not fit in an int32_t; INT32_MIN is expected
    // there.
    const Case cases[] = {{-3, 4, 0}, {7, 4, 3}, {2, 4, 2}, {5, 1, 0}, {3, INT32_MIN, INT32_MIN}};
    for (const Case& c : cases)
    {
        uv.rowIndex = c.rowIndex;
        uv.tilesY = c.tilesY;
        uv.CheckConsistency();
        EXPECT_EQ(c.expected, uv.rowIndex) << c.rowIndex << " of " << c.tilesY;
    }
}

TEST(ParticleSystemModulesTests, MainSettingsDefaultsAndConsistency)
{
    ParticleSystemReadOnlyState state(kMemParticles);
    EXPECT_EQ(5.0f, state.lengthInSec);
    EXPECT_TRUE(state.looping);
    EXPECT_TRUE(state.autoRandomSeed);
    EXPECT_EQ(1, state.scalingMode);
    ExpectConstant(state.startDelay, 0.0f, "startDelay");
    // Looping is still on from the defaults, so prewarm is allowed and the delay of 2 is what has
    // to give way.
    state.prewarm = true;
    state.startDelay.Reset(kModeScalar, 2.0f);
    state.CheckConsistency();
    ExpectConstant(state.startDelay, 0.0f, "a prewarmed loop starts at once");
    // Prewarm depends on looping: once looping is off, the same check must clear prewarm.
    state.looping = false;
    state.CheckConsistency();
    EXPECT_FALSE(state.prewarm);
}

// The buffer's last holder frees the modules: a render job that still holds the buffer when its
// system goes keeps reading the module settings.
TEST(ParticleSystemModulesTests, TheModulesLiveAsLongAsTheBuffer)
{
    ParticleBuffer* buffer = TRELM_NEW(ParticleBuffer, kMemParticles)(kMemParticles);
    // The buffer takes ownership here, so the test never calls Destroy itself.
    buffer->AdoptModules(ParticleSystemModules::Create(kMemParticles));
    buffer->GetModules()->initial.maxNumParticles = 77;
    const ParticleSystemModules* seen = buffer->GetModules();
    // The count goes from 1 to 2, and Release returns what remains: first 1, then 0. The raw
    // pointer in seen is valid only until that second release.
    buffer->AddReference();                      // a render job
    EXPECT_EQ(1, ParticleBuffer::Release(buffer));  // the system goes
    EXPECT_EQ(77, seen->initial.maxNumParticles) << "still readable";
    EXPECT_EQ(0, ParticleBuffer::Release(buffer));  // both freed once: AddressSanitizer checks
}

// How far the velocity and force modules can carry a particle in its lifetime: the velocity's
// range times the time, turned into the system's frame when the velocity is in world space; the
// force's double integral times the time squared.
TEST(ParticleSystemModulesTests, TheMotionModulesReach)
{
    VelocityModule velocity(kMemParticles);
    velocity.x.Reset(kModeScalar, 2.0f);
    // The value passed to Reset is the upper end and minScalar the lower, so y ranges over -1 to
    // 3.
    velocity.y.Reset(kModeRandomBetweenScalars, 3.0f);
    velocity.y.minScalar = -1.0f;
    // World +x to local -y, world +y to local +x, and a translation.
    Matrix4x4f worldToLocal;
    // A world vector (x, y, z) becomes (y, -x, z) in local space, and a point would also shift by
    // (7, 8, 0). The quarter turn makes a swapped axis or a lost sign visible.
    worldToLocal.SetIdentity();
    worldToLocal.SetBasis(Vector3f(0.0f, -1.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f));
    worldToLocal.Get(0, 3) = 7.0f;
    worldToLocal.Get(1, 3) = 8.0f;
    Vector3f low, high;
    // In local space the matrix must have no effect. Over 2 seconds x gives 2 * 2 = 4 at both
    // ends, and y gives -1 * 2 = -2 to 3 * 2 = 6.
    velocity.GetBoundsOffset(low, high, worldToLocal, 2.0f);
    EXPECT_EQ(Vector3f(4.0f, -2.0f, 0.0f), low);
    EXPECT_EQ(Vector3f(4.0f, 6.0f, 0.0f), high);
    // The translation does not move a displacement.
    velocity.inWorldSpace = true;
    // Now local x takes the world y range, -2 to 6, and local y is the negated world x, -4 at both
    // ends. A translation applied by mistake would show as 7 or 8 too much.
    velocity.GetBoundsOffset(low, high, worldToLocal, 2.0f);
    EXPECT_NEAR(-2.0f, low.x, 1e-5f);
    EXPECT_NEAR(6.0f, high.x, 1e-5f);
    EXPECT_NEAR(-4.0f, low.y, 1e-5f);
    EXPECT_NEAR(-4.0f, high.y, 1e-5f);
    EXPECT_NEAR(0.0f, low.z, 1e-5f);

    ForceModule force(kMemParticles);
    force.x.Reset(kModeRandomBetweenScalars, 3.0f);
    force.x.minScalar = -2.0f;
    force.y.Reset(kModeScalar, 3.0f);
    force.z.Reset(kModeScalar, -3.0f);
    // A constant force a moves a particle by a * t * t / 2, which is 2a at t = 2. So x spans -2 *
    // 2 = -4 to 3 * 2 = 6. For y and z the bounds also include 0: 3 gives 0 to 6, and -3 gives -6
    // to 0.
    force.GetBounds(low, high, worldToLocal, 2.0f);
    EXPECT_EQ(Vector3f(-4.0f, 0.0f, -6.0f), low);
    EXPECT_EQ(Vector3f(6.0f, 6.0f, 0.0f), high);
}
