/*
 * Pins down the shape module's behaviour apart from emission: its defaults, the clamping of its
 * fields, its stored layout, the conversion of older data, its bounds, its phases and its link to
 * a mesh's list of users. The storage tests write a module to a stream with a type tree and read
 * it back through the checked reader and, for current data, the stream reader too. Older data
 * comes from a stand-alone struct that writes the same type name at a chosen version with chosen
 * fields, and is read into a module filled beforehand with marker values. Most tests run a table
 * of cases, each on a module of its own so that no state carries over.
 */
#include "Modules/ParticleSystem/Modules/ShapeModule.h"

#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Modules/ParticleSystem/System/ParticleSystemState.h"
#include "Modules/ParticleSystem/System/ParticleSystemTestTypes.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace
{
    // Looks at direct children only and returns the first of that name. When there is none it
    // returns a null iterator, which lets callers test for absence with IsNull.
    TypeTreeIterator FindChild(const TypeTreeIterator& parent, const char* name)
    {
        for (TypeTreeIterator child = parent.Children(); !child.IsNull(); child = child.Next())
            if (std::string(child.Name()) == name)
                return child;
        return TypeTreeIterator();
    }

    // The module as older versions stored it: only the fields a case names, at its version.
    struct OldShape
    {
        // Version 4 is the default, so a case sets the version only when it is about another one.
        int16_t version = 4;
        int32_t type = kShapeCone;
        float radiusThickness = 1.0f;
        bool plainRadius = false;  // version 3: "radius" as a float, "arc" only with plainArc
        float radiusValue = 1.0f;
        bool plainArc = false;
        float arcValue = 360.0f;
        MultiModeParameter arc{kMemDefault, true};
        // The write flags decide whether a field reaches the stream at all, so a case can tell an
        // absent field from one stored with its default.
        bool writeMeshScale = false;
        float meshScale = 1.0f;
        bool writeRandomDirection = false;
        bool randomDirection = false;

        OldShape() { arc.Reset(360.0f); }
        // The same type name as the real module, so that the stored data reads as one.
        static const char* GetTypeString() { return "ShapeModule"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The version goes first, before the fields it applies to.
            transfer.SetVersion(version);
            transfer.Transfer(type, "type");
            transfer.Transfer(radiusThickness, "radiusThickness");
            // Without plainRadius no radius is written in any form, and the module read keeps its
            // own.
            if (plainRadius)
                transfer.Transfer(radiusValue, "radius");
            // Only to be set together with plainRadius: alone, it would put two fields named "arc"
            // in the stream, the float here and the parameter below.
            if (plainArc)
                transfer.Transfer(arcValue, "arc");
            if (!plainRadius)
                transfer.Transfer(arc, "arc");
            if (writeMeshScale)
                transfer.Transfer(meshScale, "m_MeshScale");
            if (writeRandomDirection)
                transfer.Transfer(randomDirection, "randomDirection");
        }
    };

    // Fills two fields with marker values before reading. A scale of 7 afterwards means that
    // neither the data nor the conversion touched it, and a thickness of 0.5 is a result no case
    // expects, so a leftover cannot pass for a converted value.
    void ReadOld(OldShape& old, ShapeModule& read)
    {
        Stored stored = Store(old);
        read.m_Scale = Vector3f(7.0f, 7.0f, 7.0f);
        read.radiusThickness = 0.5f;
        CheckedReadValue(stored, read);
    }

    // Compares the value's bytes at each byte offset, so no knowledge of the layout or its
    // alignment is needed. The bound is written as i + 4 <= size because size - 4 would wrap
    // around for a stream shorter than four bytes.
    size_t CountFloat(const Stored& stored, float value)
    {
        size_t found = 0;
        for (size_t i = 0; i + 4 <= stored.bytes.size(); ++i)
            found += std::memcmp(stored.bytes.data() + i, &value, 4) == 0 ? 1 : 0;
        return found;
    }
}

