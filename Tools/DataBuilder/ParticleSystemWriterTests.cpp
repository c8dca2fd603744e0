// The particle system writer: refused settings, and two systems written into a scene file read
// back by the player's reader, and the shape with its texture reference.
#include "Tools/DataBuilder/ParticleSystemWriter.h"

#include "Modules/ParticleSystem/ForceField/ParticleSystemForceField.h"
#include "Modules/ParticleSystem/ForceField/ParticleSystemForceFieldManager.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemGradients.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Modules/ParticleSystem/Renderer/ParticleSystemRenderer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/WriteReferenceScope.h"
#include "Tools/DataBuilder/WriteRemapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// Each row starts from the default settings, which the check accepts, and breaks one rule, so the
// reason it returns belongs to that rule alone. Rows and reasons pair by index: a new row needs
// its reason at the same place, and the array size and loop bound raised with it. The row goes
// through the check and then the add, which must give the same reason.
TEST(ParticleSystemWriterTests, SettingsTheSystemWouldChangeAreRefused)
{
    const char* const unknown[] = {"WobbleModule"};
    ParticleSystemSettings rows[17];
    // Below the 0.05 second minimum of the duration.
    rows[0].lengthInSec = 0.0f;
    // NaN compares false against both ends of a range, so a test for "below 0 or above 100" would
    // let it through; this row keeps the check written so that NaN fails.
    rows[1].simulationSpeed = std::nanf("");
    // One past the highest stop action, 3.
    rows[2].stopAction = 4;
    rows[3].ringBufferLoopRange = Vector2f(-0.5f, 1.0f);
    // Looping is on by default, so it has to be switched off here for prewarm to be refused.
    rows[4].prewarm = true;
    rows[4].looping = false;
    // Looping stays on in this row, so the only thing wrong with the prewarm is the delay.
    rows[5].prewarm = true;
    rows[5].startDelay = 1.0f;
    rows[6].enabledModules = unknown;
    rows[6].enabledModuleCount = 1;
    // Only the time is given; count, cycles, interval and probability keep valid defaults. 6
    // seconds lies past the default duration of 5.
    const ParticleBurstSettings late[] = {{6.0f}};
    rows[7].bursts = late;
    rows[7].burstCount = 1;
    // The upper end is valid, so the row shows that the lower end of a start range is checked by
    // itself.
    rows[8].startLifetime = {0.0f, 2.0f};
    rows[9].rateOverTime = -1.0f;
    rows[10].shape.type = kShapeMesh;  // without the mesh to emit from
    // The angle keeps its valid 25 degrees; the arc alone, 400 over a limit of 360, brings up the
    // reason the two share.
    rows[11].shape.arc = 400.0f;
    rows[12].shape.scale.y = std::nanf("");
    // The smallest size stays 0, so a largest size of -1 also falls below it.
    rows[13].renderer.maxParticleSize = -1.0f;
    // The first id is valid and the second is one past the last id, 45, so the check has to look
    // at the whole list and not just its start.
    const uint8_t endMarker[] = {0, 46};
    rows[14].renderer.vertexStreams = endMarker;
    rows[14].renderer.vertexStreamCount = 2;
    // One colour key where at least two are needed. The alpha keys are complete, so only the
    // colour count can be at fault.
    const GradientColorKey oneKey[] = {{ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 0.5f}};
    const GradientAlphaKey alphas[] = {{1.0f, 0.0f}, {0.0f, 1.0f}};
    // The mode has to be one that reads the max gradient; with the default mode 0 the short
    // gradient would not be used.
    rows[15].startColor.mode = kGradientModeRandomColor;
    rows[15].startColor.maxGradient = {oneKey, 1, alphas, 2};
    // One past the highest colour mode, 4.
    rows[16].startColor.mode = 5;
    const char* const reasons[] = {
        "the duration must be 0.05 to 100000 seconds", "the simulation speed must be 0 to 100", "an enumerated setting is out of its range",
        "the ring buffer's loop range must lie in 0 to 1", "only a looping system prewarms", "a prewarmed system starts at once",
        "'WobbleModule' is not a module", "a burst's time must lie in the duration", "the start lifetime must be at least 0.0001 seconds",
        "an emission rate must be 0 to 10000000", "a mesh-like shape needs its source (a mesh readable on the CPU)",
        "the shape's angle must be 0 to 90 degrees and its arc 0 to 360", "the shape's position, rotation and scale must be finite",
        "the renderer's smallest size must not be negative and its largest at least the smallest", "a vertex stream id must be 0 to 45",
        "a colour gradient has 2 to 8 colour keys and 2 to 8 alpha keys", "a colour's mode must be 0 to 4"};
    // One game object serves all the rows. That works because a refused add leaves no component
    // behind, which is checked after the loop.
    GameObject& holder = GameObjectUtility::CreateGameObjectWithComponents("Sparks", "Transform", nullptr);
    for (int i = 0; i < 17; ++i)
    {
        EXPECT_EQ(reasons[i], std::string(CheckParticleSystemSettings(rows[i]).c_str()));
        // A new capture for each row, so the count below covers this row's add alone and not the
        // earlier messages.
        TestLogCapture log;
        EXPECT_EQ(nullptr, AddParticleSystem(holder, rows[i]));
        // Asserted rather than expected, as the next line reads the first message and there must
        // be one.
        ASSERT_EQ(1u, log.Count());
        // The logged line is the check's reason behind a prefix naming the game object, so both
        // texts change together.
        EXPECT_EQ(std::string("The particle system of 'Sparks' is not written: ") + reasons[i], log.Messages()[0]);
    }
    EXPECT_EQ(nullptr, holder.FindComponentByTypeIndex(ParticleSystem::GetTypeStatic()));
    // The control for the rows: untouched defaults give no reason, so every refusal above comes
    // from the row's own change.
    EXPECT_TRUE(CheckParticleSystemSettings(ParticleSystemSettings()).empty());
    GameObjectUtility::DestroyObjectFully(&holder);
}

