/*
 * Checks the force-field kernels with hand-computed velocities, one field and one step at a time.
 * A Field starts with its forces off, the test turns on what it needs and places particles in a
 * bench, and Apply runs the kernel that matches the field's shape. The resulting velocities are
 * then compared, exactly where the arithmetic allows it and within a tolerance elsewhere. The
 * cases cover the shapes' ranges, the separate forces, the transforms between field and simulation
 * space, and the per-particle tilt.
 */
#include "Modules/ParticleSystem/Modules/ExternalForcesModule.h"

#include "Modules/ParticleSystem/ForceField/ParticleSystemForceFieldManager.h"
#include "Modules/ParticleSystem/Modules/ParticleModuleTestBench.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // A field whose forces are all off; each test turns on what it looks at.
    struct Field
    {
        // A scalar of 0 is what makes the kernel skip a force, so these nine resets silence the
        // field. The focus, tilt and voxels keep their defaults.
        Field(ForceFieldShape shape, float start, float end)
        {
            s->shape = shape;
            s->rangeStart = start;
            s->rangeEnd = end;
            for (MinMaxCurve* c : {&s->linearForceX, &s->linearForceY, &s->linearForceZ, &s->gravityStrength, &s->spinSpeed, &s->spinAttraction,
                                   &s->dragStrength, &s->vectorSpeed, &s->vectorAttraction})
                c->Reset(kModeScalar, 0.0f);
        }
        // The settings are given back through Release, not deleted. Copying is disabled so that
        // two Fields cannot release the same settings.
        ~Field() { ForceFieldSettings::Release(s); }
        Field(const Field&) = delete;
        Field& operator=(const Field&) = delete;

        ForceFieldSettings* s = TRELM_NEW(ForceFieldSettings, kMemParticles)(kMemParticles);
    };

    Matrix4x4f Identity()
    {
        Matrix4x4f m;
        m.SetIdentity();
        return m;
    }

    MinMaxCurve Constant(float value)
    {
        MinMaxCurve c(kMemParticles);
        c.Reset(kModeScalar, value);
        return c;
    }

    void Apply(ParticleModuleTestBench& bench, const ForceFieldSettings& field, float dt, const Matrix4x4f& simToField = Identity(),
               const Matrix4x4f& fieldToSim = Identity(), float multiplier = 1.0f)
    {
        // The step keeps only a reference to this curve, so it is a named local that lives through
        // the kernel call.
        const MinMaxCurve m = Constant(multiplier);
        // A null steps array gives all particles the same dt.
        const ExternalForceStep step{*bench.buffer, 0, bench.Count(), nullptr, dt, m};
        switch (field.shape)
        {
            case kForceFieldSphere: ExternalForcesModule::ApplyForceFieldSphere(step, simToField, fieldToSim, field); break;
            case kForceFieldHemisphere: ExternalForcesModule::ApplyForceFieldHemisphere(step, simToField, fieldToSim, field); break;
            case kForceFieldCylinder: ExternalForcesModule::ApplyForceFieldCylinder(step, simToField, fieldToSim, field); break;
            default: ExternalForcesModule::ApplyForceFieldBox(step, simToField, fieldToSim, field); break;
        }
    }

    void SetPosition(ParticleModuleTestBench& bench, size_t i, const Vector3f& p)
    {
        bench.buffer->position.x[i] = p.x;
        bench.buffer->position.y[i] = p.y;
        bench.buffer->position.z[i] = p.z;
    }

    // Whether the linear push reached each of the given local points.
    std::vector<bool> Reached(ForceFieldShape shape, float start, float end, float length, const std::vector<Vector3f>& points)
    {
        Field field(shape, start, end);
        field.s->cylinderLength = length;
        // A constant push of 1 over one second leaves x velocity on the particles inside and none
        // on the others, which makes velocity a test of membership.
        field.s->linearForceX.Reset(kModeScalar, 1.0f);
        ParticleModuleTestBench bench(points.size());
        for (size_t i = 0; i < points.size(); ++i)
            SetPosition(bench, i, points[i]);
        Apply(bench, *field.s, 1.0f);
        std::vector<bool> out;
        for (size_t i = 0; i < points.size(); ++i)
            out.push_back(bench.Velocity(i).x != 0.0f);
        return out;
    }
}

