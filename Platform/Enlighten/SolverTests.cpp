/*
 * Checks the CPU solver against answers worked out another way: a linear solve for the bounce, a
 * written-out falloff and cone for lights, the known result of a uniform sky, and harmonics summed
 * directly. A typical test builds system data, gives it to a manager, queues lights or albedo, and
 * calls Update, after which the results are read from the system, the test textures or the probe
 * output. Two more tests cover refused data and stored visibility. The helpers keep one output
 * texel a point, so that texel i can be compared with point i.
 */
#include "Platform/Enlighten/UpdateManager.h"

#include "Platform/Enlighten/EnlightenTestSupport.h"
#include "Platform/Enlighten/KitMath.h"
#include "Platform/Enlighten/Materials.h"
#include "Platform/Enlighten/PointVisibility.h"
#include "Platform/Enlighten/Systems.h"

#include "Runtime/Math/Color.h"
#include "Runtime/Math/RGB9E5.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    using Enlighten::InputPoint;
    using EnlightenTest::Pair;

    // The id that systems are built with and that the albedo command looks for; the two must agree
    // for the albedo to arrive.
    const Geo::GeoGuid kSystem = Geo::GeoGuid::Make(0x51, 1);

    // Owns a manager for one scope. Both scales are 1, so the results can be compared with the
    // plain equations without a factor.
    struct Manager
    {
        explicit Manager(int32_t format = Enlighten::kTextureFormatRGB9E5)
        {
            Enlighten::UpdateManagerProperties properties;
            properties.m_IrradianceFormat = format;
            manager = GEO_NEW(Enlighten::CpuUpdateManager, "test manager", properties);
            Enlighten::UpdateManagerWorkerProperties worker;
            worker.m_BounceScale = 1.0f;
            worker.m_IndirectOutputScale = 1.0f;
            manager->SetWorkerProperties(worker);
        }
        ~Manager() { manager->Release(); }
        Enlighten::CpuUpdateManager* manager;
    };

    // Albedo per point through the kit's buffers: one albedo texel a point.
    struct Albedo
    {
        // Takes three reflectances a point and writes them as an n × 1 image. Colours are looked
        // up by each point's albedo texel, so point i gets entry i only where the points were
        // numbered that way, as in FacingPatches.
        Albedo(Enlighten::CpuUpdateManager& manager, const EnlightenTest::SystemData& data, const std::vector<float>& rho)
        {
            const size_t n = rho.size() / 3;
            std::vector<uint8_t> image(n * 4, 255);
            // The image has 8-bit steps: 0.5 becomes 128, which reads back as 128 / 255 = 0.50196.
            // Expected values must therefore use Rho and not the input.
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < 3; ++c)
                    image[i * 4 + c] = uint8_t(std::lround(rho[i * 3 + c] * 255.0f));
            // An empty table: no material is dynamic, so the colours come from the image alone.
            materials = {};
            std::vector<uint32_t> none(n, 0);
            buffer.resize(Enlighten::CalcAlbedoBufferSize(data.workspace));
            albedo = Enlighten::CreateAlbedoBuffer(data.workspace, buffer.data());
            workspaceMemory.resize(Enlighten::CalcDynamicMaterialWorkspaceSize(&materials));
            workspace = Enlighten::CreateDynamicMaterialWorkspace(&materials, workspaceMemory.data());
            EXPECT_TRUE(Enlighten::InitialiseAlbedoBufferFromTexture(workspace, &materials, {image.data(), int32_t(n), 1, int32_t(n * 4)}, 1.0f, albedo));
            // Carries the address of the buffer held in this object, so the object has to stay
            // alive while passes use it.
            const Enlighten::SystemAlbedoData set = {nullptr, nullptr, albedo, nullptr, nullptr, true};
            manager.EnqueueCommand(Enlighten::SetParameterCommand<Enlighten::BaseSystem, Enlighten::SystemAlbedoData>(kSystem, &Enlighten::BaseSystem::SetAlbedoData, set));
        }
        // The colours the kit holds (the image's 8-bit steps).
        float Rho(size_t point, int c) const { return Enlighten::GetPointColours(albedo->header)[point].rgb[c]; }

        Enlighten::ClusterAlbedoWorkspaceMaterialData materials;
        std::vector<uint8_t> buffer, workspaceMemory;
        Enlighten::AlbedoBuffer* albedo;
        Enlighten::DynamicMaterialWorkspace* workspace;
    };

    // Gaussian elimination with partial pivoting.
    std::vector<double> Solve(std::vector<std::vector<double>> a, std::vector<double> b)
    {
        // Works on its own copies of a and b. The matrix must be square and non-singular, or the
        // division by the pivot has no finite result.
        const size_t n = b.size();
        for (size_t col = 0; col < n; ++col)
        {
            // Takes the row with the largest entry in this column, which keeps the factors f at 1
            // or less in size and limits rounding error.
            size_t pivot = col;
            for (size_t r = col + 1; r < n; ++r)
                if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                    pivot = r;
            std::swap(a[col], a[pivot]);
            std::swap(b[col], b[pivot]);
            for (size_t r = col + 1; r < n; ++r)
            {
                // Subtracting f times the pivot row clears this column below the diagonal. Earlier
                // columns are already zero there, so k starts at col.
                const double f = a[r][col] / a[col][col];
                for (size_t k = col; k < n; ++k)
                    a[r][k] -= f * a[col][k];
                b[r] -= f * b[col];
            }
        }
        std::vector<double> x(n);
        // Back substitution from the last unknown up. The index is tested and then lowered, so the
        // body sees n - 1 down to 0 without the unsigned value wrapping inside it.
        for (size_t i = n; i-- > 0;)
        {
            double s = b[i];
            for (size_t k = i + 1; k < n; ++k)
                s -= a[i][k] * x[k];
            x[i] = s / a[i][i];
        }
        return x;
    }

    // Two unit patches of 2 × 2 points one unit apart, facing each other; every point sees the
    // four of the other patch with unequal form factors.
    void FacingPatches(std::vector<InputPoint>& points, std::vector<std::vector<Pair>>& pairs)
    {
        // Points 0 to 3 lie at y = 0 facing up, 4 to 7 at y = 1 facing down, with x and z at 0.25
        // or 0.75. The list must be empty on entry: its size gives each point its albedo texel,
        // and the pairs count from 0.
        for (int patch = 0; patch < 2; ++patch)
            for (int i = 0; i < 4; ++i)
                points.push_back(InputPoint {{0.25f + 0.5f * float(i % 2), float(patch), 0.25f + 0.5f * float(i / 2)}, {0, patch ? -1.0f : 1.0f, 0}, 0.25f, uint32_t(points.size())});
        pairs.resize(8);
        for (uint32_t i = 0; i < 8; ++i)
            for (uint32_t k = 0; k < 4; ++k)
            {
                // The other patch's points: 4 to 7 for i below 4, otherwise 0 to 3.
                const uint32_t j = (i < 4 ? 4 : 0) + k;
                // Point 0 gets 0.03, 0.05, 0.07 and 0.04. A row sums to at most 0.22, so repeated
                // bounces die out. The factors are not symmetric (0 to 4 is 0.03, 4 to 0 is 0.07),
                // so reading the pairs the wrong way round would change the result.
                pairs[i].push_back(Pair {j, 0.03f + 0.01f * float((i + 2 * k) % 5)});
            }
    }

    // Texel i takes point i with weight 1; -1 marks the three slots without a point. An irradiance
    // texel then shows one point's value unmixed.
    std::vector<Enlighten::TexelWeights> OneTexelPerPoint(int count)
    {
        std::vector<Enlighten::TexelWeights> texels(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            texels[size_t(i)] = Enlighten::TexelWeights {{i, -1, -1, -1}, {1, 0, 0, 0}};
        return texels;
    }

    // Makes a system, gives it a solution space and adds it to the manager. The pointer returned
    // is for reading results, as the manager owns the system once added. Either texture may be
    // null when a test does not look at it.
    Enlighten::CpuSystem* AddSystem(Enlighten::CpuUpdateManager& manager, EnlightenTest::SystemData& data, Enlighten::IGpuTexture* irradiance,
                                    Enlighten::IGpuTexture* directionality, int32_t format)
    {
        Enlighten::CpuSystem* system = manager.CreateSystem(data.workspace, data.visibility);
        EXPECT_NE(nullptr, system);
        EXPECT_TRUE(system->SetSolutionSpace(manager.AllocateSolutionSpace(data.core, irradiance, directionality, format)));
        EXPECT_TRUE(manager.AddSystem(system));
        return system;
    }

    // The flag is true for directional lights and false for lamps that have a position.
    Enlighten::LightTrailer Trailer(bool infinite) { return Enlighten::LightTrailer {uint8_t(infinite), 1, {}, 0, 1, 0}; }

    // Sending the same GUID again replaces the light, which the shadow test uses to move a lamp.
    // samples must hold 16 floats; the light refers to the caller's array, and the callers here
    // keep theirs until after their last Update.
    void SendPointLight(Enlighten::BaseUpdateManager& manager, const Geo::GeoGuid& guid, const float position[3], const float colour[3], float range,
                        const float* samples)
    {
        Enlighten::PointLight light = {};
        light.m_Header.m_Type = Enlighten::kPointLight;
        memcpy(light.m_Position, position, 12);
        light.m_Position[3] = 1;
        memcpy(light.m_Colour, colour, 12);
        light.m_Colour[3] = 1;
        light.m_Range = range;
        light.m_FalloffSamples = samples;
        manager.EnqueueCommand(Enlighten::UpdateLightCommandGeneric<Enlighten::PointLight>(guid, light, Trailer(false)));
    }
}