TEST(ShapeModuleTests, ANewModuleHasItsDefaults)
{
    ShapeModule shape(kMemParticles);
    EXPECT_TRUE(shape.enabled);
    EXPECT_EQ(kShapeCone, shape.type);
    EXPECT_EQ(1.0f, shape.radius.value);
    EXPECT_EQ(25.0f, shape.angle);
    EXPECT_EQ(5.0f, shape.length);
    EXPECT_EQ(360.0f, shape.arc.value);
    EXPECT_EQ(kMultiModeRandom, shape.arc.mode);
    EXPECT_EQ(1.0f, shape.arc.speed.scalar);
    EXPECT_EQ(1.0f, shape.m_Scale.x);
    EXPECT_EQ(1.0f, shape.m_Scale.z);
    EXPECT_EQ(kTextureClipAlpha, shape.m_TextureClipChannel);
    EXPECT_TRUE(shape.m_UseMeshColors);
    // All four lanes start from seed 0's state; seeding spreads them by 367.
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(0u, shape.m_Random.x[k]);
        EXPECT_EQ(1900727103u, shape.m_Random.w[k]);
    }
    ParticleSystemReadOnlyState settings(kMemParticles);
    settings.randomSeed = 0;
    shape.ResetRandomAndPhases(settings);
    EXPECT_EQ(0u, shape.m_Random.x[0]);
    // Lane k starts at the seed plus 367 k, which for seed 0 gives 0, 367, 734 and 1101.
    EXPECT_EQ(367u, shape.m_Random.x[1]);
    EXPECT_EQ(734u, shape.m_Random.x[2]);
    EXPECT_EQ(1101u, shape.m_Random.x[3]);

    // Reset keeps the references.
    shape.m_Texture.SetInstanceID(42);
    // Changed along with the texture, so that the reset has one field to restore and one to leave
    // alone.
    shape.type = kShapeBox;
    shape.Reset();
    EXPECT_EQ(kShapeCone, shape.type);
    EXPECT_EQ(42, shape.m_Texture.GetInstanceID());
}

TEST(ShapeModuleTests, EveryTransferKeepsFieldsInRange)
{
    struct Case
    {
        const char* name;
        std::function<void(ShapeModule&)> set;
        std::function<bool(const ShapeModule&)> expect;
    };
    // Each case puts one value out of range, or a few related ones, and the exact comparison works
    // because the result is the limit itself. The NaN case needs care when the clamp is changed:
    // NaN compares false with both limits, so a clamp that only replaces values found too low or
    // too high would let it through. The box thickness is clamped for each axis by itself: (-1,
    // 0.5, 3) becomes (0, 0.5, 1).
    const Case cases[] = {
        {"type 25", [](ShapeModule& s) { s.type = 25; }, [](const ShapeModule& s) { return s.type == kShapeSpriteRenderer; }},
        {"type -3", [](ShapeModule& s) { s.type = -3; }, [](const ShapeModule& s) { return s.type == kShapeSphere; }},
        {"angle 120", [](ShapeModule& s) { s.angle = 120.0f; }, [](const ShapeModule& s) { return s.angle == 90.0f; }},
        {"length -2", [](ShapeModule& s) { s.length = -2.0f; }, [](const ShapeModule& s) { return s.length == 0.0f; }},
        {"donut 0", [](ShapeModule& s) { s.donutRadius = 0.0f; }, [](const ShapeModule& s) { return s.donutRadius == 0.0001f; }},
        {"radius 0", [](ShapeModule& s) { s.radius.value = 0.0f; }, [](const ShapeModule& s) { return s.radius.value == 0.0001f; }},
        {"radius NaN", [](ShapeModule& s) { s.radius.value = __builtin_nanf(""); }, [](const ShapeModule& s) { return s.radius.value == 0.0001f; }},
        {"arc 400", [](ShapeModule& s) { s.arc.value = 400.0f; }, [](const ShapeModule& s) { return s.arc.value == 360.0f; }},
        {"mode 9", [](ShapeModule& s) { s.arc.mode = 9; }, [](const ShapeModule& s) { return s.arc.mode == kMultiModeBurstSpread; }},
        {"spread 2", [](ShapeModule& s) { s.m_MeshSpawn.spread = 2.0f; }, [](const ShapeModule& s) { return s.m_MeshSpawn.spread == 1.0f; }},
        {"uv 12", [](ShapeModule& s) { s.m_TextureUVChannel = 12; }, [](const ShapeModule& s) { return s.m_TextureUVChannel == 7; }},
        {"clip -1", [](ShapeModule& s) { s.m_TextureClipChannel = -1; }, [](const ShapeModule& s) { return s.m_TextureClipChannel == 0; }},
        {"thickness", [](ShapeModule& s) { s.boxThickness = Vector3f(-1.0f, 0.5f, 3.0f); },
         [](const ShapeModule& s) { return s.boxThickness.x == 0.0f && s.boxThickness.y == 0.5f && s.boxThickness.z == 1.0f; }},
        {"amounts", [](ShapeModule& s) { s.randomDirectionAmount = 2.0f; s.randomPositionAmount = -1.0f; },
         [](const ShapeModule& s) { return s.randomDirectionAmount == 1.0f && s.randomPositionAmount == 0.0f; }},
    };
    for (const Case& c : cases)
    {
        ShapeModule written(kMemParticles);
        c.set(written);
        // The stream holds the value from before the clamp, so the two readers below have to bring
        // it into range themselves.
        Stored stored = Store(written);
        EXPECT_TRUE(c.expect(written)) << c.name << ": the write leaves the value in range in memory";
        for (int pass = 0; pass < 3; ++pass)
        {
            ShapeModule read(kMemParticles);
            if (pass == 0)
                CheckedReadValue(stored, read);
            else if (pass == 1)
                StreamReadValue(stored, read);
            else
            {
                // A remapper visits the references and brings no stored values, so the bad value
                // is set directly and the transfer alone has to correct it.
                c.set(read);
                PPtrRemapper remapper(0, false);
                read.Transfer(remapper);
            }
            EXPECT_TRUE(c.expect(read)) << c.name << " pass " << pass;
        }
    }
    // What goes out is the value as it was.
    ShapeModule steep(kMemParticles);
    // The angle goes into the stream as 120 and is 90 in memory afterwards, which shows that the
    // clamp runs after the write. Clamping first would leave no 120 to count.
    steep.angle = 120.0f;
    EXPECT_EQ(1u, CountFloat(Store(steep), 120.0f));
    EXPECT_EQ(90.0f, steep.angle);
}

