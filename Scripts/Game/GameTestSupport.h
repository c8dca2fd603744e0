#pragma once
// The game's tests: a fixture over the game's test program (GameTestMain: every binding bound,
// the engine's images and the game image with the kits, the game and the tests' classes) with a
// scripted frame clock (frames of 1/30 s unless a test sets another step; the time scale is the
// engine's), the managers the script API reaches, an empty active scene, the IMGUI module for the
// GUI passes, and the log captured. Frame() runs the player loop's script phases in the player's
// order: time, delayed start calls, Update, coroutines and invokes, LateUpdate, a GUI pass. Every
// game object left at the end is destroyed.
#include "Platform/Tarnix/Collector.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Input/TestPlatformCalls.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"
#include "Scripts/Engine/Core/EngineObjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class DelayedCallManager;
class InputManager;
class ResourceManager;
class TagManager;
class TimeManager;

namespace Tarnix
{
class Class;
class Delegate;
class Image;
} // namespace Tarnix

namespace GameTest
{
namespace TE = TrelmEngine;

using ScriptKitTest::Alive;
using ScriptKitTest::Raised;
using ScriptKitTest::Recorded;
using ScriptKitTest::Take;
using ScriptKitTest::Text;
using ScriptKitTest::Utf8;

// The test program's own script classes ("GameTest" namespace).
void RegisterTestScripts(Tarnix::Image* game);

constexpr double kDefaultFrame = 1.0 / 30.0;

class GameFixture : public ::testing::Test, public Tarnix::ScannedByCollector
{
protected:
    void SetUp() override;
    void TearDown() override;

    // One frame of `step` seconds of real time through the script phases.
    void Frame();
    void Frames(int count);
    // A game object's wrapper in the active scene.
    TE::GameObject* NewObject(const char* name);
    // The object as a resource at the path (lower-cased as the resource table keys them).
    void AddResource(const std::string& path, TE::Object* object);
    // The single-mode load's scene change: a new active scene, every other scene unloaded (the
    // objects marked to survive stay).
    void ChangeScene();
    // The captured error texts; the log records by level ("error: ..."). An exception logged
    // after the test last read the records (or cleared the log) fails the test at its end.
    std::vector<std::string> Errors() const;
    std::vector<std::string> Exceptions() const;
    // Forgets what was logged so far (a set-up's own lines).
    void ClearLog();
    std::vector<std::string> Logged() const;

    double step = kDefaultFrame;
    TestPlatformCalls platform;
    TimeManager* time = nullptr;
    TagManager* tags = nullptr;
    DelayedCallManager* delayedCalls = nullptr;
    ResourceManager* resources = nullptr;
    InputManager* input = nullptr;
    TestLogCapture* log = nullptr;
    mutable size_t exceptionsChecked = 0;
};

// A delegate of class D over the method of the target (a static method for a null target).
Tarnix::Delegate* NewDelegate(Tarnix::Class* delegateClass, Tarnix::Object* target, Tarnix::Class* klass, const char* method, int parameters);
} // namespace GameTest