// The bounce of a point is the sum over its pairs of form factor times albedo times (direct light
// + bounce) of the point seen. Repeated passes have to settle on the same values as solving that
// linear system at once.
TEST(SolverTests, RepeatedPassesConvergeToTheDirectRadiositySolution)
{
    Manager m;
    std::vector<InputPoint> points;
    std::vector<std::vector<Pair>> pairs;
    FacingPatches(points, pairs);
    EnlightenTest::SystemData data;
    EnlightenTest::BuildSystem(data, kSystem, points, pairs, 8, 1, OneTexelPerPoint(8));
    EnlightenTest::TestGpuTexture irradiance(Enlighten::kTextureFormatRGB9E5, 8, 1), directionality(Enlighten::kTextureFormatRGBM, 8, 1);
    Enlighten::CpuSystem* system = AddSystem(*m.manager, data, &irradiance, &directionality, Enlighten::kTextureFormatRGB9E5);

    std::vector<float> rho(24);
    // Runs from 0.3 to 0.6 in steps of 7 values, so neighbouring points and channels differ and a
    // mix-up between them would show.
    for (size_t i = 0; i < rho.size(); ++i)
        rho[i] = 0.3f + 0.05f * float(i % 7);
    Albedo albedo(*m.manager, data, rho);

    // A point light above the upper patch lights only the lower one (no light occlusion).
    const float samples[16] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    const float position[3] = {0.5f, 2.0f, 0.5f}, colour[3] = {1.0f, 0.8f, 0.6f};
    SendPointLight(*m.manager, Geo::GeoGuid::Make(9, 9), position, colour, 10.0f, samples);

    // Form factor rows sum to at most 0.22 and the albedo reaches 0.6, so gathering again shrinks
    // the remaining error to about 0.13 of itself. 200 passes go far beyond float precision.
    for (int pass = 0; pass < 200; ++pass)
        m.manager->Update();

    for (int c = 0; c < 3; ++c)
    {
        std::vector<double> D(8, 0.0);
        // Points 4 to 7 face down, away from the light, so their direct light stays 0.
        for (int i = 0; i < 4; ++i)
        {
            const InputPoint& p = points[size_t(i)];
            const double lx = position[0] - p.position[0], ly = position[1] - p.position[1], lz = position[2] - p.position[2];
            const double d = std::sqrt(lx * lx + ly * ly + lz * lz);
            // All falloff samples are 0.5, so distance does not matter within the range, and the
            // cosine to the upward normal is ly / d. For point 0, d = sqrt(4.125) = 2.031 and the
            // red value is 0.5 × 0.985 = 0.492.
            D[size_t(i)] = colour[c] * 0.5 * (ly / d);
        }
        // (I - F diag(rho)) B = F diag(rho) D
        std::vector<std::vector<double>> a(8, std::vector<double>(8, 0.0));
        std::vector<double> b(8, 0.0);
        // Moves the unknown bounce to the left side: the matrix gets minus form factor times
        // albedo, and the right side gets the same factor times the direct light.
        for (size_t i = 0; i < 8; ++i)
        {
            a[i][i] = 1.0;
            for (const Pair& pair : pairs[i])
            {
                const double r = albedo.Rho(pair.point, c);
                a[i][pair.point] -= pair.formFactor * r;
                b[i] += pair.formFactor * r * D[pair.point];
            }
        }
        const std::vector<double> expected = Solve(a, b);
        for (size_t i = 0; i < 8; ++i)
        {
            // The input lighting has four floats a point and the bounce three, hence the different
            // strides.
            EXPECT_NEAR(D[i], system->GetInputLighting()[4 * i + c], 1e-6) << i;
            EXPECT_NEAR(expected[i], system->GetBounce()[3 * i + c], 1e-5) << i << " channel " << c;
        }
    }
    // The committed irradiance is the packed E + B of each texel's point (no environment here).
    for (size_t i = 0; i < 8; ++i)
    {
        const float* bounce = system->GetBounce() + 3 * i;
        // Compared bit for bit: packing the same floats with the same function must give the same
        // texel.
        EXPECT_EQ(::PackRGB9E5(bounce[0], bounce[1], bounce[2]), irradiance.texels[i]) << i;
    }
    EXPECT_TRUE(system->GetSolutionSpace(0)->IsOutputValid(false));
    EXPECT_TRUE(system->GetSolutionSpace(0)->IsOutputValid(true));
    // The lower patch's bounce arrives from above: directionality points up (green high).
    EXPECT_GT((directionality.texels[0] >> 8) & 0xFF, 200u);
}

