/*
 * Sets up and takes down the surroundings of a kit test: the clock, the script API managers, the
 * captured log and the game objects made through NewWrapped. The log queries read the capture that
 * SetUp makes, so they work only between SetUp and TearDown.
 */
#include "Scripts/Kits/Oxbel/core/OxbelTestSupport.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/Logging/LogRecord.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace OxbelTest
{
namespace
{
// The exception bit has to equal the flag as well: a message with both a warning bit and the
// exception bit is left out of Warnings and appears in Exceptions.
std::vector<std::string> Matching(const TestLogCapture& log, int32_t mask, bool exceptions)
{
    std::vector<std::string> texts;
    for (size_t i = 0; i < log.Count(); ++i)
        if ((log.Modes()[i] & mask) != 0 && ((log.Modes()[i] & LogMode::kException) != 0) == exceptions)
            texts.push_back(log.Messages()[i]);
    return texts;
}
} // namespace

void OxbelFixture::SetUp()
{
    SetTimeSource(&clock);
    ScriptKitTest::CreateScriptApiManagers(tags, delayedCalls, resources);
    log = new TestLogCapture();
}

void OxbelFixture::TearDown()
{
    delete log;
    log = nullptr;
    // Objects are remembered by instance ID because a test may have destroyed one already, which
    // would leave a pointer dangling. They go while the managers still exist.
    for (int32_t id : gameObjects)
        GameObjectUtility::DestroyObjectFully(::Object::IDToPointer(id));
    gameObjects.clear();
    delayedCalls->ClearAll();
    ScriptKitTest::DestroyScriptApiManagers(tags, delayedCalls, resources);
    SetTimeSource(nullptr);
}

TE::GameObject* OxbelFixture::NewWrapped(const char* name)
{
    GameObject& gameObject = GameObjectUtility::CreateGameObjectWithComponents(name, "Transform", nullptr);
    gameObjects.push_back(gameObject.GetInstanceID());
    return static_cast<TE::GameObject*>(Scripting::ScriptingWrapperFor(&gameObject));
}

std::vector<std::string> OxbelFixture::Errors() const
{
    return ScriptKitTest::Errors(*log);
}

std::vector<std::string> OxbelFixture::Warnings() const
{
    return Matching(*log, LogMode::kWarningMask, false);
}

std::vector<std::string> OxbelFixture::Exceptions() const
{
    return Matching(*log, LogMode::kException, true);
}

void OxbelFixture::ClearLog()
{
    // Lists returned earlier are copies, so they outlive the capture deleted here.
    delete log;
    log = new TestLogCapture();
}
} // namespace OxbelTest
