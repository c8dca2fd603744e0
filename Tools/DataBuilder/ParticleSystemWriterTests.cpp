// The particle system writer: refused settings, and two systems written into a scene file read
// back by the player's reader.
#include "Tools/DataBuilder/ParticleSystemWriter.h"

#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Modules/ParticleSystem/System/ParticleSystemRenderer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/WriteReferenceScope.h"
#include "Tools/DataBuilder/WriteRemapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

TEST(ParticleSystemWriterTests, SettingsTheSystemWouldChangeAreRefused)
{
    const char* const unknown[] = {"WobbleModule"};
    ParticleSystemSettings rows[10];
    rows[0].lengthInSec = 0.0f;
    rows[1].simulationSpeed = std::nanf("");
    rows[2].stopAction = 4;
    rows[3].ringBufferLoopRange = Vector2f(-0.5f, 1.0f);
    rows[4].prewarm = true;
    rows[4].looping = false;
    rows[5].prewarm = true;
    rows[5].startDelay = 1.0f;
    rows[6].enabledModules = unknown;
    rows[6].enabledModuleCount = 1;
    const ParticleBurstSettings late[] = {{6.0f}};
    rows[7].bursts = late;
    rows[7].burstCount = 1;
    rows[8].startLifetime = {0.0f, 2.0f};
    rows[9].rateOverTime = -1.0f;
    const char* const reasons[] = {
        "the duration must be 0.05 to 100000 seconds", "the simulation speed must be 0 to 100", "an enumerated setting is out of its range",
        "the ring buffer's loop range must lie in 0 to 1", "only a looping system prewarms", "a prewarmed system starts at once",
        "'WobbleModule' is not a module", "a burst's time must lie in the duration", "the start lifetime must be at least 0.0001 seconds",
        "an emission rate must be 0 to 10000000"};
    GameObject& holder = GameObjectUtility::CreateGameObjectWithComponents("Sparks", "Transform", nullptr);
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(reasons[i], std::string(CheckParticleSystemSettings(rows[i]).c_str()));
        TestLogCapture log;
        EXPECT_EQ(nullptr, AddParticleSystem(holder, rows[i]));
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(std::string("The particle system of 'Sparks' is not written: ") + reasons[i], log.Messages()[0]);
    }
    EXPECT_EQ(nullptr, holder.FindComponentByTypeIndex(ParticleSystem::GetTypeStatic()));
    EXPECT_TRUE(CheckParticleSystemSettings(ParticleSystemSettings()).empty());
    GameObjectUtility::DestroyObjectFully(&holder);
}