// Writes two game objects into one scene file and reads both systems back. The first moves most
// main settings off their defaults; the second stays near them and adds prewarm and a gradient.
// Steps must keep their order: build, assign every object a place, add them to the writer, write
// the bytes, destroy the originals, open and read.
TEST(ParticleSystemWriterTests, TwoSystemsReadBackFromTheirSceneFile)
{
    // Given to the first system only. The second names no modules, so the read-back expects these
    // two on for the first and off for the second.
    const char* const colour[] = {"ColorModule", "TrailModule"};
    ParticleSystemSettings first;
    first.lengthInSec = 2.5f;
    first.simulationSpeed = 1.5f;
    first.stopAction = 3;
    first.cullingMode = 3;
    first.ringBufferMode = 2;
    first.ringBufferLoopRange = Vector2f(0.25f, 0.75f);
    // Looping may be off and a start delay set because this system does not prewarm.
    first.looping = false;
    // With the automatic seed off the seed below is written, and so can be compared after the
    // read.
    first.autoRandomSeed = false;
    first.randomSeed = 4242;
    first.startDelay = 0.5f;
    first.moveWithTransform = 1;
    first.scalingMode = 2;
    first.enabledModules = colour;
    first.enabledModuleCount = 2;
    first.rateOverTime = 25.0f;
    first.rateOverDistance = 2.0f;
    // The first burst sets every field: at 0.5 s, 10 to 20 particles, repeated without end each
    // 0.25 s at a chance of one half. The second gives only its time and keeps 30 particles and
    // one cycle. Both times lie within the 2.5 second duration.
    const ParticleBurstSettings bursts[] = {{0.5f, {10.0f, 20.0f}, 0, 0.25f, 0.5f}, {1.0f}};
    first.bursts = bursts;
    first.burstCount = 2;
    first.startLifetime = {1.0f, 3.0f};
    first.startSpeed = {4.0f, 4.0f};
    first.startSize = {0.5f, 0.5f};
    first.startRotation = {-1.0f, 1.0f};
    // The colour converts to mode 0 with the minimum and maximum both set to it.
    first.startColor = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);
    first.gravityModifier = 0.5f;
    first.randomizeRotationDirection = 0.5f;
    first.maxNumParticles = 200;
    ParticleSystemSettings second;
    // Valid only because looping stays on and the start delay stays 0 by default.
    second.prewarm = true;
    second.playOnAwake = false;
    // Keys out of time order are stored sorted.
    const GradientColorKey keys[] = {{ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f}, {ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f), 0.0f}};
    const GradientAlphaKey alphas[] = {{1.0f, 0.0f}, {0.25f, 1.0f}};
    // This mode takes its colour from the max gradient, so the plain minimum and maximum colours
    // stay at their white defaults.
    second.startColor.mode = kGradientModeRandomColor;
    // The final true holds each colour up to the next key instead of blending; it is read back as
    // the fixed gradient mode.
    second.startColor.maxGradient = {keys, 2, alphas, 2, true};

    WriteRemapper remapper;
    // The same index goes to each assignment and to the reference scope, which ties the objects'
    // references to this file.
    const int32_t level = remapper.AddFile("level0");
    SerializedFileWriter writer("/data/Data");
    GameObject* objects[2];
    const ParticleSystemSettings* settings[2] = {&first, &second};
    int64_t fileIDs[2];
    for (int k = 0; k < 2; ++k)
    {
        objects[k] = &GameObjectUtility::CreateGameObjectWithComponents(k == 0 ? "Sparks" : "Smoke", "Transform", nullptr);
        ASSERT_NE(nullptr, AddParticleSystem(*objects[k], *settings[k]));
        // The renderer is not asked for by name: it has to arrive with the system, and it is then
        // written as one of the components below.
        ASSERT_NE(nullptr, objects[k]->FindComponentByTypeIndex(ParticleSystemRenderer::GetTypeStatic()));
        // Places are assigned after the add, so the added system and renderer are counted too, and
        // for both game objects before the first object is written, as a game object and its
        // components refer to each other.
        remapper.Assign(objects[k]->GetInstanceID(), level);
        for (int i = 0; i < objects[k]->GetComponentCount(); ++i)
            remapper.Assign(objects[k]->GetComponentPtrAtIndex(i)->GetInstanceID(), level);
    }
    {
        // The scope covers only the adding of objects. It ends with this block, before the writer
        // turns them into bytes.
        WriteReferenceScope scope(remapper, level, writer);
        for (int k = 0; k < 2; ++k)
        {
            writer.AddObject(*objects[k]);
            for (int i = 0; i < objects[k]->GetComponentCount(); ++i)
            {
                Component& component = *objects[k]->GetComponentPtrAtIndex(i);
                // Each component gets its own file ID. Only the particle system's is kept, since
                // that is the object read back.
                const int64_t id = writer.AddObject(component);
                if (component.IsDerivedFrom(ParticleSystem::GetTypeStatic()))
                    fileIDs[k] = id;
            }
        }
    }
    WrittenFile file;
    ASSERT_TRUE(writer.Write(file.bytes));
    // The originals go before the file is opened, so the systems read below cannot lean on the
    // live ones.
    for (GameObject* object : objects)
        GameObjectUtility::DestroyObjectFully(object);

    // Starts after the writing, so it holds only what opening the file and reading the systems
    // log.
    TestLogCapture log;
    ASSERT_TRUE(file.Open());
    for (int k = 0; k < 2; ++k)
    {
        // A new object for the reader to fill: whatever matches the settings afterwards came from
        // the file or from the defaults both share.
        ParticleSystem& read = *CreateObjectFromCode<ParticleSystem>();
        const TypeTree* tree = nullptr;
        bool withTypeTree = true;
        file->ReadObject(fileIDs[k], 0, false, &tree, &withTypeTree, read);
        const ParticleSystemSettings& s = *settings[k];
        const ParticleSystemReadOnlyState& r = read.GetReadOnlyState();
        // The index is printed on failure, as the same checks run for both systems.
        EXPECT_EQ(s.lengthInSec, r.lengthInSec) << k;
        EXPECT_EQ(s.simulationSpeed, r.simulationSpeed);
        EXPECT_EQ(s.stopAction, r.stopAction);
        EXPECT_EQ(s.cullingMode, r.cullingMode);
        EXPECT_EQ(s.ringBufferMode, r.ringBufferMode);
        EXPECT_EQ(s.ringBufferLoopRange.x, r.ringBufferLoopRange.x);
        EXPECT_EQ(s.ringBufferLoopRange.y, r.ringBufferLoopRange.y);
        EXPECT_EQ(s.looping, r.looping);
        EXPECT_EQ(s.prewarm, r.prewarm);
        EXPECT_EQ(s.playOnAwake, r.playOnAwake);
        EXPECT_EQ(s.autoRandomSeed, r.autoRandomSeed);
        // The delay is held as a curve; written as a constant, its value sits in the scalar.
        EXPECT_EQ(s.startDelay, r.startDelay.scalar);
        EXPECT_EQ(s.moveWithTransform, r.moveWithTransform);
        EXPECT_EQ(s.scalingMode, r.scalingMode);
        // The seed is written only when the automatic seed is off, so for the second system there
        // is nothing to compare.
        if (!s.autoRandomSeed)
            EXPECT_EQ(s.randomSeed, r.randomSeed);
        EXPECT_EQ(k == 0, read.GetModules().color.enabled);
        EXPECT_EQ(k == 0, read.GetModules().trail.enabled);
        // Neither system names the shape module; it is on because the shape settings are enabled
        // by default.
        EXPECT_TRUE(read.GetModules().shape.enabled);
        const ParticleSystemEmissionData& emission = read.GetModules().emission.data;
        EXPECT_EQ(s.rateOverTime, emission.rateOverTime.scalar);
        EXPECT_EQ(s.rateOverDistance, emission.rateOverDistance.scalar);
        // Asserted because the loop indexes the read bursts by the written count. For the second
        // system the count is 0 and the loop does not run.
        ASSERT_EQ(s.burstCount, emission.burstCount);
        for (int b = 0; b < s.burstCount; ++b)
        {
            const ParticleSystemEmissionBurst& burst = emission.bursts[b];
            EXPECT_EQ(s.bursts[b].time, burst.time) << b;
            // Equal ends are stored as one constant, where the minimum has no value of its own. So
            // 10 to 20 is checked as minimum 10 and scalar 20, while 30 to 30 compares the scalar
            // twice.
            EXPECT_EQ(s.bursts[b].count.min, burst.countCurve.minMaxState == kModeScalar ? burst.countCurve.scalar : burst.countCurve.minScalar);
            EXPECT_EQ(s.bursts[b].count.max, burst.countCurve.scalar);
            EXPECT_EQ(s.bursts[b].cycleCount, burst.cycleCount);
            EXPECT_EQ(s.bursts[b].repeatInterval, burst.repeatInterval);
            EXPECT_EQ(s.bursts[b].probability, burst.probability);
        }
        const InitialModule& initial = read.GetModules().initial;
        // The rule for a start value worked out again here: 1 to 3 seconds becomes two constants
        // for the first system, 5 to 5 a single one for the second.
        const int lifetimeMode = s.startLifetime.min == s.startLifetime.max ? kModeScalar : kModeRandomBetweenScalars;
        EXPECT_EQ(lifetimeMode, initial.startLifetime.minMaxState);
        EXPECT_EQ(s.startLifetime.max, initial.startLifetime.scalar);
        EXPECT_EQ(s.startSpeed.max, initial.startSpeed.scalar);
        EXPECT_EQ(s.startSize.max, initial.startSize.scalar);
        // The first system's -1 to 1 has a stored minimum; the second's 0 to 0 is a constant, and
        // its scalar stands for both ends.
        EXPECT_EQ(s.startRotation.min, initial.startRotation.minMaxState == kModeScalar ? initial.startRotation.scalar : initial.startRotation.minScalar);
        // The setting's mode numbers are the stored ones, so they compare without a conversion.
        EXPECT_EQ(s.startColor.mode, initial.startColor.minMaxState);
        EXPECT_EQ(s.startColor.maxColor.g, initial.startColor.maxColor.g);
        if (k == 1)
        {
            const Gradient* gradient = initial.startColor.GetMaxGradient();
            // Asserted, since the lines below read through the pointer.
            ASSERT_NE(nullptr, gradient);
            EXPECT_EQ(2, gradient->m_NumColorKeys);
            // The keys were given with blue at time 1 first and orange at time 0 second. After
            // sorting, slot 0 is orange at 0 and slot 1 is blue.
            EXPECT_EQ(0, gradient->ctime[0]);
            // Times are stored in steps of 1/65535, so time 1 becomes 65535.
            EXPECT_EQ(65535, gradient->ctime[1]);
            EXPECT_EQ(0.5f, gradient->keys[0].g);
            EXPECT_EQ(1.0f, gradient->keys[1].b);
            // Colour and alpha keys share the slots: the blue of slot 1 came from a colour key,
            // this 0.25 from the alpha key of the same rank.
            EXPECT_EQ(0.25f, gradient->keys[1].a);
            EXPECT_EQ(kGradientModeFixed, gradient->m_Mode);
            // Random colour: the gradient at the random value, here its ends.
            EXPECT_EQ(ColorRGBA32(255, 128, 0, 255), initial.startColor.Evaluate(0.5f, 0.0f));
            // The time of 0.5 plays no part in this mode; the second argument picks the place. At
            // 1 that is the blue key, with alpha 0.25 times 255, or 63.75, rounded to 64.
            EXPECT_EQ(ColorRGBA32(0, 0, 255, 64), initial.startColor.Evaluate(0.5f, 1.0f));
        }
        EXPECT_EQ(s.gravityModifier, initial.gravityModifier.scalar);
        EXPECT_EQ(s.randomizeRotationDirection, initial.randomizeRotationDirection);
        EXPECT_EQ(s.maxNumParticles, initial.maxNumParticles);
        // The read systems belong to no game object, so each has to be destroyed by itself.
        Object::DestroyObject(&read);
    }
    ExpectNothingLogged(log);
}