TEST(ExternalForcesModuleFieldsTests, EachShapeTakesTheParticlesWithinItsRange)
{
    // (0, 0, 5) and (3, -4, 0) both lie at distance 5, so the end of the range is included.
    EXPECT_EQ((std::vector<bool>{true, false, true, true}),
              Reached(kForceFieldSphere, 0.0f, 5.0f, 1.0f, {{0, 0, 5}, {0, 0, 5.01f}, {3, -4, 0}, {0, 0, 0}}))
        << "sphere [0, 5]";
    EXPECT_EQ((std::vector<bool>{false, false, true}), Reached(kForceFieldHemisphere, 0.0f, 5.0f, 1.0f, {{0, -0.01f, 0}, {1, -3, 0}, {1, 0, 0}}))
        << "the hemisphere ignores local y below 0";
    // (3, 1.99, 4) sits exactly at radius 5 and just under the cap at 2. Raising z to 4.1 makes
    // the radius about 5.08, which is outside.
    EXPECT_EQ((std::vector<bool>{false, false, true, false}),
              Reached(kForceFieldCylinder, 0.0f, 5.0f, 4.0f, {{0, 2, 0}, {0, -2, 0}, {3, 1.99f, 4}, {3, 0, 4.1f}}))
        << "a cylinder of length 4";
    // The distances are the largest coordinates: 2.9, 0.5, 3 and 3.01. The second falls into the
    // hollow middle and the last just misses the end.
    EXPECT_EQ((std::vector<bool>{true, false, true, false}),
              Reached(kForceFieldBox, 1.0f, 3.0f, 1.0f, {{2.5f, 0, 2.9f}, {0.5f, 0.5f, 0.5f}, {-3, 3, 3}, {0, 3.01f, 0}}))
        << "a box [1, 3]";
}

// Both halves run with two very different steps and expect the same velocities, since gravity and
// spin do not scale with the step.
TEST(ExternalForcesModuleFieldsTests, GravityTurnsAtTheFocusAndSpinReachesItsTarget)
{
    Field field(kForceFieldSphere, 0.0f, 10.0f);
    // Puts the focus at distance 5, between the particles at 3 and 7, so one is pushed out and the
    // other pulled in.
    field.s->focusFraction = 0.5f;
    field.s->gravityStrength.Reset(kModeScalar, 2.0f);
    for (float dt : {0.01f, 1.0f})
    {
        ParticleModuleTestBench bench(3);
        SetPosition(bench, 0, Vector3f(3, 0, 0));
        SetPosition(bench, 1, Vector3f(0, 7, 0));
        Apply(bench, *field.s, dt);
        ExpectNearVector(Vector3f(2, 0, 0), bench.Velocity(0), 1e-6f, "pushed out inside the focus, per step");
        ExpectNearVector(Vector3f(0, -2, 0), bench.Velocity(1), 1e-6f, "pulled in beyond it");
        EXPECT_EQ(Vector3f(0, 0, 0), bench.Velocity(2)) << "the centre has no direction";
    }

    Field spin(kForceFieldCylinder, 0.0f, 10.0f);
    // Long enough that the particle at y = 5 is well inside the caps.
    spin.s->cylinderLength = 100.0f;
    spin.s->spinSpeed.Reset(kModeScalar, 3.0f);
    spin.s->spinAttraction.Reset(kModeScalar, 1.0f);
    for (float dt : {0.01f, 1.0f})
    {
        ParticleModuleTestBench bench(2);
        SetPosition(bench, 0, Vector3f(2, 5, 0));
        bench.SetVelocity(0, Vector3f(4, 4, 4));
        Apply(bench, *spin.s, dt);
        // At (2, 5, 0) the tangent points along -z, so the target is 3 in that direction. Nothing
        // of the old (4, 4, 4) remains, its y part included.
        ExpectNearVector(Vector3f(0, 0, -3), bench.Velocity(0), 1e-6f, "attraction 1 sets the tangential target");
        EXPECT_EQ(Vector3f(0, 0, 0), bench.Velocity(1)) << "no spin direction on the axis";
    }
}