TEST(ParticleSystemWriterTests, TwoSystemsReadBackFromTheirSceneFile)
{
    const char* const colour[] = {"ColorModule", "TrailModule"};
    ParticleSystemSettings first;
    first.lengthInSec = 2.5f;
    first.simulationSpeed = 1.5f;
    first.stopAction = 3;
    first.cullingMode = 3;
    first.ringBufferMode = 2;
    first.ringBufferLoopRange = Vector2f(0.25f, 0.75f);
    first.looping = false;
    first.autoRandomSeed = false;
    first.randomSeed = 4242;
    first.startDelay = 0.5f;
    first.moveWithTransform = 1;
    first.scalingMode = 2;
    first.enabledModules = colour;
    first.enabledModuleCount = 2;
    first.rateOverTime = 25.0f;
    first.rateOverDistance = 2.0f;
    const ParticleBurstSettings bursts[] = {{0.5f, {10.0f, 20.0f}, 0, 0.25f, 0.5f}, {1.0f}};
    first.bursts = bursts;
    first.burstCount = 2;
    first.startLifetime = {1.0f, 3.0f};
    first.startSpeed = {4.0f, 4.0f};
    first.startSize = {0.5f, 0.5f};
    first.startRotation = {-1.0f, 1.0f};
    first.startColor = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);
    first.gravityModifier = 0.5f;
    first.randomizeRotationDirection = 0.5f;
    first.maxNumParticles = 200;
    ParticleSystemSettings second;
    second.prewarm = true;
    second.playOnAwake = false;

    WriteRemapper remapper;
    const int32_t level = remapper.AddFile("level0");
    SerializedFileWriter writer("/data/Data");
    GameObject* objects[2];
    const ParticleSystemSettings* settings[2] = {&first, &second};
    int64_t fileIDs[2];
    for (int k = 0; k < 2; ++k)
    {
        objects[k] = &GameObjectUtility::CreateGameObjectWithComponents(k == 0 ? "Sparks" : "Smoke", "Transform", nullptr);
        ASSERT_NE(nullptr, AddParticleSystem(*objects[k], *settings[k]));
        ASSERT_NE(nullptr, objects[k]->FindComponentByTypeIndex(ParticleSystemRenderer::GetTypeStatic()));
        remapper.Assign(objects[k]->GetInstanceID(), level);
        for (int i = 0; i < objects[k]->GetComponentCount(); ++i)
            remapper.Assign(objects[k]->GetComponentPtrAtIndex(i)->GetInstanceID(), level);
    }
    {
        WriteReferenceScope scope(remapper, level, writer);
        for (int k = 0; k < 2; ++k)
        {
            writer.AddObject(*objects[k]);
            for (int i = 0; i < objects[k]->GetComponentCount(); ++i)
            {
                Component& component = *objects[k]->GetComponentPtrAtIndex(i);
                const int64_t id = writer.AddObject(component);
                if (component.IsDerivedFrom(ParticleSystem::GetTypeStatic()))
                    fileIDs[k] = id;
            }
        }
    }
    WrittenFile file;
    ASSERT_TRUE(writer.Write(file.bytes));
    for (GameObject* object : objects)
        GameObjectUtility::DestroyObjectFully(object);

    TestLogCapture log;
    ASSERT_TRUE(file.Open());
    for (int k = 0; k < 2; ++k)
    {
        ParticleSystem& read = *CreateObjectFromCode<ParticleSystem>();
        const TypeTree* tree = nullptr;
        bool withTypeTree = true;
        file->ReadObject(fileIDs[k], 0, false, &tree, &withTypeTree, read);
        const ParticleSystemSettings& s = *settings[k];
        const ParticleSystemReadOnlyState& r = read.GetReadOnlyState();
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
        EXPECT_EQ(s.startDelay, r.startDelay.scalar);
        EXPECT_EQ(s.moveWithTransform, r.moveWithTransform);
        EXPECT_EQ(s.scalingMode, r.scalingMode);
        if (!s.autoRandomSeed)
            EXPECT_EQ(s.randomSeed, r.randomSeed);
        EXPECT_EQ(k == 0, read.GetModules().color.enabled);
        EXPECT_EQ(k == 0, read.GetModules().trail.enabled);
        EXPECT_TRUE(read.GetModules().shape.enabled);
        const ParticleSystemEmissionData& emission = read.GetModules().emission.data;
        EXPECT_EQ(s.rateOverTime, emission.rateOverTime.scalar);
        EXPECT_EQ(s.rateOverDistance, emission.rateOverDistance.scalar);
        ASSERT_EQ(s.burstCount, emission.burstCount);
        for (int b = 0; b < s.burstCount; ++b)
        {
            const ParticleSystemEmissionBurst& burst = emission.bursts[b];
            EXPECT_EQ(s.bursts[b].time, burst.time) << b;
            EXPECT_EQ(s.bursts[b].count.min, burst.countCurve.minMaxState == kModeScalar ? burst.countCurve.scalar : burst.countCurve.minScalar);
            EXPECT_EQ(s.bursts[b].count.max, burst.countCurve.scalar);
            EXPECT_EQ(s.bursts[b].cycleCount, burst.cycleCount);
            EXPECT_EQ(s.bursts[b].repeatInterval, burst.repeatInterval);
            EXPECT_EQ(s.bursts[b].probability, burst.probability);
        }
        const InitialModule& initial = read.GetModules().initial;
        const int lifetimeMode = s.startLifetime.min == s.startLifetime.max ? kModeScalar : kModeRandomBetweenScalars;
        EXPECT_EQ(lifetimeMode, initial.startLifetime.minMaxState);
        EXPECT_EQ(s.startLifetime.max, initial.startLifetime.scalar);
        EXPECT_EQ(s.startSpeed.max, initial.startSpeed.scalar);
        EXPECT_EQ(s.startSize.max, initial.startSize.scalar);
        EXPECT_EQ(s.startRotation.min, initial.startRotation.minMaxState == kModeScalar ? initial.startRotation.scalar : initial.startRotation.minScalar);
        EXPECT_EQ(s.startColor.g, initial.startColor.maxColor.g);
        EXPECT_EQ(s.gravityModifier, initial.gravityModifier.scalar);
        EXPECT_EQ(s.randomizeRotationDirection, initial.randomizeRotationDirection);
        EXPECT_EQ(s.maxNumParticles, initial.maxNumParticles);
        Object::DestroyObject(&read);
    }
    ExpectNothingLogged(log);
}