TEST(ShapeModuleTests, TheStoredLayout)
{
    ShapeModule shape(kMemParticles);
    // Bare instance IDs with no objects behind them, as only the numbers are stored and compared.
    shape.m_Texture.SetInstanceID(5);
    shape.m_SkinnedMeshRenderer = 9;
    Stored stored = Store(shape);
    const TypeTreeIterator root = stored.tree.Root();
    EXPECT_EQ(6, root.GetNode().m_Version);
    // The fields in stream order. A new, moved or renamed field changes the stored format and
    // fails here, so a change to this list goes together with the module's version and its
    // conversions.
    const char* order[] = {"enabled", "type", "angle", "length", "boxThickness", "radiusThickness", "donutRadius", "m_Position", "m_Rotation",
                           "m_Scale", "placementMode", "m_MeshMaterialIndex", "m_MeshNormalOffset", "m_MeshSpawn", "m_Mesh", "m_MeshRenderer",
                           "m_SkinnedMeshRenderer", "m_Sprite", "m_SpriteRenderer", "m_UseMeshMaterialIndex", "m_UseMeshColors",
                           "alignToDirection", "m_Texture", "m_TextureClipChannel", "m_TextureClipThreshold", "m_TextureUVChannel",
                           "m_TextureColorAffectsParticles", "m_TextureAlphaAffectsParticles", "m_TextureBilinearFiltering",
                           "randomDirectionAmount", "sphericalDirectionAmount", "randomPositionAmount", "radius", "arc"};
    TypeTreeIterator child = root.Children();
    for (const char* name : order)
    {
        // An assert and not an expect, because the name of a null iterator would be read next.
        ASSERT_FALSE(child.IsNull()) << name;
        EXPECT_EQ(std::string(name), child.Name());
        child = child.Next();
    }
    // Nothing may follow the last name, so an added field is noticed too.
    EXPECT_TRUE(child.IsNull());
    // The module keeps this reference as a plain instance ID, yet the stored type has to be that
    // of a reference.
    EXPECT_EQ(std::string("PPtr<SkinnedMeshRenderer>"), FindChild(root, "m_SkinnedMeshRenderer").Type());
    EXPECT_EQ(std::string("PPtr<Texture2D>"), FindChild(root, "m_Texture").Type());
    EXPECT_EQ(std::string("MultiModeParameter"), FindChild(root, "radius").Type());
    EXPECT_TRUE(FindChild(FindChild(root, "m_MeshSpawn"), "value").IsNull()) << "the mesh spawn has no value";
    EXPECT_FALSE(FindChild(FindChild(root, "arc"), "value").IsNull());
    EXPECT_NE(0u, FindChild(root, "alignToDirection").GetNode().m_MetaFlag & 0x4000) << "aligned after the three flags";

    // Both readers bring back what was written.
    shape.type = kShapeDonut;
    shape.arc.mode = kMultiModePingPong;
    shape.m_Position = Vector3f(1.0f, 2.0f, 3.0f);
    // Stored again, as the first stream was written before these changes. The values differ from a
    // new module's, so a reader that skipped them would fail.
    stored = Store(shape);
    for (int pass = 0; pass < 2; ++pass)
    {
        ShapeModule read(kMemParticles);
        pass == 0 ? CheckedReadValue(stored, read) : StreamReadValue(stored, read);
        EXPECT_EQ(kShapeDonut, read.type) << pass;
        EXPECT_EQ(kMultiModePingPong, read.arc.mode);
        EXPECT_EQ(3.0f, read.m_Position.z);
        EXPECT_EQ(9, read.m_SkinnedMeshRenderer) << pass;
    }
}