// Under a uniform sky the direction a point faces must not matter. With no pairs there is no
// bounce, so the texture holds the environment's part alone, and it is decoded in both output
// formats.
TEST(SolverTests, UniformEnvironmentGivesEveryPointItsCosineConvolvedValue)
{
    for (const int32_t format : {Enlighten::kTextureFormatRGB9E5, Enlighten::kTextureFormatRGBM})
    {
        SCOPED_TRACE(format);
        Manager m(format);
        std::vector<InputPoint> points;
        std::vector<std::vector<Pair>> pairs(3);
        // Up, down and a tilted unit vector (0.36 + 0.64 = 1), so that an error in one axis or
        // sign would show.
        const float normals[3][3] = {{0, 1, 0}, {0, -1, 0}, {0.6f, 0, 0.8f}};
        for (int i = 0; i < 3; ++i)
            points.push_back(InputPoint {{float(i), 0, 0}, {normals[i][0], normals[i][1], normals[i][2]}, 1.0f, 0});
        EnlightenTest::SystemData data;
        EnlightenTest::BuildSystem(data, kSystem, points, pairs, 3, 1, OneTexelPerPoint(3));
        EnlightenTest::TestGpuTexture irradiance(format, 3, 1);
        AddSystem(*m.manager, data, &irradiance, nullptr, format);

        const int n = 8;
        // Six faces of 8 × 8 texels with four floats each, 1536 in all.
        std::vector<float> cube(6 * n * n * 4);
        for (size_t i = 0; i < cube.size(); i += 4)
        {
            cube[i] = 0.9f;
            cube[i + 1] = 0.45f;
            cube[i + 2] = 0.15f;
            cube[i + 3] = 1.0f;
        }
        m.manager->EnqueueUpdateEnvironment(Geo::GeoGuid::Make(0, 8), n, cube.data());
        m.manager->Update();

        // A uniform radiance L is irradiance pi L, which the outputs carry divided by pi.
        const float expected[3] = {0.9f, 0.45f, 0.15f};
        for (int i = 0; i < 3; ++i)
        {
            const uint32_t texel = irradiance.texels[size_t(i)];
            for (int c = 0; c < 3; ++c)
            {
                float decoded, tolerance;
                if (format == Enlighten::kTextureFormatRGB9E5)
                {
                    decoded = c == 0 ? UnpackRGB9E5(texel).r : c == 1 ? UnpackRGB9E5(texel).g : UnpackRGB9E5(texel).b;
                    // With 0.9 as the largest channel, the shared exponent gives steps of 1 / 512.
                    // Rounding is off by up to 0.00098, which leaves the rest of the tolerance to
                    // the solver.
                    tolerance = 2e-3f;
                }
                else
                {
                    // The top byte holds the multiplier as a share of kRGBMRange; red, green and
                    // blue are in the lower three bytes, red lowest.
                    const float multiplier = float(texel >> 24) / 255.0f * Enlighten::kRGBMRange;
                    decoded = float((texel >> (8 * c)) & 0xFF) / 255.0f * multiplier;
                    // Half an 8-bit step scaled by the texel's own multiplier, plus a small
                    // allowance for the solver.
                    tolerance = 0.5f / 255.0f * multiplier + 1e-3f;
                }
                EXPECT_NEAR(expected[c], decoded, tolerance) << i << " " << c;
            }
        }

        m.manager->EnqueueRemoveEnvironment(Geo::GeoGuid::Make(0, 8));
        m.manager->Update();
        // After the removal the texture must have been written again as black, and not keep the
        // last sky. Black is taken from each format's own encoding.
        EXPECT_EQ(format == Enlighten::kTextureFormatRGB9E5 ? ::PackRGB9E5(0, 0, 0) : 0u, irradiance.texels[0]);
    }
}