TEST(ExternalForcesModuleFieldsTests, PushAndDragScaleWithTheStep)
{
    Field field(kForceFieldBox, 0.0f, 10.0f);
    field.s->linearForceY.Reset(kModeScalar, 4.0f);
    Matrix4x4f doubled;
    // Passed only as fieldToSim, so the range test still sees unscaled positions while the push
    // doubles: 0.5 x 0.25 x (4 x 2) = 1.
    doubled.SetScale(Vector3f(2, 2, 2));
    ParticleModuleTestBench bench(1);
    Apply(bench, *field.s, 0.25f, Identity(), doubled, 0.5f);
    ExpectNearVector(Vector3f(0, 1, 0), bench.Velocity(0), 1e-6f, "m dt (fieldToSim f)");

    Field drag(kForceFieldSphere, 0.0f, 10.0f);
    drag.s->dragStrength.Reset(kModeScalar, 2.0f);
    ParticleModuleTestBench slowed(2);
    slowed.SetVelocity(0, Vector3f(3, 0, 4));
    slowed.SetVelocity(1, Vector3f(3, 0, 4));
    // Cancels the particle's own velocity exactly, so the total speed is 0 and the kernel must not
    // divide by it.
    slowed.SetAnimatedVelocity(1, Vector3f(-3, 0, -4));
    Apply(slowed, *drag.s, 0.5f);
    // 5 - 2 x 0.5 = 4, so the velocity is scaled by 0.8.
    ExpectNearVector(Vector3f(2.4f, 0, 3.2f), slowed.Velocity(0), 1e-5f, "speed 5 loses 2 x 0.5");
    EXPECT_EQ(Vector3f(3, 0, 4), slowed.Velocity(1)) << "at rest overall, no direction to slow";

    drag.s->dragStrength.Reset(kModeScalar, 1000.0f);
    drag.s->dragBySize = drag.s->dragBySpeed = true;
    ParticleModuleTestBench stopped(1);
    stopped.SetVelocity(0, Vector3f(1, 2, 3));
    stopped.SetAnimatedVelocity(0, Vector3f(0.5f, 0, 0));
    Apply(stopped, *drag.s, 0.1f);
    // The total motion ends at zero, so what is stored is the negated animated velocity, and the
    // two add up to rest.
    EXPECT_EQ(Vector3f(-0.5f, 0, 0), stopped.Velocity(0)) << "strong drag stops, never reverses";
}

