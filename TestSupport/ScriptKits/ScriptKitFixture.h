#pragma once
// The fixture of the script kits' tests outside a scene: a manual clock as the time source, the
// managers the script API reaches, the log captured, and the game objects and assets the test
// makes destroyed at the end (game objects first: their components may hold the assets).
#include "Platform/Tarnix/Collector.h"
#include "Runtime/GameCode/ManualClock.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Scripts/Engine/Core/EngineObjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class DelayedCallManager;
class InputManager;
class ResourceManager;
class TagManager;

namespace ScriptKitTest
{
class ScriptKitFixture : public ::testing::Test, public Tarnix::ScannedByCollector
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A game object's wrapper, destroyed at the end.
    TrelmEngine::GameObject* NewWrapped(const char* name);
    // A new game object with one component of the class.
    template<class T>
    T* NewComponent(const char* name)
    {
        return NewWrapped(name)->AddComponent<T>();
    }
    // The asset destroyed at the end (after the game objects); answers it.
    TrelmEngine::Object* TrackAsset(TrelmEngine::Object* asset);
    // The captured error and warning texts; the exceptions' texts apart. An exception logged
    // after the test last asked for them (or cleared the log) fails the test at its end.
    std::vector<std::string> Errors() const;
    std::vector<std::string> Warnings() const;
    std::vector<std::string> Exceptions() const;
    // Forgets what was captured so far.
    void ClearLog();

    ManualClock clock;
    TagManager* tags = nullptr;
    DelayedCallManager* delayedCalls = nullptr;
    ResourceManager* resources = nullptr;
    InputManager* input = nullptr;
    TestLogCapture* log = nullptr;
    std::vector<int32_t> gameObjects;
    std::vector<int32_t> assets;
    mutable size_t exceptionsChecked = 0;
};
} // namespace ScriptKitTest