TEST(ShapeModuleTests, OlderVersionsConvert)
{
    struct Case
    {
        const char* name;
        std::function<void(OldShape&)> set;
        std::function<void(const ShapeModule&)> check;
    };
    // The conversions depend on the version. A shell type at version 4 becomes the plain shape
    // with thickness 0, even where 0.8 was stored, while at version 6 the same number is left as
    // it is. A hemisphere at version 5 loses its arc of 90 and its loop mode, while a cone at that
    // version keeps its arc. The box without sizes expects 1 and not the marker 7, so its scale is
    // written even when the data holds no sizes; the sphere's scale is left alone.
    const Case cases[] = {
        {"v4 shell",
         [](OldShape& o) { o.type = kShapeSphereShell; o.radiusThickness = 0.8f; },
         [](const ShapeModule& s) { EXPECT_EQ(kShapeSphere, s.type); EXPECT_EQ(0.0f, s.radiusThickness); }},
        {"v4 circle edge",
         [](OldShape& o) { o.type = kShapeCircleEdge; },
         [](const ShapeModule& s) { EXPECT_EQ(kShapeCircle, s.type); EXPECT_EQ(0.0f, s.radiusThickness); }},
        {"v4 cone shell",
         [](OldShape& o) { o.type = kShapeConeShell; },
         [](const ShapeModule& s) { EXPECT_EQ(kShapeCone, s.type); EXPECT_EQ(0.0f, s.radiusThickness); }},
        {"v6 keeps a shell number",
         [](OldShape& o) { o.version = 6; o.type = kShapeConeShell; },
         [](const ShapeModule& s) { EXPECT_EQ(kShapeConeShell, s.type); EXPECT_EQ(1.0f, s.radiusThickness); }},
        {"v3 float radius",
         [](OldShape& o) { o.version = 3; o.plainRadius = true; o.radiusValue = 2.5f; },
         [](const ShapeModule& s) {
             // A bare float becomes a whole parameter: the stored 2.5 is its value, and mode,
             // spread and speed take their defaults. This case stores no arc, which has to come
             // out as a full 360.
             EXPECT_EQ(2.5f, s.radius.value);
             EXPECT_EQ(360.0f, s.arc.value);
             EXPECT_EQ(kMultiModeRandom, s.radius.mode);
             EXPECT_EQ(0.0f, s.arc.spread);
             EXPECT_EQ(1.0f, s.radius.speed.scalar);
         }},
        {"v3 small radius, wide arc",
         [](OldShape& o) { o.version = 3; o.plainRadius = true; o.radiusValue = 0.0f; o.plainArc = true; o.arcValue = 500.0f; },
         [](const ShapeModule& s) { EXPECT_EQ(0.0001f, s.radius.value); EXPECT_EQ(360.0f, s.arc.value); }},
        {"v5 hemisphere",
         [](OldShape& o) { o.version = 5; o.type = kShapeHemisphere; o.arc.value = 90.0f; o.arc.mode = kMultiModeLoop; },
         [](const ShapeModule& s) { EXPECT_EQ(360.0f, s.arc.value); EXPECT_EQ(kMultiModeRandom, s.arc.mode); }},
        {"v5 cone",
         [](OldShape& o) { o.version = 5; o.type = kShapeCone; o.arc.value = 90.0f; },
         [](const ShapeModule& s) { EXPECT_EQ(90.0f, s.arc.value); }},
        {"v4 mesh scale",
         [](OldShape& o) { o.type = kShapeMesh; o.writeMeshScale = true; o.meshScale = 2.0f; },
         [](const ShapeModule& s) { EXPECT_EQ(2.0f, s.m_Scale.x); EXPECT_EQ(2.0f, s.m_Scale.y); EXPECT_EQ(2.0f, s.m_Scale.z); }},
        {"v4 box without sizes",
         [](OldShape& o) { o.type = kShapeBox; },
         [](const ShapeModule& s) { EXPECT_EQ(1.0f, s.m_Scale.x); EXPECT_EQ(1.0f, s.m_Scale.z); }},
        {"v4 sphere keeps its scale",
         [](OldShape& o) { o.type = kShapeSphere; },
         [](const ShapeModule& s) { EXPECT_EQ(7.0f, s.m_Scale.x); }},
        {"v2 random direction",
         [](OldShape& o) { o.version = 2; o.plainRadius = true; o.writeRandomDirection = true; o.randomDirection = true; },
         [](const ShapeModule& s) { EXPECT_EQ(1.0f, s.randomDirectionAmount); }},
        {"v2 without random direction",
         [](OldShape& o) { o.version = 2; o.plainRadius = true; },
         [](const ShapeModule& s) { EXPECT_EQ(0.0f, s.randomDirectionAmount); }},
    };
    for (const Case& c : cases)
    {
        // The checks run inside the case's function, which does not print the name, so the trace
        // adds it to their failures.
        SCOPED_TRACE(c.name);
        OldShape old;
        c.set(old);
        ShapeModule read(kMemParticles);
        ReadOld(old, read);
        c.check(read);
    }
}