// Takes the shorter way of turning the system into bytes in memory and back, without a file or a
// remapper. The texture reference therefore keeps its instance ID and can be compared by it. The
// second half checks how the shape's own switch and the module list combine.
TEST(ParticleSystemWriterTests, TheShapeAndItsTextureReadBack)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(4, 2, kTexFormatRGBA8, 0, 1, 1, nullptr));
    ParticleSystemSettings settings;
    ParticleShapeSettings& shape = settings.shape;
    shape.type = kShapeDonut;
    shape.radius = 2.0f;
    shape.arcMode = kMultiModeBurstSpread;
    shape.arcSpread = 0.25f;
    shape.donutRadius = 0.5f;
    // The lowest thickness allowed, and far from the default of 1, so a value lost on the way
    // would show.
    shape.radiusThickness = 0.0f;
    shape.position = Vector3f(1.0f, 2.0f, 3.0f);
    shape.rotation = Vector3f(0.0f, 90.0f, 0.0f);
    shape.randomPositionAmount = 0.5f;
    shape.alignToDirection = true;
    // The shape only refers to the texture; the test owns it and destroys it at the end, after the
    // systems that point to it.
    shape.texture = texture;
    shape.textureClipChannel = 1;
    shape.textureClipThreshold = 0.25f;
    shape.textureBilinearFiltering = true;
    GameObject& holder = GameObjectUtility::CreateGameObjectWithComponents("Ring", "Transform", nullptr);
    ParticleSystem* written = AddParticleSystem(holder, settings);
    ASSERT_NE(nullptr, written);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    SerializeObjectToBytes(*written, bytes, 0);
    // A second object takes the bytes while the written one is still alive, so the checks must go
    // to this one.
    ParticleSystem& read = *CreateObjectFromCode<ParticleSystem>();
    DeserializeObjectFromBytes(read, bytes, 0);
    const ShapeModule& s = read.GetModules().shape;
    EXPECT_TRUE(s.enabled);
    EXPECT_EQ(kShapeDonut, s.type);
    // Radius and arc are stored with their mode, spread and speed beside the value, which is why
    // these are reached through a member.
    EXPECT_EQ(2.0f, s.radius.value);
    EXPECT_EQ(kMultiModeBurstSpread, s.arc.mode);
    EXPECT_EQ(0.25f, s.arc.spread);
    EXPECT_EQ(0.5f, s.donutRadius);
    EXPECT_EQ(0.0f, s.radiusThickness);
    EXPECT_EQ(3.0f, s.m_Position.z);
    EXPECT_EQ(90.0f, s.m_Rotation.y);
    EXPECT_EQ(0.5f, s.randomPositionAmount);
    EXPECT_TRUE(s.alignToDirection);
    // Compared by ID, as the stored reference is an ID and not a pointer.
    EXPECT_EQ(texture->GetInstanceID(), s.m_Texture.GetInstanceID());
    EXPECT_EQ(1, s.m_TextureClipChannel);
    EXPECT_EQ(0.25f, s.m_TextureClipThreshold);
    EXPECT_TRUE(s.m_TextureBilinearFiltering);
    // Not set by the test: it shows that the default of true is written as well.
    EXPECT_TRUE(s.m_TextureColorAffectsParticles);

    // A shape switched off stays off, unless the module list names it.
    settings.shape.enabled = false;
    ParticleSystem* off = AddParticleSystem(GameObjectUtility::CreateGameObjectWithComponents("Off", "Transform", nullptr), settings);
    ASSERT_NE(nullptr, off);
    EXPECT_FALSE(off->GetModules().shape.enabled);
    // The shape settings still say disabled here, so the module can only be on because of its name
    // in the list.
    const char* const named[] = {"ShapeModule"};
    settings.enabledModules = named;
    settings.enabledModuleCount = 1;
    ParticleSystem* on = AddParticleSystem(GameObjectUtility::CreateGameObjectWithComponents("On", "Transform", nullptr), settings);
    ASSERT_NE(nullptr, on);
    EXPECT_TRUE(on->GetModules().shape.enabled);
    // Only the systems were kept, so their game objects are reached through them; destroying a
    // game object takes its components along.
    GameObjectUtility::DestroyObjectFully(&off->GetGameObject());
    GameObjectUtility::DestroyObjectFully(&on->GetGameObject());
    Object::DestroyObject(&read);
    GameObjectUtility::DestroyObjectFully(&holder);
    Object::DestroyObject(texture);
}