// Points have no pairs and no albedo is set, so the input lighting is the lights' direct part
// alone. It is compared with a falloff and a cone written out here.
TEST(SolverTests, DirectionalAndSpotLightsAndTheFalloffSamples)
{
    Manager m;
    // Points on the floor looking up, at increasing distance from below a spot light.
    std::vector<InputPoint> points;
    for (int i = 0; i < 6; ++i)
        points.push_back(InputPoint {{float(i) * 0.5f, 0, 0}, {0, 1, 0}, 1.0f, 0});
    EnlightenTest::SystemData data;
    EnlightenTest::BuildSystem(data, kSystem, points, std::vector<std::vector<Pair>>(6), 6, 1, OneTexelPerPoint(6));
    Enlighten::CpuSystem* system = AddSystem(*m.manager, data, nullptr, nullptr, Enlighten::kTextureFormatRGB9E5);

    // The falloff samples as the engine fills them: each holds its own value at its distance.
    float samples[16];
    // Rises from 0 at the edge of the range to 0.75 at the light, the reverse of a natural
    // falloff, so reading the samples in the wrong order would show.
    for (int i = 0; i < 16; ++i)
        samples[i] = 0.05f * float(i);
    Enlighten::Spotlight spot = {};
    spot.m_Header.m_Type = Enlighten::kSpotLight;
    const float position[4] = {0, 1, 0, 1}, direction[4] = {0, -1, 0, 1}, colour[4] = {2, 2, 2, 1};
    memcpy(spot.m_Position, position, 16);
    memcpy(spot.m_Direction, direction, 16);
    memcpy(spot.m_Colour, colour, 16);
    spot.m_Range = 4.0f;
    spot.m_SpotAngle = 2.0f * std::atan(1.2f);   // the cone edge at 1.2 along the floor
    // Full strength up to 0.6 along the floor. Points at 0 and 0.5 are inside that, the one at 1.0
    // is in the soft edge, and those from 1.5 on are outside the cone.
    spot.m_InnerAngle = 2.0f * std::atan(0.6f);
    spot.m_FalloffSamples = samples;
    m.manager->EnqueueCommand(Enlighten::UpdateLightCommandGeneric<Enlighten::Spotlight>(Geo::GeoGuid::Make(1, 1), spot, Trailer(false)));
    m.manager->Update();

    // Where each of the 16 samples lies, as a fraction of the range, from the far edge down to the
    // light itself.
    const float distances[16] = {1.0f, 0.8f, 0.68138516f, 0.53452247f, 0.44320264f, 0.37796447f, 0.32732683f, 0.2857143f,
                                 0.25f, 0.21821789f, 0.18898223f, 0.1611646f, 0.13363062f, 0.10482848f, 0.07142857f, 0.0f};
    // q is the squared distance over the squared range. The loop takes the first sample at or
    // inside q and interpolates linearly in squared distance, not in distance. Point 0 is 1 away
    // with range 4, so q = 0.0625 = 0.25², which lands exactly on sample 8: 0.4.
    auto falloff = [&](float q) {
        for (int i = 1; i < 16; ++i)
            if (q >= distances[i] * distances[i])
            {
                const float q0 = distances[i - 1] * distances[i - 1], q1 = distances[i] * distances[i];
                return samples[i] + (samples[i - 1] - samples[i]) * (q - q1) / (q0 - q1);
            }
        return samples[15];
    };
    for (int i = 0; i < 6; ++i)
    {
        const float x = points[size_t(i)].position[0];
        const float d = std::sqrt(x * x + 1.0f);
        const float cosAngle = 1.0f / d;
        const float cosOuter = 1.0f / std::sqrt(1.0f + 1.44f), cosInner = 1.0f / std::sqrt(1.0f + 0.36f);
        // Linear in the cosine between the two edges, clamped to 0 and 1. At x = 1 the cosine is
        // 0.707 between 0.640 and 0.858, which gives about 0.31.
        const float cone = std::min(1.0f, std::max(0.0f, (cosAngle - cosOuter) / (cosInner - cosOuter)));
        const float expected = 2.0f * falloff(d * d / 16.0f) * cosAngle * cone;
        EXPECT_NEAR(expected, system->GetInputLighting()[4 * i], 1e-5f) << "point " << i;
    }
    EXPECT_EQ(0.0f, system->GetInputLighting()[4 * 5]);   // outside the cone
    EXPECT_GT(system->GetInputLighting()[4 * 0], system->GetInputLighting()[4 * 2]);

    // A distance exactly on a sample gives that sample (the falloff at 0.5 of the range).
    Enlighten::DirectionalLight sun = {};
    sun.m_Header.m_Type = Enlighten::kDirectionalLight;
    // The direction is the way the light travels, so an upward normal meets it at cosine 0.8. Red
    // gives 0.8 × 1 and blue 0.8 × 0.25 = 0.2, the same at all six points.
    const float sunDirection[4] = {0.6f, -0.8f, 0, 1}, sunColour[4] = {1, 0.5f, 0.25f, 1};
    memcpy(sun.m_Direction, sunDirection, 16);
    memcpy(sun.m_Colour, sunColour, 16);
    sun.m_VisibilityIndex = -1;
    // The spot light has to go first, or its light would add to the sun's.
    m.manager->EnqueueRemoveLight(Geo::GeoGuid::Make(1, 1));
    m.manager->EnqueueCommand(Enlighten::UpdateLightCommandGeneric<Enlighten::DirectionalLight>(Geo::GeoGuid::Make(2, 2), sun, Trailer(true)));
    m.manager->Update();
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_NEAR(0.8f, system->GetInputLighting()[4 * i], 1e-6f);
        EXPECT_NEAR(0.2f, system->GetInputLighting()[4 * i + 2], 1e-6f);
    }
}