TEST(ExternalForcesModuleFieldsTests, TheFieldFrameAndItsRange)
{
    // The field at (10, 0, 0), scaled 2: simToField takes particles into its local space.
    Matrix4x4f fieldToSim;
    // The scale counts twice: a local distance of 1.5 is 3 units in simulation space, and a push
    // of 1 arrives as 2.
    fieldToSim.SetTRS(Vector3f(10, 0, 0), Quaternionf::identity, Vector3f(2, 2, 2));
    Matrix4x4f simToField;
    ASSERT_TRUE(Matrix4x4f::Invert_Full(fieldToSim, simToField));
    Field field(kForceFieldSphere, 1.0f, 2.0f);
    field.s->linearForceX.Reset(kModeScalar, 1.0f);
    ParticleModuleTestBench bench(3);
    SetPosition(bench, 0, Vector3f(13, 0, 0));  // local distance 1.5
    SetPosition(bench, 1, Vector3f(11, 0, 0));  // 0.5: before the range starts
    SetPosition(bench, 2, Vector3f(6, 0, 0));   // 2: the end
    Apply(bench, *field.s, 1.0f, simToField, fieldToSim);
    EXPECT_NEAR(2.0f, bench.Velocity(0).x, 1e-6f);
    EXPECT_EQ(0.0f, bench.Velocity(1).x);
    EXPECT_NEAR(2.0f, bench.Velocity(2).x, 1e-6f);

    // Strength over the range position: 0 at the start, 1 at the end.
    Field ramp(kForceFieldSphere, 2.0f, 6.0f);
    ramp.s->linearForceX.Reset(kModeCurve, 1.0f);
    // The three particles lie on different axes at distances 2, 4 and 6, so only distance can set
    // the result. The middle one is at (4 - 2) / 4 = 0.5.
    ParticleModuleTestBench positions(3);
    SetPosition(positions, 0, Vector3f(2, 0, 0));
    SetPosition(positions, 1, Vector3f(0, 4, 0));
    SetPosition(positions, 2, Vector3f(0, 0, 6));
    Apply(positions, *ramp.s, 1.0f);
    EXPECT_NEAR(0.0f, positions.Velocity(0).x, 1e-6f);
    EXPECT_NEAR(0.5f, positions.Velocity(1).x, 1e-6f);
    EXPECT_NEAR(1.0f, positions.Velocity(2).x, 1e-6f);

    // A range of no width: every particle inside it at position 0; rangeEnd 0 disables.
    Field flat(kForceFieldSphere, 3.0f, 3.0f);
    // The x curve is 0 at position 0 and the y push is constant. A result of (0, 1, 0) therefore
    // shows both that the particle is inside and that it sits at the range's start.
    flat.s->linearForceX.Reset(kModeCurve, 1.0f);
    flat.s->linearForceY.Reset(kModeScalar, 1.0f);
    ParticleModuleTestBench edge(1);
    SetPosition(edge, 0, Vector3f(3, 0, 0));
    Apply(edge, *flat.s, 1.0f);
    EXPECT_EQ(Vector3f(0, 1, 0), edge.Velocity(0));
    // The bench's particle is at the origin, where distance 0 would pass the range test from 0 to
    // 0. The early return is what leaves it untouched.
    Field off(kForceFieldSphere, 0.0f, 0.0f);
    off.s->linearForceX.Reset(kModeScalar, 1.0f);
    ParticleModuleTestBench untouched(1);
    Apply(untouched, *off.s, 1.0f);
    EXPECT_EQ(Vector3f(0, 0, 0), untouched.Velocity(0));
}

TEST(ExternalForcesModuleFieldsTests, TheVectorFieldReadsItsVoxelAndIsSkippedWithoutOne)
{
    Field field(kForceFieldBox, 0.0f, 2.0f);
    field.s->vectorSpeed.Reset(kModeScalar, 1.0f);
    field.s->vectorAttraction.Reset(kModeScalar, 1.0f);
    // Speed and attraction are both on here, so the empty voxel array is what switches the force
    // off.
    ParticleModuleTestBench empty(1);
    empty.SetVelocity(0, Vector3f(1, 1, 1));
    Apply(empty, *field.s, 1.0f);
    EXPECT_EQ(Vector3f(1, 1, 1), empty.Velocity(0)) << "no voxels, no vector force";

    // 2 x 2 x 2 voxels over [-2, 2]: voxel (ix, iy, iz) holds (ix, iy, iz) + (10, 20, 30) iz.
    field.s->voxelWidth = field.s->voxelHeight = field.s->voxelDepth = 2;
    // x is the innermost loop to match the kernel's index x + 2 y + 4 z, and the value pushed is
    // (x, y, 10 z). Attraction 1 then makes a particle's velocity equal to the voxel it read.
    for (int z = 0; z < 2; ++z)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                field.s->voxels.push_back(Vector4f(float(x), float(y), float(z) * 10.0f, 0.0f));
    ParticleModuleTestBench bench(3);
    // x = 1 maps to (0.25 + 0.5) x 2 = 1.5, cell 1; y = -1 maps to 0.5, cell 0; z = 1.5 maps to
    // 1.75, cell 1. That voxel holds (1, 0, 10).
    SetPosition(bench, 0, Vector3f(1, -1, 1.5f));
    SetPosition(bench, 1, Vector3f(-1.9f, 1.9f, -0.1f));
    SetPosition(bench, 2, Vector3f(2, 2, 2));
    Apply(bench, *field.s, 1.0f);
    EXPECT_EQ(Vector3f(1, 0, 10), bench.Velocity(0));
    EXPECT_EQ(Vector3f(0, 1, 0), bench.Velocity(1));
    EXPECT_EQ(Vector3f(1, 1, 10), bench.Velocity(2)) << "the far faces clamp to the last voxel";
}