TEST(ShapeModuleTests, ShapeBounds)
{
    struct Case
    {
        const char* name;
        int32_t type;
        float randomDirection;
        float dMin, dMax;
        Vector3f lo, hi;
        float dMinAfter, dMaxAfter;
    };
    // With radius 2 the sphere reaches 2, and 5 after travelling 3. The box grows along z only, to
    // 0.5 + 3 = 3.5. With random directions it grows by the farthest travel on all sides, 0.5 + 2
    // = 2.5, and the distances -1 and 2 come back as their magnitudes 1 and 2. The edge is 0.1
    // thick around its line, so travelling 1 along y takes it to 1.1. The rectangle is flat at z 0
    // and reaches back to -4.
    const Case cases[] = {
        {"sphere", kShapeSphere, 0.0f, 0.0f, 0.0f, {-2, -2, -2}, {2, 2, 2}, 0.0f, 0.0f},
        {"sphere travelling", kShapeSphere, 0.0f, 0.0f, 3.0f, {-5, -5, -5}, {5, 5, 5}, 0.0f, 3.0f},
        {"box toward +z", kShapeBox, 0.0f, 0.0f, 3.0f, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 3.5f}, 0.0f, 3.0f},
        {"box, random direction", kShapeBox, 0.5f, -1.0f, 2.0f, {-2.5f, -2.5f, -2.5f}, {2.5f, 2.5f, 2.5f}, 1.0f, 2.0f},
        {"edge toward +y", kShapeSingleSidedEdge, 0.0f, 0.0f, 1.0f, {-2, -0.1f, -0.1f}, {2, 1.1f, 0.1f}, 0.0f, 1.0f},
        {"rectangle, measured from the origin", kShapeRectangle, 0.0f, -4.0f, 0.0f, {-0.5f, -0.5f, -4}, {0.5f, 0.5f, 0}, -4.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        ShapeModule shape(kMemParticles);
        shape.type = c.type;
        shape.radius.value = 2.0f;
        shape.randomDirectionAmount = c.randomDirection;
        // The limits start the wrong way round, so an axis the call does not write fails the
        // comparison.
        Vector3f lo(9, 9, 9), hi(-9, -9, -9);
        // The distances are passed by reference and may be changed, hence the copies and the check
        // on them below.
        float dMin = c.dMin, dMax = c.dMax;
        shape.GetShapeBounds(lo, hi, Vector3f(1.0f, 1.0f, 1.0f), dMin, dMax);
        for (int a = 0; a < 3; ++a)
        {
            EXPECT_NEAR(c.lo.GetPtr()[a], lo.GetPtr()[a], 1e-5f) << c.name << " axis " << a;
            EXPECT_NEAR(c.hi.GetPtr()[a], hi.GetPtr()[a], 1e-5f) << c.name << " axis " << a;
        }
        EXPECT_EQ(c.dMinAfter, dMin) << c.name;
        EXPECT_EQ(c.dMaxAfter, dMax) << c.name;
    }

    // The shape transform and the emitter scale: a box moved by 1 along x and turned a quarter
    // about z (so its x and y swap), scaled (1, 2, 1), then by an emitter scale of 3 along x.
    ShapeModule shape(kMemParticles);
    shape.type = kShapeBox;
    shape.m_Position = Vector3f(1.0f, 0.0f, 0.0f);
    shape.m_Rotation = Vector3f(0.0f, 0.0f, 90.0f);
    shape.m_Scale = Vector3f(1.0f, 2.0f, 1.0f);
    Vector3f lo, hi;
    float dMin = 0.0f, dMax = 0.0f;
    // The scale makes the half sizes 0.5 and 1 in x and y, and the turn swaps them to 1 and 0.5.
    // The move by 1 puts x at 0 to 2, and the emitter scale of 3 makes that 0 to 6. The order
    // matters: with the emitter scale before the move, x would run from -2 to 4.
    shape.GetShapeBounds(lo, hi, Vector3f(3.0f, 1.0f, 1.0f), dMin, dMax);
    EXPECT_NEAR(0.0f, lo.x, 1e-5f);
    EXPECT_NEAR(6.0f, hi.x, 1e-5f);
    EXPECT_NEAR(-0.5f, lo.y, 1e-5f);
    EXPECT_NEAR(0.5f, hi.y, 1e-5f);
}

