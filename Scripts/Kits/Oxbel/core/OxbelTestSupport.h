#pragma once
// The widget kit's tests: a fixture over the kit's test program (OxbelTestMain: every binding
// bound, the engine's script images and the game image with the kit), with the managers the
// script API reaches, the log captured, and the game objects it makes destroyed at the end.
#include "Runtime/GameCode/ManualClock.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"
#include "Scripts/Engine/Core/EngineObjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class DelayedCallManager;
class ResourceManager;
class TagManager;

namespace OxbelTest
{
namespace TE = TrelmEngine;

using ScriptKitTest::Alive;
using ScriptKitTest::Raised;
using ScriptKitTest::Text;
using ScriptKitTest::Utf8;

class OxbelFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A game object's wrapper, destroyed at the end.
    TE::GameObject* NewWrapped(const char* name);
    // A new game object with one component of the class.
    template<class T>
    T* NewComponent(const char* name)
    {
        return NewWrapped(name)->AddComponent<T>();
    }
    // The captured error and warning texts; the exceptions' texts apart.
    std::vector<std::string> Errors() const;
    std::vector<std::string> Warnings() const;
    std::vector<std::string> Exceptions() const;
    // Forgets what was captured so far.
    void ClearLog();

    ManualClock clock;
    TagManager* tags = nullptr;
    DelayedCallManager* delayedCalls = nullptr;
    ResourceManager* resources = nullptr;
    TestLogCapture* log = nullptr;
    std::vector<int32_t> gameObjects;
};
} // namespace OxbelTest