TEST(ExternalForcesModuleFieldsTests, TiltTurnsEachParticlesFrameByItsOwnDraw)
{
    // A cylinder of length 2 along y: (0, 3, 0) lies outside it unless the tilt about x brings
    // it within |y| < 1.
    const float tilts[] = {0.0f, 0.25f, 1.0f};
    for (float tilt : tilts)
    {
        Field field(kForceFieldCylinder, 0.0f, 5.0f);
        field.s->cylinderLength = 2.0f;
        field.s->tiltRandomness = Vector2f(tilt, 0.0f);
        field.s->linearForceX.Reset(kModeScalar, 1.0f);
        ParticleModuleTestBench bench(64);
        // All particles share one position, so only their seeds can make the outcomes differ.
        for (size_t i = 0; i < 64; ++i)
            SetPosition(bench, i, Vector3f(0, 3, 0));
        Apply(bench, *field.s, 1.0f);
        int reached = 0;
        for (size_t i = 0; i < 64; ++i)
        {
            // The kernel's salt for the tilt about x, repeated here; the two values have to change
            // together.
            const float r = ParticleRandom01(bench.buffer->randomSeed[i], 0xEEF627ABu).value;
            const float theta = 6.28318531f * (r - 0.5f) * tilt;
            // The turn takes (0, 3, 0) to (0, 3 cos, 3 sin), which is within the caps only between
            // about 70.5 and 109.5 degrees. Tilt 0.25 reaches 45 degrees at most, so it brings no
            // particle inside.
            const bool expected = std::fabs(3.0f * std::cos(theta)) < 1.0f && std::fabs(3.0f * std::sin(theta)) <= 5.0f;
            EXPECT_EQ(expected, bench.Velocity(i).x != 0.0f) << tilt << " " << i;
            reached += expected ? 1 : 0;
        }
        if (tilt == 0.0f)
            EXPECT_EQ(0, reached) << "no tilt, no particle inside";
        if (tilt == 1.0f)
            EXPECT_GT(reached, 0) << "up to half a turn each way reaches across";
    }

    // Gravity in a tilted sphere keeps its direction: the tilted point is turned back.
    Field sphere(kForceFieldSphere, 0.0f, 10.0f);
    sphere.s->gravityStrength.Reset(kModeScalar, 1.0f);
    sphere.s->tiltRandomness = Vector2f(0.3f, 0.7f);
    ParticleModuleTestBench bench(4);
    for (size_t i = 0; i < 4; ++i)
        SetPosition(bench, i, Vector3f(0, 0, 4));
    // Each particle of the group has its own tilt, yet all must be pulled straight along -z.
    // Without turning the point back, they would scatter in four directions.
    Apply(bench, *sphere.s, 1.0f);
    for (size_t i = 0; i < 4; ++i)
        ExpectNearVector(Vector3f(0, 0, -1), bench.Velocity(i), 1e-5f, "pulled to the centre");
}