TEST(ShapeModuleTests, PhasesAdvanceByTheirSpeed)
{
    ShapeModule shape(kMemParticles);
    shape.arc.speed.Reset(kModeScalar, 2.0f);
    // Two constants advance by the upper one.
    shape.radius.speed.Reset(kModeRandomBetweenScalars, 3.0f);
    // Far from the upper constant, so that using the lower one or the mean of -1 would turn the
    // phase negative and fail.
    shape.radius.speed.minScalar = -5.0f;
    ParticleSystemReadOnlyState settings(kMemParticles);
    ParticleSystemState state;
    for (int i = 0; i < 3; ++i)
        shape.UpdatePhases(settings, state, 0.1f);
    // Three steps of 0.1 at speed 2 give 0.6, and the previous phase is the value after two steps,
    // 0.4. The radius runs at 3 and reaches 0.9, and the mesh spawn at its default speed of 1
    // reaches 0.3.
    EXPECT_NEAR(0.6f, shape.m_ArcPhase, 1e-6f);
    EXPECT_NEAR(0.4f, shape.m_ArcPhasePrev, 1e-6f);
    EXPECT_NEAR(0.9f, shape.m_RadiusPhase, 1e-6f);
    EXPECT_NEAR(0.3f, shape.m_MeshSpawnPhase, 1e-6f);

    // A restart zeroes the current phases and keeps the previous ones.
    shape.ResetRandomAndPhases(settings);
    EXPECT_EQ(0.0f, shape.m_ArcPhase);
    EXPECT_NEAR(0.4f, shape.m_ArcPhasePrev, 1e-6f);
}

TEST(ShapeModuleTests, ADestroyedSystemLeavesItsMeshUsers)
{
    // Declared outside the block so that it outlives the scene and can still be counted once the
    // system is destroyed.
    DependentsList users(nullptr);
    {
        ParticleTestScene scene;
        ParticleSystem& system = scene.Add();
        ShapeModule& shape = system.GetModules().shape;
        // Asserted because the node is dereferenced below.
        ASSERT_TRUE(shape.m_MeshUserNode.has_value()) << "made when the system woke";
        EXPECT_EQ(&system, shape.m_System);
        users.AttachLink(*shape.m_MeshUserNode);
        EXPECT_EQ(1u, users.GetCount());
        // Unlinking takes the module off the list but keeps the node, which can then be attached
        // again.
        shape.UnlinkMeshUser();
        EXPECT_EQ(0u, users.GetCount());
        // Left attached on purpose: the end of the block destroys the system, and that alone has
        // to remove the link.
        users.AttachLink(*shape.m_MeshUserNode);
    }
    EXPECT_EQ(0u, users.GetCount()) << "the module block may outlive the system; the link may not";
}