// A mesh shape needs a mesh whose data the CPU can read. The first part gives it one and reads the
// shape back; the second changes one thing at a time on the same settings and expects them to be
// refused.
TEST(ParticleSystemWriterTests, AMeshSourceReadsBackAndAnUnreadableOneIsRefused)
{
    Mesh& mesh = *CreateObjectFromCode<Mesh>();
    const Vector3f vertices[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    ASSERT_TRUE(mesh.SetVertices(vertices, 3));
    // The flag the check asks for. It is switched off and on again below to show that the check
    // looks at the mesh as it is at that moment.
    mesh.SetIsReadable(true);
    ParticleSystemSettings settings;
    ParticleShapeSettings& shape = settings.shape;
    shape.type = kShapeMesh;
    shape.mesh = &mesh;
    shape.placementMode = kMeshPlacementEdge;
    shape.meshSpawnMode = kMultiModePingPong;
    shape.meshSpawnSpread = 0.5f;
    shape.meshSpawnSpeed = 2.0f;
    shape.useMeshMaterialIndex = true;
    // The test gives the mesh no submesh, yet index 3 is accepted: the rule asks only that the
    // index is not negative.
    shape.meshMaterialIndex = 3;
    shape.useMeshColors = false;
    shape.meshNormalOffset = 0.25f;
    GameObject& holder = GameObjectUtility::CreateGameObjectWithComponents("Emitter", "Transform", nullptr);
    ParticleSystem* written = AddParticleSystem(holder, settings);
    ASSERT_NE(nullptr, written);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    SerializeObjectToBytes(*written, bytes, 0);
    ParticleSystem& read = *CreateObjectFromCode<ParticleSystem>();
    DeserializeObjectFromBytes(read, bytes, 0);
    const ShapeModule& s = read.GetModules().shape;
    EXPECT_EQ(kShapeMesh, s.type);
    EXPECT_EQ(mesh.GetInstanceID(), s.m_Mesh.GetInstanceID());
    EXPECT_EQ(kMeshPlacementEdge, s.placementMode);
    EXPECT_EQ(kMultiModePingPong, s.m_MeshSpawn.mode);
    EXPECT_EQ(0.5f, s.m_MeshSpawn.spread);
    // The spawn speed is held as a curve, so the constant is found in its scalar.
    EXPECT_EQ(2.0f, s.m_MeshSpawn.speed.scalar);
    EXPECT_TRUE(s.m_UseMeshMaterialIndex);
    EXPECT_EQ(3, s.m_MeshMaterialIndex);
    EXPECT_FALSE(s.m_UseMeshColors);
    EXPECT_EQ(0.25f, s.m_MeshNormalOffset);

    // The same settings passed above; only the flag differs now, so the refusal comes from it.
    mesh.SetIsReadable(false);
    EXPECT_EQ(std::string("a mesh-like shape needs its source (a mesh readable on the CPU)"), std::string(CheckParticleSystemSettings(settings).c_str()));
    // Restored so that the mesh is valid again and the next refusal can come only from the
    // placement mode.
    mesh.SetIsReadable(true);
    // One past the last placement mode, 2.
    settings.shape.placementMode = 3;
    // Only that there is a reason is checked, not its text.
    EXPECT_NE(std::string(), std::string(CheckParticleSystemSettings(settings).c_str()));
    Object::DestroyObject(&read);
    // The system refers to the mesh, so its game object goes first and the mesh last.
    GameObjectUtility::DestroyObjectFully(&holder);
    Object::DestroyObject(&mesh);
}

// The renderer settings pass through AddParticleSystem to the renderer that comes with the system.
// That renderer, not the system, is written to bytes and read back here.
TEST(ParticleSystemWriterTests, TheRendererReadsBackWithItsMaterialsAndMeshes)
{
    Mesh& mesh = *CreateObjectFromCode<Mesh>();
    const Vector3f vertices[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    ASSERT_TRUE(mesh.SetVertices(vertices, 3));
    const uint16_t indices[3] = {0, 1, 2};
    // Gives the mesh its one submesh. Mesh mode takes only meshes with exactly one, so without
    // indices the settings would not do.
    ASSERT_TRUE(mesh.SetIndices(indices, 3, 0, kPrimitiveTriangles, Mesh::kIndices16Bit, 0));
    Material& material = *CreateObjectFromCode<Material>();
    ParticleSystemSettings settings;
    ParticleRendererWriterSettings& r = settings.renderer;
    r.renderMode = kParticleRenderMesh;
    r.sortMode = kParticleSortByDistance;
    r.maxParticleSize = 2.0f;
    r.renderAlignment = kParticleAlignWorld;
    r.pivot = Vector3f(0, 1, 0);
    r.flip = Vector3f(0.5f, 0, 0);
    // Four ids within 0 to 45, not in one run, so a list cut short or replaced by the built-in
    // layout would be noticed.
    const uint8_t streams[] = {0, 3, 4, 26};
    r.vertexStreams = streams;
    r.vertexStreamCount = 4;
    r.material = &material;
    // The first slot is left empty on purpose: the check after the read expects the mesh to move
    // up into it.
    r.meshes[1] = &mesh;
    r.maskInteraction = kParticleMaskInside;
    GameObject& holder = GameObjectUtility::CreateGameObjectWithComponents("Rocks", "Transform", nullptr);
    // Opened before the add, so it covers the adding, the writing and the loading.
    TestLogCapture log;
    ASSERT_NE(nullptr, AddParticleSystem(holder, settings));
    // The add returns the system, so the renderer has to be looked up on the game object by its
    // type.
    auto& written = *static_cast<ParticleSystemRenderer*>(holder.FindComponentByTypeIndex(ParticleSystemRenderer::GetTypeStatic()));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    SerializeObjectToBytes(written, bytes, 0);
    ParticleSystemRenderer& read = *CreateObjectFromCode<ParticleSystemRenderer>();
    DeserializeObjectFromBytes(read, bytes, 0);
    // Run by hand so that the checks see the renderer as it is after a load from disk, with its
    // mesh references resolved.
    read.AwakeFromLoad(kDidLoadFromDisk);
    const ParticleRendererSettings& s = read.GetSettings();
    EXPECT_EQ(kParticleRenderMesh, s.renderMode);
    EXPECT_EQ(kParticleSortByDistance, s.sortMode);
    EXPECT_EQ(2.0f, s.maxParticleSize);
    EXPECT_EQ(kParticleAlignWorld, s.renderAlignment);
    EXPECT_EQ(Vector3f(0, 1, 0), s.pivot);
    EXPECT_EQ(0.5f, s.flip.x);
    EXPECT_TRUE(s.useCustomVertexStreams);
    // Compared as vectors so that a failure prints both lists in full.
    EXPECT_EQ(std::vector<uint8_t>(streams, streams + 4), std::vector<uint8_t>(s.vertexStreams, s.vertexStreams + 4));
    // The stored list has no length of its own to check; the end marker has to follow directly
    // after the fourth id.
    EXPECT_EQ(kParticleStreamEndOfStreams, s.vertexStreams[4]);
    // Two materials although one was given: the first place is the particles', the second the
    // trails', which stays as the null ID 0.
    ASSERT_EQ(2, read.GetMaterialCount());
    EXPECT_EQ(material.GetInstanceID(), read.GetMaterialID(0));
    EXPECT_EQ(0, read.GetMaterialID(1));
    EXPECT_EQ(&mesh, read.GetResolvedMesh(0)) << "the second reference resolves into the first slot";
    EXPECT_EQ(kParticleMaskInside, read.GetMaskInteraction());
    ExpectNothingLogged(log);
    Object::DestroyObject(&read);
    GameObjectUtility::DestroyObjectFully(&holder);
    Object::DestroyObject(&material);
    Object::DestroyObject(&mesh);
}

namespace
{
    // A game object with the component add makes, written into a scene file and read back into
    // a new T by the player's reader; the caller destroys it.
    template<class T, class Add>
    T& WriteAndReadBackComponent(Add add)
    {
        // The same route as the two-system test, for one component of type T. The type has to
        // match what the callback adds, since it decides both which file ID is kept and what kind
        // of object is created for the read.
        WriteRemapper remapper;
        const int32_t level = remapper.AddFile("level0");
        SerializedFileWriter writer("/data/Data");
        GameObject& object = GameObjectUtility::CreateGameObjectWithComponents("Motion", "Transform", nullptr);
        // Expected, not asserted: an assertion returns without a value on failure, which a
        // function returning a reference cannot do. The helper therefore goes on after a failure.
        EXPECT_TRUE(add(object));
        // Done after the callback, so that the components it added get a place in the file too.
        remapper.Assign(object.GetInstanceID(), level);
        for (int i = 0; i < object.GetComponentCount(); ++i)
            remapper.Assign(object.GetComponentPtrAtIndex(i)->GetInstanceID(), level);
        int64_t fileID = 0;
        {
            WriteReferenceScope scope(remapper, level, writer);
            writer.AddObject(object);
            for (int i = 0; i < object.GetComponentCount(); ++i)
            {
                Component& component = *object.GetComponentPtrAtIndex(i);
                const int64_t id = writer.AddObject(component);
                // Stays 0 when no component is a T, and the last one wins when several are.
                if (component.IsDerivedFrom(T::GetTypeStatic()))
                    fileID = id;
            }
        }
        WrittenFile file;
        EXPECT_TRUE(writer.Write(file.bytes));
        // Destroyed before the read, as nothing of the result may depend on the live object.
        GameObjectUtility::DestroyObjectFully(&object);
        EXPECT_TRUE(file.Open());
        T& read = *CreateObjectFromCode<T>();
        const TypeTree* tree = nullptr;
        bool withTypeTree = true;
        file->ReadObject(fileID, 0, false, &tree, &withTypeTree, read);
        // The file and its bytes end with this function, but the object was created on its own and
        // lives until the caller passes it to DestroyObject.
        return read;
    }

    // One system written and read back.
    ParticleSystem& WriteAndReadBack(const ParticleSystemSettings& settings)
    {
        // The callback holds the settings by reference, which is enough because it runs before
        // this call returns. It turns the new system's pointer into success or failure.
        return WriteAndReadBackComponent<ParticleSystem>([&](GameObject& object) { return AddParticleSystem(object, settings) != nullptr; });
    }

    // Compares the kind of curve, the maximum, the minimum for two constants, and the number and
    // values of the max curve's keys. Key times and the min curve are not compared, so a test that
    // depends on them has to check them itself.
    void ExpectCurve(const ParticleCurveSettings& expected, const MinMaxCurve& read, const char* what)
    {
        // Keys decide first, whatever min and max are: min 0, max -3 with keys is a curve. Without
        // keys, 3 and 3 make one constant and -0.5 and 0.75 a random pick between two.
        const int mode = expected.keys != nullptr ? (expected.minKeys != nullptr ? kModeRandomBetweenCurves : kModeCurve)
                         : expected.min == expected.max ? kModeScalar
                                                        : kModeRandomBetweenScalars;
        EXPECT_EQ(mode, read.minMaxState) << what;
        // The maximum lands in the scalar in every mode: as the constant, as the upper end, or as
        // the factor of the curve.
        EXPECT_EQ(expected.max, read.scalar) << what;
        if (mode == kModeRandomBetweenScalars)
            EXPECT_EQ(expected.min, read.minScalar) << what;
        if (expected.keys != nullptr)
        {
            // These assertions leave only this helper; the test that called it carries on with its
            // next check.
            ASSERT_NE(nullptr, read.GetMaxRecord()) << what;
            ASSERT_EQ(expected.keyCount, read.GetMaxRecord()->curve.GetKeyCount()) << what;
            for (int i = 0; i < expected.keyCount; ++i)
                EXPECT_EQ(expected.keys[i].value, read.GetMaxRecord()->curve.GetKey(i).value) << what;
        }
    }
}

// The four modules that move particles, switched on together and each given a mix of constants,
// pairs and curves. Flags and neighbouring values differ from their defaults where possible, so a
// value stored in the wrong place shows up.
TEST(ParticleSystemWriterTests, TheMotionModulesReadBack)
{
    const char* const modules[] = {"ClampVelocityModule", "InheritVelocityModule", "ForceModule", "VelocityModule"};
    Keyframe ramp[2] = {Keyframe(0.0f, 1.0f), Keyframe(1.0f, 0.5f)};
    ParticleSystemSettings settings;
    settings.enabledModules = modules;
    settings.enabledModuleCount = 4;
    settings.inheritVelocity.mode = 1;
    // Assigned one by one, because the single-value constructor sets both ends. Different ends
    // make this a random pick from -0.5 to 0.75.
    settings.inheritVelocity.curve.min = -0.5f;
    settings.inheritVelocity.curve.max = 0.75f;
    Keyframe fall[2] = {Keyframe(0.0f, 0.0f), Keyframe(1.0f, 1.0f)};
    settings.force.x = 2.0f;
    // Only the maximum is set, since with keys it is the factor: the force along y goes from 0 at
    // birth to 1 times -3, or -3, at the end of the life.
    settings.force.y.max = -3.0f;
    settings.force.y.keys = fall;
    settings.force.y.keyCount = 2;
    settings.force.inWorldSpace = true;
    settings.force.randomizePerFrame = true;
    // Builds a pair of constants. The settings type has constructors, and the only one taking a
    // value sets both ends to it, so the two ends have to be assigned.
    auto between = [](float low, float high) {
        ParticleCurveSettings c;
        c.min = low;
        c.max = high;
        return c;
    };
    ParticleVelocitySettings& velocity = settings.velocity;
    // All three axes are pairs because velocity accepts x, y and z only when they are of one kind.
    // The orbital and radial values are free of that rule and use constants and a curve.
    velocity.x = between(-1.0f, 1.0f);
    velocity.y = between(0.0f, 2.0f);
    velocity.z = between(3.0f, 4.0f);
    velocity.orbitalY = 1.0f;
    velocity.orbitalOffsetX = 1.0f;
    velocity.radial.max = -0.5f;
    velocity.radial.keys = ramp;
    velocity.radial.keyCount = 2;
    velocity.speedModifier = 1.5f;
    velocity.inWorldSpace = true;
    ParticleVelocityLimitSettings& limit = settings.velocityLimit;
    limit.separateAxis = true;
    limit.inWorldSpace = true;
    limit.x.min = 1.0f;
    limit.x.max = 2.0f;
    limit.y = 3.0f;
    // The limits may mix kinds, unlike the velocity axes: a pair for x, a constant for y and here
    // a curve that falls from 4 to 2.
    limit.z.max = 4.0f;
    limit.z.keys = ramp;
    limit.z.keyCount = 2;
    // Not the limit in force while the axes are separate, but it is written and read back all the
    // same.
    limit.magnitude = 3.0f;
    limit.dampen = 0.5f;
    limit.drag = 0.5f;
    limit.multiplyDragByParticleSize = false;
    ParticleSystem& read = WriteAndReadBack(settings);
    const ClampVelocityModule& m = read.GetModules().clampVelocity;
    EXPECT_TRUE(m.enabled);
    EXPECT_TRUE(m.separateAxis);
    EXPECT_TRUE(m.inWorldSpace);
    ExpectCurve(limit.x, m.x, "x");
    ExpectCurve(limit.y, m.y, "y");
    ExpectCurve(limit.z, m.z, "z");
    EXPECT_TRUE(m.z.IsFastForm()) << "rebuilt on load";
    ExpectCurve(limit.magnitude, m.magnitude, "magnitude");
    ExpectCurve(limit.drag, m.drag, "drag");
    EXPECT_EQ(0.5f, m.dampen);
    EXPECT_FALSE(m.multiplyDragByParticleSize);
    // Left at its default of true beside the size flag set to false, so exchanging the two would
    // fail.
    EXPECT_TRUE(m.multiplyDragByParticleVelocity);
    const InheritVelocityModule& inherit = read.GetModules().inheritVelocity;
    EXPECT_TRUE(inherit.enabled);
    EXPECT_EQ(1, inherit.m_Mode);
    ExpectCurve(settings.inheritVelocity.curve, inherit.m_Curve, "inherit");
    const ForceModule& force = read.GetModules().force;
    EXPECT_TRUE(force.enabled && force.inWorldSpace && force.randomizePerFrame);
    ExpectCurve(settings.force.x, force.x, "force x");
    ExpectCurve(settings.force.y, force.y, "force y");
    ExpectCurve(settings.force.z, force.z, "force z");
    const VelocityModule& v = read.GetModules().velocity;
    EXPECT_TRUE(v.enabled && v.inWorldSpace);
    ExpectCurve(velocity.x, v.x, "velocity x");
    ExpectCurve(velocity.y, v.y, "velocity y");
    ExpectCurve(velocity.z, v.z, "velocity z");
    ExpectCurve(velocity.orbitalY, v.orbitalY, "orbital y");
    // Never set, so it has to come back as the constant 0 and not as a neighbour's value.
    ExpectCurve(velocity.orbitalZ, v.orbitalZ, "orbital z");
    ExpectCurve(velocity.orbitalOffsetX, v.orbitalOffsetX, "offset x");
    ExpectCurve(velocity.radial, v.radial, "radial");
    EXPECT_TRUE(v.radial.IsFastForm()) << "rebuilt on load";
    ExpectCurve(velocity.speedModifier, v.speedModifier, "speed modifier");
    Object::DestroyObject(&read);
}

// Reads back the modules that come in two forms, over the life and by speed, and then checks what
// is refused of them. The size and colour settings are held by pointer, so the local objects here
// have to outlive the calls that use them.
TEST(ParticleSystemWriterTests, TheSizeRotationAndColourModulesReadBack)
{
    const char* const modules[] = {"RotationModule", "RotationBySpeedModule", "ColorModule", "ColorBySpeedModule", "SizeModule", "SizeBySpeedModule"};
    Keyframe ramp[2] = {Keyframe(0.0f, 0.0f), Keyframe(1.0f, 1.0f)};
    ParticleSystemSettings settings;
    settings.enabledModules = modules;
    settings.enabledModuleCount = 6;
    ParticleSizeSettings shrink;
    // A factor that grows from 0 to 0.5 of the start size. Without separate axes x stands for all
    // three.
    shrink.x.max = 0.5f;
    shrink.x.keys = ramp;
    shrink.x.keyCount = 2;
    settings.size = &shrink;
    ParticleSizeSettings bySpeed;
    bySpeed.separateAxes = true;
    // Only y differs; x and z keep the factor 1.
    bySpeed.y = 2.0f;
    bySpeed.range = Vector2f(2.0f, 3.0f);
    settings.sizeBySpeed = &bySpeed;
    // With one axis only z counts, in radians a second.
    settings.rotation.z = 1.5f;
    settings.rotationBySpeed.separateAxes = true;
    settings.rotationBySpeed.x.max = 2.0f;
    settings.rotationBySpeed.x.keys = ramp;
    settings.rotationBySpeed.x.keyCount = 2;
    settings.rotationBySpeed.range = Vector2f(1.0f, 4.0f);
    const GradientColorKey keys[2] = {{ColorRGBAf(1, 1, 1), 0.0f}, {ColorRGBAf(1, 0.5f, 0), 1.0f}};
    const GradientAlphaKey alphas[2] = {{1.0f, 0.0f}, {1.0f, 1.0f}};
    ParticleColorSettings fade;
    fade.mode = kGradientModeGradient;
    // The settings keep pointers to these key arrays and do not own them.
    fade.maxGradient = {keys, 2, alphas, 2, false};
    settings.colorOverLifetime = &fade;
    const ParticleColorSettings red(ColorRGBAf(1, 0, 0, 1));
    settings.colorBySpeed = &red;
    settings.colorSpeedRange = Vector2f(0.0f, 10.0f);
    ParticleSystem& read = WriteAndReadBack(settings);
    const ParticleSystemModules& m = read.GetModules();
    EXPECT_TRUE(m.rotation.enabled && m.rotationBySpeed.enabled && m.color.enabled && m.colorBySpeed.enabled);
    EXPECT_FALSE(m.rotation.separateAxes);
    // The setting z is stored in the member called curve, the one the module uses when its axes
    // are not separate.
    ExpectCurve(settings.rotation.z, m.rotation.curve, "rotation z");
    EXPECT_TRUE(m.rotationBySpeed.separateAxes);
    ExpectCurve(settings.rotationBySpeed.x, m.rotationBySpeed.x, "by speed x");
    EXPECT_EQ(Vector2f(1.0f, 4.0f), m.rotationBySpeed.range);
    EXPECT_EQ(kGradientModeGradient, m.color.gradient.minMaxState);
    ASSERT_NE(nullptr, m.color.gradient.GetMaxGradient());
    // At age 1 the gradient is at its second key, where a green of 0.5 times 255, or 127.5,
    // becomes 128.
    EXPECT_EQ(ColorRGBA32(255, 128, 0, 255), m.color.gradient.Evaluate(1.0f, 0.0f));
    // A plain colour is the same at any position, so half way gives full red.
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), m.colorBySpeed.gradient.Evaluate(0.5f, 0.0f));
    EXPECT_EQ(Vector2f(0.0f, 10.0f), m.colorBySpeed.range);
    EXPECT_TRUE(m.size.enabled && m.sizeBySpeed.enabled);
    // For size it is x that goes into the shared curve member, where for rotation it is z.
    ExpectCurve(shrink.x, m.size.curve, "size");
    EXPECT_FALSE(m.size.separateAxes);
    EXPECT_TRUE(m.sizeBySpeed.separateAxes);
    ExpectCurve(bySpeed.y, m.sizeBySpeed.y, "size by speed y");
    EXPECT_EQ(Vector2f(2.0f, 3.0f), m.sizeBySpeed.range);
    Object::DestroyObject(&read);

    ParticleSizeSettings badSize;
    badSize.z = std::nanf("");
    ParticleSizeSettings badRange;
    badRange.range = Vector2f(-1.0f, 2.0f);
    ParticleSystemSettings rows[5];
    // Rows 3 and 4 are filled first, but the reasons follow the row numbers.
    rows[3].size = &badSize;
    rows[4].sizeBySpeed = &badRange;
    // The axes are not separate and no module is switched on in this row, yet x is refused: the
    // values are checked whether or not they are in use.
    rows[0].rotation.x = std::nanf("");
    rows[1].rotationBySpeed.range = Vector2f(-1.0f, 1.0f);
    // The lower end is valid; the NaN at the upper end has to be found by itself.
    rows[2].colorSpeedRange = Vector2f(0.0f, std::nanf(""));
    const char* const reasons[] = {"a rotation must be finite, its curves 1 to 8 finite keys at rising times 0 to 1",
                                   "a speed range must be finite and 0 or above", "a speed range must be finite and 0 or above",
                                   "a size factor must be finite, its curves 1 to 8 finite keys at rising times 0 to 1",
                                   "a speed range must be finite and 0 or above"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(reasons[i], std::string(CheckParticleSystemSettings(rows[i]).c_str())) << i;
}

// One broken value in each row, with no module switched on, since the settings are checked
// regardless. Only the check is called: that the add refuses for the same reason is covered by the
// first test.
TEST(ParticleSystemWriterTests, MotionSettingsTheSystemWouldChangeAreRefused)
{
    // The second time, 0.25, comes before the first, 0.5, and curve keys must rise. Gradient keys
    // differ here: they are sorted instead.
    Keyframe backwards[2] = {Keyframe(0.5f, 1.0f), Keyframe(0.25f, 0.5f)};
    ParticleSystemSettings rows[9];
    rows[0].velocityLimit.magnitude = -1.0f;
    rows[1].velocityLimit.dampen = 2.0f;
    rows[2].velocityLimit.drag = 200000.0f;
    rows[3].velocityLimit.x.keys = backwards;
    rows[3].velocityLimit.x.keyCount = 2;
    rows[4].inheritVelocity.mode = 2;
    // A million, ten times the limit of 100000.
    rows[5].inheritVelocity.curve = 1e6f;
    rows[6].force.z = std::nanf("");
    rows[7].velocity.radial = std::nanf("");
    rows[8].velocity.y.max = 1.0f;  // two constants beside constant x and z
    // Dampen and drag share one reason, and so do the limits and their curves, so a reason can
    // stand for several rows.
    const char* const limitReason = "a velocity limit must be finite and not negative, its curves 1 to 8 finite keys at rising times 0 to 1";
    const char* const dampReason = "the velocity limit's dampen must be 0 to 1 and its drag 0 to 100000";
    const char* const inheritReason =
        "the inherited velocity's mode must be 0 or 1 and its value -100000 to 100000, its curves 1 to 8 finite keys at rising times 0 to 1";
    const char* const reasons[] = {limitReason, dampReason, dampReason, limitReason, inheritReason, inheritReason,
                                   "a force must be finite, its curves 1 to 8 finite keys at rising times 0 to 1",
                                   "a velocity over lifetime must be finite, its curves 1 to 8 finite keys at rising times 0 to 1",
                                   "the velocity over lifetime's x, y and z must be of one kind"};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(reasons[i], std::string(CheckParticleSystemSettings(rows[i]).c_str())) << i;
}

// One sheet with each setting changed and read back, then eleven sheets that break one rule each,
// among them three with a wrong sprite list.
TEST(ParticleSystemWriterTests, TheTextureSheetReadsBackAndSheetsTheSystemWouldChangeAreRefused)
{
    const char* const modules[] = {"UVModule"};
    Keyframe ramp[2] = {Keyframe(0.0f, 0.0f), Keyframe(1.0f, 1.0f)};
    ParticleSystemSettings settings;
    settings.enabledModules = modules;
    settings.enabledModuleCount = 1;
    ParticleTextureSheetSettings& sheet = settings.textureSheet;
    sheet.timeMode = 2;
    sheet.fps = 4.0f;
    ParticleCurveSettings frame;
    // The curve rises to 0.5, half way through the sheet, and so stays under the highest position
    // allowed, 0.9999.
    frame.max = 0.5f;
    frame.keys = ramp;
    frame.keyCount = 2;
    // Held by pointer; left null, the module would keep its own ramp over the sheet.
    sheet.frameOverTime = &frame;
    sheet.startFrame.min = 0.25f;
    sheet.startFrame.max = 0.75f;
    sheet.speedRange = Vector2f(1.0f, 5.0f);
    sheet.tilesX = 4;
    sheet.tilesY = 2;
    sheet.animationType = 1;
    // Row mode 0 is the one that uses the row index. With two rows the index may be 0 or 1, so 1
    // is the highest allowed.
    sheet.rowMode = 0;
    sheet.rowIndex = 1;
    sheet.cycles = 2.0f;
    // Bits 0 and 1: the first two texture-coordinate channels are animated.
    sheet.uvChannelMask = 3;
    ParticleSystem& read = WriteAndReadBack(settings);
    const UVModule& m = read.GetModules().uv;
    EXPECT_TRUE(m.enabled);
    // No sprites were given, so the sheet stays a grid of tiles.
    EXPECT_EQ(kUVModeGrid, m.mode);
    EXPECT_EQ(kUVTimeFramesPerSecond, m.timeMode);
    EXPECT_EQ(4.0f, m.fps);
    ExpectCurve(frame, m.frameOverTime, "frame");
    ExpectCurve(sheet.startFrame, m.startFrame, "start frame");
    EXPECT_EQ(Vector2f(1.0f, 5.0f), m.speedRange);
    EXPECT_EQ(4, m.tilesX);
    EXPECT_EQ(2, m.tilesY);
    EXPECT_EQ(kUVAnimationSingleRow, m.animationType);
    EXPECT_EQ(kUVRowCustom, m.rowMode);
    EXPECT_EQ(1, m.rowIndex);
    EXPECT_EQ(2.0f, m.cycles);
    EXPECT_EQ(3, m.uvChannelMask);
    Object::DestroyObject(&read);

    // Just over the limit of 0.9999: the position must stay below the end of the sheet.
    ParticleCurveSettings last = 1.0f;
    ParticleSystemSettings rows[11];
    Sprite* const missing[2] = {nullptr, nullptr};
    // A count of one with no list at all.
    rows[8].textureSheet.spriteCount = 1;
    rows[9].textureSheet.sprites = missing;
    // The list is there but its entries are null.
    rows[9].textureSheet.spriteCount = 2;
    rows[10].textureSheet.sprites = missing;
    // A count over the limit of 256 for an array of two entries, so the check has to stop before
    // it reads past the second.
    rows[10].textureSheet.spriteCount = 257;
    rows[0].textureSheet.timeMode = 3;
    rows[1].textureSheet.rowMode = -1;
    rows[2].textureSheet.fps = 0.0f;
    rows[3].textureSheet.cycles = std::nanf("");
    rows[4].textureSheet.frameOverTime = &last;
    rows[5].textureSheet.speedRange = Vector2f(-1.0f, 1.0f);
    // One more tile than the 1023 allowed.
    rows[6].textureSheet.tilesX = 1024;
    rows[7].textureSheet.tilesY = 2;
    // With two rows the indices are 0 and 1, so an index equal to the row count is refused.
    rows[7].textureSheet.rowIndex = 2;
    const char* const modes = "the texture sheet's time mode must be 0 to 2, its animation type 0 or 1 and its row mode 0 to 2";
    const char* const rates = "the texture sheet's frames a second and cycles must be 0.0001 to 100000";
    const char* const tiles = "the texture sheet's tiles must be 1 to 1023 each and its row one of them";
    const char* const sprites = "the texture sheet's sprites must be 0 to 256, none of them missing";
    const char* const reasons[] = {modes, modes, rates, rates,
                                   "the texture sheet's frame and start frame must be 0 to 0.9999, their curves 1 to 8 finite keys at rising times 0 to 1",
                                   "a speed range must be finite and 0 or above", tiles, tiles, sprites, sprites, sprites};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(reasons[i], std::string(CheckParticleSystemSettings(rows[i]).c_str())) << i;
}

// The noise strengths use the three kinds of value, one for each axis, and the numbers all differ
// from the defaults. The refusals after it follow three groups: strengths and scroll speed have a
// range, amounts only have to be finite, and the plain numbers share one reason.
TEST(ParticleSystemWriterTests, TheNoiseReadsBackAndNoiseTheSystemWouldChangeIsRefused)
{
    const char* const modules[] = {"NoiseModule"};
    Keyframe ramp[2] = {Keyframe(0.0f, 0.0f), Keyframe(1.0f, 1.0f)};
    ParticleSystemSettings settings;
    settings.enabledModules = modules;
    settings.enabledModuleCount = 1;
    ParticleNoiseSettings& noise = settings.noise;
    noise.separateAxes = true;
    noise.strength = 2.0f;
    noise.strengthY.min = -1.0f;
    noise.strengthY.max = 3.0f;
    // With keys this is a factor: the strength along z rises from 0 to 4.
    noise.strengthZ.max = 4.0f;
    noise.strengthZ.keys = ramp;
    noise.strengthZ.keyCount = 2;
    noise.frequency = 0.25f;
    noise.damping = false;
    noise.octaves = 2;
    noise.octaveMultiplier = 0.75f;
    noise.octaveScale = 3.0f;
    noise.quality = 1;
    noise.scrollSpeed = 1.5f;
    noise.positionAmount = 0.5f;
    noise.rotationAmount = 90.0f;
    noise.sizeAmount = 0.25f;
    ParticleSystem& read = WriteAndReadBack(settings);
    const NoiseModule& m = read.GetModules().noise;
    // Remapping was not asked for and has no setting here, so it has to be off after the read.
    EXPECT_TRUE(m.enabled && m.separateAxes && !m.damping && !m.remapEnabled);
    ExpectCurve(noise.strength, m.strength, "strength");
    ExpectCurve(noise.strengthY, m.strengthY, "strength y");
    ExpectCurve(noise.strengthZ, m.strengthZ, "strength z");
    EXPECT_EQ(0.25f, m.frequency);
    EXPECT_EQ(2, m.octaves);
    EXPECT_EQ(0.75f, m.octaveMultiplier);
    EXPECT_EQ(3.0f, m.octaveScale);
    EXPECT_EQ(1, m.quality);
    ExpectCurve(noise.scrollSpeed, m.scrollSpeed, "scroll speed");
    ExpectCurve(noise.positionAmount, m.positionAmount, "position amount");
    ExpectCurve(noise.rotationAmount, m.rotationAmount, "rotation amount");
    ExpectCurve(noise.sizeAmount, m.sizeAmount, "size amount");
    Object::DestroyObject(&read);

    ParticleSystemSettings rows[6];
    rows[0].noise.strength = 200000.0f;
    rows[1].noise.scrollSpeed = std::nanf("");
    // Amounts have no upper limit, so infinity is the value that shows they must be finite.
    rows[2].noise.sizeAmount = INFINITY;
    rows[3].noise.octaves = 5;
    rows[4].noise.frequency = 0.0f;
    rows[5].noise.quality = 3;
    const char* const range = "the noise's frequency must be 0.0001 to 100000, its octaves 1 to 4 with a multiplier 0 to 1 and a scale 1 to 4, its quality 0 to 2";
    const char* const strength = "the noise's strengths and scroll speed must be -100000 to 100000, their curves 1 to 8 finite keys at rising times 0 to 1";
    const char* const reasons[] = {strength, strength, "the noise's amounts must be finite, their curves 1 to 8 finite keys at rising times 0 to 1",
                                   range, range, range};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(reasons[i], std::string(CheckParticleSystemSettings(rows[i]).c_str())) << i;
}

// First the module that makes particles react to forces, then a force field itself, which is a
// component of its own and goes through the same write-and-read helper with another type.
TEST(ParticleSystemWriterTests, TheExternalForcesAndAForceFieldReadBack)
{
    const char* const modules[] = {"ExternalForcesModule"};
    ParticleSystemSettings settings;
    settings.enabledModules = modules;
    settings.enabledModuleCount = 1;
    settings.externalForces.multiplier.min = 0.5f;
    settings.externalForces.multiplier.max = 2.0f;
    // Filter 2 takes fields by layer and from the list. It is accepted with an empty list, as the
    // check below confirms.
    settings.externalForces.influenceFilter = 2;
    // Bits 0 and 4, so only zones and fields on layers 0 and 4 act.
    settings.externalForces.influenceMask = 0x11u;
    ParticleSystem& read = WriteAndReadBack(settings);
    const ExternalForcesModule& m = read.GetModules().externalForces;
    EXPECT_TRUE(m.enabled);
    ExpectCurve(settings.externalForces.multiplier, m.multiplierCurve, "multiplier");
    EXPECT_EQ(2, m.influenceFilter);
    EXPECT_EQ(0x11u, m.influenceMask);
    EXPECT_TRUE(m.influenceList.empty());
    Object::DestroyObject(&read);

    Keyframe ramp[2] = {Keyframe(0.0f, 0.0f), Keyframe(1.0f, 1.0f)};
    ParticleForceFieldSettings field;
    field.shape = 2;
    // Valid because the end is set to 6 on the next line; with the default end of 1 a larger start
    // would be refused.
    field.rangeStart = 1.0f;
    field.rangeEnd = 6.0f;
    field.cylinderLength = 3.0f;
    field.focusFraction = 0.25f;
    field.tiltRandomness = Vector2f(0.1f, 0.2f);
    field.linearForceY.min = -1.0f;
    field.linearForceY.max = 2.0f;
    // Rises from 0 at the start of the range to 3 at its end, as a field's curves are read by
    // place and not by age.
    field.gravityStrength.max = 3.0f;
    field.gravityStrength.keys = ramp;
    field.gravityStrength.keyCount = 2;
    field.spinSpeed = 4.0f;
    field.spinAttraction = 0.5f;
    field.dragStrength = 0.25f;
    field.dragBySpeed = true;
    ParticleSystemForceField& back =
        WriteAndReadBackComponent<ParticleSystemForceField>([&](GameObject& object) { return AddParticleSystemForceField(object, field) != nullptr; });
    const ForceFieldSettings& s = back.GetSettings();
    EXPECT_EQ(kForceFieldCylinder, s.shape);
    EXPECT_EQ(1.0f, s.rangeStart);
    EXPECT_EQ(6.0f, s.rangeEnd);
    EXPECT_EQ(3.0f, s.cylinderLength);
    EXPECT_EQ(0.25f, s.focusFraction);
    EXPECT_EQ(Vector2f(0.1f, 0.2f), s.tiltRandomness);
    ExpectCurve(field.linearForceX, s.linearForceX, "linear x");
    ExpectCurve(field.linearForceY, s.linearForceY, "linear y");
    ExpectCurve(field.gravityStrength, s.gravityStrength, "gravity");
    ExpectCurve(field.spinSpeed, s.spinSpeed, "spin");
    ExpectCurve(field.spinAttraction, s.spinAttraction, "spin attraction");
    ExpectCurve(field.dragStrength, s.dragStrength, "drag");
    // The default false beside the speed flag set to true, so exchanging the two would be seen.
    EXPECT_FALSE(s.dragBySize);
    EXPECT_TRUE(s.dragBySpeed);
    Object::DestroyObject(&back);
}

// Refusals of the external forces and of force fields. The fields have a check and an add of their
// own, so the add is tried here too, to show that it logs and adds nothing.
TEST(ParticleSystemWriterTests, ForcesTheWriterWouldNotKeepAreRefused)
{
    ParticleSystemSettings rows[3];
    rows[0].externalForces.multiplier = -1.0f;
    rows[1].externalForces.influenceFilter = 3;
    // A count of two while the list is null. Single null entries are allowed, but a count needs a
    // list behind it.
    rows[2].externalForces.influenceCount = 2;
    const char* const multiplier = "the external forces' multiplier must be finite and 0 or above, its curves 1 to 8 finite keys at rising times 0 to 1";
    const char* const filter = "the external forces' filter must be 0 to 2, its list a count of fields";
    const char* const reasons[] = {multiplier, filter, filter};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(reasons[i], std::string(CheckParticleSystemSettings(rows[i]).c_str())) << i;

    ParticleForceFieldSettings fields[5];
    fields[0].shape = 4;
    // Beyond the default end of 1, which breaks the order of start and end.
    fields[1].rangeStart = 2.0f;
    fields[2].focusFraction = NAN;
    fields[3].tiltRandomness.y = INFINITY;
    fields[4].spinSpeed = NAN;
    const char* const range = "a force field's range must be finite with 0 <= start <= end, its length finite and 0 or above, its focus 0 to 1, its tilt finite";
    const char* const fieldReasons[] = {"a force field's shape must be 0 to 3", range, range, range,
                                        "a force field's forces must be finite, their curves 1 to 8 finite keys at rising times 0 to 1"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(fieldReasons[i], std::string(CheckParticleForceFieldSettings(fields[i]).c_str())) << i;
    // The untouched field passes, so each refusal above is due to its own change.
    EXPECT_TRUE(CheckParticleForceFieldSettings(ParticleForceFieldSettings()).empty());

    GameObject& object = GameObjectUtility::CreateGameObjectWithComponents("Refused", "Transform", nullptr);
    TestLogCapture log;
    EXPECT_EQ(nullptr, AddParticleSystemForceField(object, fields[0]));
    // Exactly one message, and logged as an error.
    EXPECT_EQ(1u, log.Errors().size());
    EXPECT_EQ(nullptr, object.FindComponentByTypeIndex(ParticleSystemForceField::GetTypeStatic())) << "nothing added";
    GameObjectUtility::DestroyObjectFully(&object);
}

// Goes in three steps: values through a scene file, references on a live system, then refusals.
// The references are left out of the file step because every object a system points to would have
// to be in the file as well.
TEST(ParticleSystemWriterTests, TheCollisionAndSubEmittersReadBack)
{
    const char* const modules[] = {"CollisionModule", "SubModule"};
    ParticleSystemSettings settings;
    settings.enabledModules = modules;
    settings.enabledModuleCount = 2;
    ParticleCollisionWriterSettings& c = settings.collision;
    c.bounce = 0.5f;
    c.dampen = 0.25f;
    c.lifetimeLoss = 0.2f;
    c.minKillSpeed = 0.5f;
    c.maxKillSpeed = 50.0f;
    c.radiusScale = 0.5f;
    c.quality = 1;
    c.voxelSize = 0.25f;
    // Bits 0 and 1, so particles collide with the first two layers.
    c.collidesWith = 0x3u;
    c.sendCollisionMessages = true;
    // The first fires on death, passes on colour and size (1 + 2 = 3) and does so half of the
    // time; the second is fired by hand. Both have no child, which is accepted.
    const ParticleSubEmitterSettings entries[] = {{nullptr, 2, 3, 0.5f}, {nullptr, 4, 0, 1.0f}};
    settings.subEmitters = entries;
    settings.subEmitterCount = 2;
    ParticleSystem& read = WriteAndReadBack(settings);
    const CollisionModule& m = read.GetModules().collision;
    EXPECT_TRUE(m.enabled);
    EXPECT_EQ(0, m.type);
    ExpectCurve(c.bounce, m.m_Bounce, "bounce");
    ExpectCurve(c.dampen, m.m_Dampen, "dampen");
    ExpectCurve(c.lifetimeLoss, m.m_EnergyLossOnCollision, "lifetime loss");
    EXPECT_EQ(0.5f, m.minKillSpeed);
    EXPECT_EQ(50.0f, m.maxKillSpeed);
    EXPECT_EQ(0.5f, m.radiusScale);
    EXPECT_EQ(1, m.quality);
    EXPECT_EQ(0.25f, m.voxelSize);
    EXPECT_EQ(0x3u, m.collidesWith);
    EXPECT_TRUE(m.collisionMessages);
    const SubModule& sub = read.GetModules().sub;
    EXPECT_TRUE(sub.enabled);
    ASSERT_EQ(2u, sub.subEmitters.size());
    EXPECT_EQ(2, sub.subEmitters[0].type);
    EXPECT_EQ(3, sub.subEmitters[0].properties);
    EXPECT_EQ(0.5f, sub.subEmitters[0].emitProbability);
    EXPECT_EQ(4, sub.subEmitters[1].type);
    Object::DestroyObject(&read);

    // The planes and children are the references to the objects given.
    GameObject& plane = GameObjectUtility::CreateGameObjectWithComponents("Ground", "Transform", nullptr);
    GameObject& childObject = GameObjectUtility::CreateGameObjectWithComponents("Child", "Transform", nullptr);
    GameObject& parent = GameObjectUtility::CreateGameObjectWithComponents("Parent", "Transform", nullptr);
    ParticleSystem* child = AddParticleSystem(childObject, ParticleSystemSettings());
    ASSERT_NE(nullptr, child);
    const ParticleSubEmitterSettings toChild[] = {{child, 2, 0, 1.0f}};
    // A copy of the settings above; its sub-emitter pointer is replaced below, while the collision
    // values stay.
    ParticleSystemSettings linked = settings;
    // The second slot, with the first left empty: planes keep their place and are not moved up.
    linked.collision.planes[1] = plane.GetTransformPtr();
    linked.subEmitters = toChild;
    linked.subEmitterCount = 1;
    ParticleSystem* system = AddParticleSystem(parent, linked);
    ASSERT_NE(nullptr, system);
    EXPECT_EQ(plane.GetTransformPtr()->GetInstanceID(), system->GetModules().collision.planes[1].GetInstanceID());
    EXPECT_EQ(child->GetInstanceID(), system->GetModules().sub.subEmitters[0].emitter.GetInstanceID());
    // The parent refers to the child and the plane, so it is destroyed first.
    GameObjectUtility::DestroyObjectFully(&parent);
    GameObjectUtility::DestroyObjectFully(&childObject);
    GameObjectUtility::DestroyObjectFully(&plane);

    ParticleSystemSettings rows[4];
    rows[0].collision.quality = 3;
    // Bounce may reach 2, while the other two shares in the same reason end at 1.
    rows[1].collision.bounce = 2.5f;
    rows[2].collision.radiusScale = 0.0f;
    // One past the last event type, 4. The missing child is not the cause, since null children
    // were accepted above.
    const ParticleSubEmitterSettings bad[] = {{nullptr, 5, 0, 1.0f}};
    rows[3].subEmitters = bad;
    rows[3].subEmitterCount = 1;
    const char* const reasons[] = {
        "the collision's type and mode must be 0 or 1, its quality 0 to 2, its shape count 0 or above",
        "the collision's dampen and lifetime loss must be 0 to 1 and its bounce 0 to 2, their curves 1 to 8 finite keys at rising times 0 to 1",
        "the collision's kill speeds and force must be finite and 0 or above, its radius scale and voxel size finite and at least 0.0001",
        "a sub-emitter's type must be 0 to 4 and its probability 0 to 1"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(reasons[i], std::string(CheckParticleSystemSettings(rows[i]).c_str())) << i;
}

// Follows the steps of the collision test: the actions through a file, the references on a live
// system, then the refusals.
TEST(ParticleSystemWriterTests, TheTriggerReadsBack)
{
    const char* const modules[] = {"TriggerModule"};
    ParticleSystemSettings settings;
    settings.enabledModules = modules;
    settings.enabledModuleCount = 1;
    ParticleTriggerWriterSettings& t = settings.trigger;
    // Inside and outside differ, and so do enter and exit, so a pair that was exchanged would not
    // pass.
    t.inside = 2;
    t.outside = 1;
    t.enter = 2;
    t.exit = 1;
    t.radiusScale = 0.25f;
    ParticleSystem& read = WriteAndReadBack(settings);
    const TriggerModule& m = read.GetModules().trigger;
    EXPECT_TRUE(m.enabled);
    EXPECT_EQ(2, m.inside);
    EXPECT_EQ(1, m.outside);
    EXPECT_EQ(2, m.enter);
    EXPECT_EQ(1, m.exit);
    EXPECT_EQ(0.25f, m.radiusScale);
    Object::DestroyObject(&read);

    // The shapes are the references to the components given.
    GameObject& shape = GameObjectUtility::CreateGameObjectWithComponents("Shape", "Transform", nullptr);
    GameObject& owner = GameObjectUtility::CreateGameObjectWithComponents("Owner", "Transform", nullptr);
    ParticleSystemSettings linked = settings;
    // A transform will do, as the setting takes any component and the collider is looked for on
    // its game object.
    linked.trigger.colliders[4] = shape.GetTransformPtr();
    ParticleSystem* system = AddParticleSystem(owner, linked);
    ASSERT_NE(nullptr, system);
    EXPECT_EQ(shape.GetTransformPtr()->GetInstanceID(), system->GetModules().trigger.collisionShapes[4].GetInstanceID());
    // Slots that were not given stay null references, and slot 4 keeps its number.
    EXPECT_TRUE(system->GetModules().trigger.collisionShapes[0].IsNull());
    GameObjectUtility::DestroyObjectFully(&owner);
    GameObjectUtility::DestroyObjectFully(&shape);

    ParticleSystemSettings rows[3];
    rows[0].trigger.exit = 3;
    rows[1].trigger.inside = -1;
    rows[2].trigger.radiusScale = 0.0f;
    const char* const reasons[] = {"the trigger's actions must be 0 to 2", "the trigger's actions must be 0 to 2",
                                   "the trigger's radius scale must be finite and at least 0.0001"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(reasons[i], std::string(CheckParticleSystemSettings(rows[i]).c_str())) << i;
}

// Trails and lights in one system, with a narrowing curve for the trail's width and a plain colour
// along it. The refused settings at the end only have to give some reason; its wording is left
// open.
TEST(ParticleSystemWriterTests, TheTrailsAndLightsReadBack)
{
    const char* const modules[] = {"TrailModule", "LightsModule"};
    static const Keyframe narrowing[2] = {Keyframe(0.0f, 1.0f), Keyframe(1.0f, 0.25f)};
    const ParticleColorSettings fade(ColorRGBAf(1.0f, 0.5f, 0.25f, 0.5f));
    ParticleSystemSettings settings;
    settings.enabledModules = modules;
    settings.enabledModuleCount = 2;
    ParticleTrailWriterSettings& t = settings.trails;
    t.mode = 1;
    t.ratio = 0.5f;
    t.lifetime = 0.25f;
    t.minVertexDistance = 0.1f;
    t.textureMode = 3;
    t.ribbonCount = 3;
    t.shadowBias = 0.75f;
    t.worldSpace = true;
    t.dieWithParticles = false;
    t.attachRibbonsToTransform = true;
    t.colorOverTrail = &fade;
    // Both ends are 2, which would be a constant without keys. With them the width is the curve
    // times 2.
    t.widthOverTrail.max = 2.0f;
    t.widthOverTrail.min = 2.0f;
    t.widthOverTrail.keys = narrowing;
    t.widthOverTrail.keyCount = 2;
    ParticleLightsWriterSettings& l = settings.lights;
    l.ratio = 0.3f;
    l.randomDistribution = false;
    l.alphaAffectsIntensity = false;
    l.rangeCurve = 4.0f;
    l.maxLights = 7;
    ParticleSystem& read = WriteAndReadBack(settings);
    const TrailModule& trail = read.GetModules().trail;
    EXPECT_TRUE(trail.enabled);
    EXPECT_EQ(1, trail.mode);
    EXPECT_EQ(0.5f, trail.ratio);
    EXPECT_EQ(0.25f, trail.lifetime.scalar);
    // Exact comparison works even for 0.1, as the float is stored unchanged and not calculated
    // again.
    EXPECT_EQ(0.1f, trail.minVertexDistance);
    EXPECT_EQ(3, trail.textureMode);
    EXPECT_EQ(3, trail.ribbonCount);
    EXPECT_EQ(0.75f, trail.shadowBias);
    EXPECT_TRUE(trail.worldSpace && trail.attachRibbonsToTransform);
    EXPECT_FALSE(trail.dieWithParticles || trail.splitSubEmitterRibbons);
    // 0.5 and 0.25 times 255 are 127.5 and 63.75, stored as 128 and 64; the alpha of 0.5 gives 128
    // too.
    EXPECT_EQ(ColorRGBA32(255, 128, 64, 128), trail.colorOverTrail.Evaluate(0.5f, 0.0f));
    EXPECT_EQ(kModeCurve, trail.widthOverTrail.minMaxState);
    // The last key is 0.25, and times the maximum of 2 that is 0.5. The tolerance is needed
    // because the curve is evaluated here and not just read.
    EXPECT_NEAR(0.5f, trail.widthOverTrail.Evaluate(1.0f, 0.0f), 1e-5f) << "the curve times 2";
    const LightsModule& lights = read.GetModules().lights;
    EXPECT_TRUE(lights.enabled);
    EXPECT_EQ(0.3f, lights.ratio);
    // The module's names are shorter: intensity is the setting alphaAffectsIntensity, color is
    // useParticleColor and range is sizeAffectsRange.
    EXPECT_FALSE(lights.randomDistribution || lights.intensity);
    EXPECT_TRUE(lights.color && lights.range);
    EXPECT_EQ(4.0f, lights.rangeCurve.scalar);
    EXPECT_EQ(7, lights.maxLights);
    // The module may be on without a light; the missing template is kept as a null reference.
    EXPECT_TRUE(lights.light.IsNull());
    Object::DestroyObject(&read);

    ParticleSystemSettings rows[5];
    rows[0].trails.mode = 2;
    rows[1].trails.ratio = 1.5f;
    rows[2].trails.widthOverTrail = -1.0f;
    rows[3].lights.ratio = -0.1f;
    rows[4].lights.intensityCurve = -1.0f;
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(CheckParticleSystemSettings(rows[i]).empty()) << i;
}

// One stream of each kind: the first a vector of two components, the second a colour. What belongs
// to the other kind keeps its defaults.
TEST(ParticleSystemWriterTests, TheCustomDataReadsBack)
{
    const char* const modules[] = {"CustomDataModule"};
    ParticleSystemSettings settings;
    settings.enabledModules = modules;
    settings.enabledModuleCount = 1;
    ParticleCustomDataWriterSettings& c = settings.customData;
    c.mode[0] = 1;
    c.vectorComponentCount[0] = 2;
    c.vector[0][0] = -3.0f;
    // Different ends, so this component is a random pick from 1 to 2 beside the constant first
    // one.
    c.vector[0][1].min = 1.0f;
    c.vector[0][1].max = 2.0f;
    c.mode[1] = 2;
    c.color[1] = ParticleColorSettings(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    ParticleSystem& read = WriteAndReadBack(settings);
    const CustomDataModule& custom = read.GetModules().customData;
    EXPECT_TRUE(custom.enabled);
    EXPECT_EQ(kCustomDataVector, custom.mode[0]);
    EXPECT_EQ(2, custom.vectorComponentCount[0]);
    EXPECT_EQ(-3.0f, custom.vector[0][0].scalar);
    EXPECT_EQ(kModeRandomBetweenScalars, custom.vector[0][1].minMaxState);
    EXPECT_EQ(kCustomDataColor, custom.mode[1]);
    EXPECT_EQ(0.75f, custom.color[1].maxColor.b);
    Object::DestroyObject(&read);

    ParticleSystemSettings rows[3];
    rows[0].customData.mode[1] = 3;
    // The stream is off in this row, but its component count must still be 1 to 4.
    rows[1].customData.vectorComponentCount[0] = 0;
    // The last component of the second stream, which is off, so the check has to reach all eight
    // values whatever the modes say.
    rows[2].customData.vector[1][3] = std::nanf("");
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(CheckParticleSystemSettings(rows[i]).empty()) << i;
}