// A probe's harmonics are the sum over the points it sees of the basis in the entry's direction
// times the point's outgoing light times the solid angle. The test repeats that sum from the
// system's own results.
TEST(SolverTests, ProbeHarmonicsAreTheWeightedDirectionalTermsOfThePointsTheySee)
{
    Manager m;
    std::vector<InputPoint> points;
    std::vector<std::vector<Pair>> pairs;
    FacingPatches(points, pairs);
    EnlightenTest::SystemData data;
    EnlightenTest::BuildSystem(data, kSystem, points, pairs, 8, 1, OneTexelPerPoint(8));
    Enlighten::CpuSystem* system = AddSystem(*m.manager, data, nullptr, nullptr, Enlighten::kTextureFormatRGB9E5);
    Albedo albedo(*m.manager, data, std::vector<float>(24, 0.5f));
    const float position[3] = {0.5f, 2.0f, 0.5f}, colour[3] = {1, 1, 1};
    const float samples[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    SendPointLight(*m.manager, Geo::GeoGuid::Make(9, 9), position, colour, 10.0f, samples);

    // Two probes between the patches: the first sees points 0 and 5, the second point 3.
    struct Entry { uint32_t system, point; float solidAngle, direction[3]; };
    // system is an index into the core's list of system GUIDs, which holds one here, so it is 0.
    // The struct is copied as raw bytes, so its field order and its 24 bytes are part of the
    // format.
    const Entry entries[3] = {{0, 0, 0.4f, {0, -1, 0}}, {0, 5, 0.3f, {0.6f, 0.8f, 0}}, {0, 3, 1.1f, {0, -0.6f, 0.8f}}};
    // Probe p owns the entries from offsets[p] up to offsets[p + 1]: entries 0 and 1 for the first
    // probe and entry 2 for the second. The last 0 is padding.
    const uint32_t offsets[4] = {0, 2, 3, 0};   // probeCount + 1, padded to 16 bytes
    std::vector<uint8_t> block(sizeof(offsets) + sizeof(entries));
    memcpy(block.data(), offsets, sizeof(offsets));
    memcpy(block.data() + sizeof(offsets), entries, sizeof(entries));
    Enlighten::RadProbeSetCore core = {};
    core.m_ProbeSetId = Geo::GeoGuid::Make(0x77, 0);
    core.m_ProbeCount = 2;
    Enlighten::SetBlockData(core.m_Entries, block.data(), int32_t(block.size()));
    Enlighten::SetBlockData(core.m_Systems, &kSystem, 16);
    // Filled with -1 so that a coefficient the solver did not write stands out.
    std::vector<float> output(2 * 27, -1.0f);
    ASSERT_TRUE(m.manager->AddProbeSet(m.manager->AllocateProbeSet(&core, nullptr, output.data())));

    // Enough passes for the bounce to settle, so it makes no difference whether the probes read it
    // before or after a pass renews it.
    for (int pass = 0; pass < 50; ++pass)
        m.manager->Update();

    for (int probe = 0; probe < 2; ++probe)
    {
        SphericalHarmonicsL2 expected;
        expected.SetZero();
        for (uint32_t e = offsets[probe]; e < offsets[probe + 1]; ++e)
        {
            const Entry& entry = entries[e];
            float basis[9];
            EvaluateSHBasis(Vector3f(entry.direction[0], entry.direction[1], entry.direction[2]), basis);
            for (int c = 0; c < 3; ++c)
            {
                const size_t j = entry.point;
                // Light leaving the point: its albedo times direct light plus bounce. Point 5
                // faces away from the lamp, so its part is bounce alone.
                const float radiance = albedo.Rho(j, c) * (system->GetInputLighting()[4 * j + c] + system->GetBounce()[3 * j + c]);
                for (int k = 0; k < 9; ++k)
                    expected.GetCoefficient(c, k) += basis[k] * kSHDirectionalNormalization[k] * radiance * entry.solidAngle;
            }
        }
        // The output must follow the float order of SphericalHarmonicsL2, 27 floats a probe.
        for (int i = 0; i < 27; ++i)
            EXPECT_NEAR(expected.GetPtr()[i], output[size_t(probe) * 27 + size_t(i)], 1e-5f) << "probe " << probe << " float " << i;
    }
    Enlighten::FreeBlock(core.m_Entries);
    Enlighten::FreeBlock(core.m_Systems);
}

TEST(SolverTests, MalformedDataIsRefusedWhenTheSystemIsMade)
{
    Manager m;
    std::vector<InputPoint> points(2, InputPoint {{0, 0, 0}, {0, 1, 0}, 1, 0});
    struct Case
    {
        const char* name;
        std::vector<std::vector<Pair>> pairs;
        std::vector<Enlighten::TexelWeights> texels;
        // Whether CreateSystem and then SetSolutionSpace are expected to accept the data. When
        // system is false the loop goes on before space is looked at.
        bool system, space;
        // 0 with an empty list means that no visibility is stored.
        uint32_t directions = 0;
        std::vector<float> distances = {};
    };
    const float inf = INFINITY;
    // Bad pairs and distances are caught when the system is made. A bad texel reference comes up
    // only when the core meets the points, so that case has a system but no space. Distances are
    // counted as points × directions: two points with 2 directions need 4, and with 3 directions
    // they need 6, so 4 are too few.
    const std::vector<Case> cases = {
        {"well formed", {{{1, 0.1f}}, {{0, 0.1f}}}, OneTexelPerPoint(2), true, true},
        {"pair names a missing point", {{{2, 0.1f}}, {}}, OneTexelPerPoint(2), false, false},
        {"form factor not finite", {{{1, std::nanf("")}}, {}}, OneTexelPerPoint(2), false, false},
        {"texel names a missing point", {{}, {}}, {Enlighten::TexelWeights {{0, -1, -1, -1}, {1, 0, 0, 0}}, Enlighten::TexelWeights {{5, -1, -1, -1}, {1, 0, 0, 0}}}, true, false},
        {"distances, open and blocked", {{}, {}}, OneTexelPerPoint(2), true, true, 2, {inf, 0.0f, 3.5f, inf}},
        {"a distance NaN", {{}, {}}, OneTexelPerPoint(2), false, false, 2, {inf, std::nanf(""), 1.0f, 1.0f}},
        {"a distance below 0", {{}, {}}, OneTexelPerPoint(2), false, false, 2, {inf, -1.0f, 1.0f, 1.0f}},
        {"fewer distances than the directions ask", {{}, {}}, OneTexelPerPoint(2), false, false, 3, {1.0f, 1.0f, 1.0f, 1.0f}},
        {"more directions than a point may have", {{}, {}}, OneTexelPerPoint(2), false, false, Enlighten::kMaxVisibilityDirections + 1, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EnlightenTest::SystemData data;
        EnlightenTest::BuildSystem(data, kSystem, points, c.pairs, 2, 1, c.texels, c.directions, c.distances);
        Enlighten::CpuSystem* system = m.manager->CreateSystem(data.workspace, data.visibility);
        EXPECT_EQ(c.system, system != nullptr);
        if (!system)
            continue;
        Enlighten::SolutionSpace* space = m.manager->AllocateSolutionSpace(data.core, nullptr, nullptr, Enlighten::kTextureFormatRGB9E5);
        ASSERT_NE(nullptr, space);
        EXPECT_EQ(c.space, system->SetSolutionSpace(space));
        // A refused space is still owned here; an accepted one goes with the system.
        if (!c.space)
            space->Release();
        // This system was never added to the manager, so it is released by hand.
        system->Release();
    }
    // A visibility header whose point count disagrees with the workspace.
    EnlightenTest::SystemData data;
    // Three pair lists for two points make the visibility data claim three points.
    EnlightenTest::BuildSystem(data, kSystem, points, {{}, {}, {}}, 2, 1, OneTexelPerPoint(2));
    EXPECT_EQ(nullptr, m.manager->CreateSystem(data.workspace, data.visibility));
}

// The light entering the solve was never occluded: a point behind a wall took the sun, a lamp
// behind it and the whole sky. With stored visibility each reaches a point only where it is open.
TEST(SolverTests, StoredVisibilityShadowsTheLightsAndTheSkyOfEachPoint)
{
    Manager m;
    // Three floor points facing up. 0: open; 1: a wall 2 away towards +x (every direction with
    // x > 0 blocked there); 2: a roof 1 above (every upward direction blocked at 1).
    const uint32_t count = 256;
    // The same function and count as the solver uses, so that distance k belongs to the same
    // direction on both sides.
    std::vector<float> table(count * 3);
    for (uint32_t k = 0; k < count; ++k)
        Enlighten::VisibilityDirection(k, count, &table[3 * k]);
    std::vector<InputPoint> points;
    std::vector<float> distances;
    for (int i = 0; i < 3; ++i)
    {
        // The points are 10 apart along x. No pairs are given, so nothing but the stored distances
        // can shade them.
        points.push_back(InputPoint {{float(10 * i), 0, 0}, {0, 1, 0}, 1.0f, 0});
        for (uint32_t k = 0; k < count; ++k)
        {
            const float* d = &table[3 * k];
            const float open = d[1] <= 0.0f ? 0.0f : INFINITY;
            // Distance along the ray to a plane: 2 / x for the wall and 1 / y for the roof, so a
            // ray with x = 0.5 meets the wall at 4. The distances of one point follow each other,
            // 256 a point.
            distances.push_back(i == 1 && d[0] > 0.0f && d[1] > 0.0f ? 2.0f / d[0] : (i == 2 && d[1] > 0.0f ? 1.0f / d[1] : open));
        }
    }
    EnlightenTest::SystemData data;
    EnlightenTest::BuildSystem(data, kSystem, points, std::vector<std::vector<Pair>>(3), 3, 1, OneTexelPerPoint(3), count, distances);
    EnlightenTest::TestGpuTexture irradiance(Enlighten::kTextureFormatRGB9E5, 3, 1);
    Enlighten::CpuSystem* system = AddSystem(*m.manager, data, &irradiance, nullptr, Enlighten::kTextureFormatRGB9E5);

    // A sun from +x, 45 degrees up: the wall's point and the roofed one are in its shadow.
    Enlighten::DirectionalLight sun = {};
    sun.m_Header.m_Type = Enlighten::kDirectionalLight;
    // The light travels down and towards -x, so the direction looked up for it is the opposite
    // one, (0.707, 0.707, 0). The wall and the roof both store a finite distance there, and a
    // directional light needs an open one.
    const float sunDirection[4] = {-std::sqrt(0.5f), -std::sqrt(0.5f), 0, 1}, white[4] = {1, 1, 1, 1};
    memcpy(sun.m_Direction, sunDirection, 16);
    memcpy(sun.m_Colour, white, 16);
    sun.m_VisibilityIndex = -1;
    m.manager->EnqueueCommand(Enlighten::UpdateLightCommandGeneric<Enlighten::DirectionalLight>(Geo::GeoGuid::Make(2, 2), sun, Trailer(true)));
    // A uniform sky: the roofed point sees none of it, the wall's half, the open one all.
    const int n = 8;
    std::vector<float> cube(6 * n * n * 4, 1.0f);
    m.manager->EnqueueUpdateEnvironment(Geo::GeoGuid::Make(0, 8), n, cube.data());
    m.manager->Update();
    // The cosine of 45 degrees with a white sun; the shadowed points must get exactly 0, not
    // merely little.
    EXPECT_NEAR(std::sqrt(0.5f), system->GetInputLighting()[0], 1e-5f);
    EXPECT_EQ(0.0f, system->GetInputLighting()[4 * 1]);
    EXPECT_EQ(0.0f, system->GetInputLighting()[4 * 2]);
    // The texture holds sky and bounce. The sun is not part of it, as direct light shows only in
    // the input lighting.
    const float sky[3] = {UnpackRGB9E5(irradiance.texels[0]).r, UnpackRGB9E5(irradiance.texels[1]).r, UnpackRGB9E5(irradiance.texels[2]).r};
    EXPECT_NEAR(1.0f, sky[0], 5e-3f);
    EXPECT_NEAR(0.5f, sky[1], 0.03f);   // the sampled half of a cosine-weighted hemisphere
    EXPECT_EQ(0.0f, sky[2]);

    // A lamp 1.5 towards +x of the wall's point stands before the wall and reaches it; moved to
    // 3 it stands behind the wall and does not. The roof hides a lamp 2 above the roofed point.
    m.manager->EnqueueRemoveLight(Geo::GeoGuid::Make(2, 2));
    // Sun and sky are both gone from here on, so what the points receive comes from the lamp.
    m.manager->EnqueueRemoveEnvironment(Geo::GeoGuid::Make(0, 8));
    float samples[16];
    for (float& sample : samples)
        sample = 1.0f;
    const float colour[3] = {1, 1, 1};
    for (const float x : {1.5f, 3.0f})
    {
        // At x = 1.5 the lamp is 1.58 away and the wall lies about 2.11 along that direction, so
        // it is lit. At x = 3 the lamp is 3.04 away and the wall about 2.03, so it is dark. The
        // nearest stored direction makes these wall distances approximate.
        const float lamp[3] = {10.0f + x, 0.5f, 0.0f};
        SendPointLight(*m.manager, Geo::GeoGuid::Make(3, 3), lamp, colour, 20.0f, samples);
        m.manager->Update();
        if (x < 2.0f)
            EXPECT_GT(system->GetInputLighting()[4 * 1], 0.1f);
        else
            EXPECT_EQ(0.0f, system->GetInputLighting()[4 * 1]);
    }
    const float above[3] = {20.0f, 2.0f, 0.0f};
    // The lamp is 20.1 away from the open point, which is why the range is now 40: with 20 the
    // last check would find no light there. For the roofed point the nearest stored direction is
    // almost straight up, with the roof at about 1.004, well before the lamp at 2.
    SendPointLight(*m.manager, Geo::GeoGuid::Make(3, 3), above, colour, 40.0f, samples);
    m.manager->Update();
    EXPECT_EQ(0.0f, system->GetInputLighting()[4 * 2]);
    EXPECT_GT(system->GetInputLighting()[0], 0.0f);
}
