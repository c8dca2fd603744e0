/*
 * Registers the script classes that the binding tests use and gives each test a fresh set of
 * managers, a manual clock and tracked game objects. Receiver and Countdown write what happens to
 * them into static lists and call optional static hooks, so a test can act in the middle of a call
 * and compare the record afterwards. Registration has to run once before any test makes these
 * objects. After that the fixture sets up and takes down the shared state around each test, while
 * the lookup helpers find a binding by its signature and turn a raised script exception into text.
 */
#include "Player/Export/ExportTestSupport.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Scripts/Engine/Core/AnimationCurve.h"
#include "Scripts/Engine/Core/Gradient.h"
#include "Scripts/Engine/Core/RectOffset.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Player/Export/Scripting/GameObjectExport.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

#include <cstring>

namespace ExportTest
{
// Shared by all receivers. Fixture::SetUp empties the list and TearDown leaves it alone, so each
// test starts with no records.
std::vector<std::string> Receiver::s_Calls;
std::function<void(Receiver&)> Receiver::s_OnAwake;
std::function<void(Receiver&)> Receiver::s_OnPing;

void Receiver::Awake()
{
    // The hook is optional, and calling an empty std::function would throw, hence the test.
    if (s_OnAwake)
        s_OnAwake(*this);
}

void Receiver::OnPing(Tarnix::Object* value)
{
    // A wrapper with no native object behind it is recorded under the name "?". For an object
    // named Cube the entry is "OnPing Cube", or "OnPing Cube with value" when the argument is not
    // null.
    const char* owner = m_CachedPtr != nullptr ? static_cast<::Object*>(m_CachedPtr)->GetName() : "?";
    s_Calls.push_back(std::string("OnPing ") + owner + (value != nullptr ? " with value" : ""));
    // The hook runs after the entry is added, so it already finds its own message at the end of
    // s_Calls.
    if (s_OnPing)
        s_OnPing(*this);
}

// MoveNext stops only when the count is exactly zero, so steps must be zero or more. Zero gives an
// enumerator that ends on its first step.
Countdown* Countdown::New(const char* name, int32_t steps)
{
    Countdown* countdown = static_cast<Countdown*>(StaticClass()->NewObject());
    // The string reference is stored through the collector, whereas the plain integer below needs
    // no such call.
    Tarnix::Collector::StoreReference(&countdown->m_Name, Tarnix::String::New(name));
    countdown->m_Left = steps;
    return countdown;
}

// With New("a", 2) the first two calls record "a:1" and "a:0" and return true; the third records
// nothing and returns false.
bool Countdown::MoveNext()
{
    if (s_OnStep)
    {
        // The hook is moved out and the static cleared before the call, so the hook can install
        // another for the next step without destroying itself while it runs. The explicit null is
        // needed because a moved-from std::function has an unspecified value. The static is
        // shared, so whichever countdown steps first takes the hook.
        std::function<void()> hook = std::move(s_OnStep);
        s_OnStep = nullptr;
        hook();
    }
    // The hook has already run by now, so it also fires on the step that ends the enumeration.
    if (m_Left == 0)
        return false;
    --m_Left;
    Recorded().push_back(Scripting::StringToCoreString(m_Name).c_str() + std::string(":") + std::to_string(m_Left));
    return true;
}

std::vector<std::string>& Countdown::Recorded()
{
    // One list for all countdowns. The fixture does not empty it, so entries last until a test
    // clears them.
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

void RegisterExportTestTypes()
{
    RegisterGUILayerTestElement();
    RegisterMouseTestElement();
}

void RegisterExportTestScripts()
{
    using namespace Tarnix;
    // Creates the image under the name by which later registrations find it.
    Image* game = Image::Create(Tarnix::kGameImageFileName);
    // The interface is registered ahead of Receiver, which names it in its own registration.
    ClassBuilder<IPingable>(game, "Game", "IPingable", TypeAttributes::Public);
    ClassBuilder<Receiver>(game, "Game", "Receiver").Interface<IPingable>().Method("Awake", &Receiver::Awake).Method("OnPing", &Receiver::OnPing);
    ClassBuilder<Countdown>(game, "Game", "Countdown")
        .Field("m_Name", &Countdown::m_Name)
        .Field("m_Left", &Countdown::m_Left)
        .Interface<IEnumerator>()
        .Method("MoveNext", &Countdown::MoveNext)
        .Method("get_Current", &Countdown::GetCurrent)
        .Method("Reset", &Countdown::Reset);
    // The C++ member is a void*, so FieldAs states the script type, IntPtr, explicitly.
    ClassBuilder<NativeHandle>(game, "Game", "NativeHandle").FieldAs("m_Ptr", &NativeHandle::m_Ptr, GetClassType(ClassOf<IntPtr>()));
    ClassBuilder<WithEngineValues>(game, "Game", "WithEngineValues", TypeAttributes::Public | TypeAttributes::Serializable)
        .Field("m_Curve", &WithEngineValues::m_Curve)
        .Field("m_Gradient", &WithEngineValues::m_Gradient)
        .Field("m_Offset", &WithEngineValues::m_Offset)
        .Field("m_Tail", &WithEngineValues::m_Tail);
    ClassBuilder<JsonRecord>(game, "Game", "JsonRecord", TypeAttributes::Public | TypeAttributes::Serializable).Field("x", &JsonRecord::x);
    ClassBuilder<JsonEmpty>(game, "Game", "JsonEmpty", TypeAttributes::Public | TypeAttributes::Serializable);
    constexpr uint32_t kSerializable = TypeAttributes::Public | TypeAttributes::Serializable;
    ClassBuilder<SavedAchievement>(game, "Game", "SavedAchievement", kSerializable)
        .Field("id", &SavedAchievement::id)
        .Field("progress", &SavedAchievement::progress)
        .Field("completed", &SavedAchievement::completed);
    ClassBuilder<SavedAchievements>(game, "Game", "SavedAchievements", kSerializable).Field("list", &SavedAchievements::list);
    ClassBuilder<SavedAppData>(game, "Game", "SavedAppData", kSerializable)
        .Field("points", &SavedAppData::points)
        .Field("playerName", &SavedAppData::playerName)
        .Field("reachedLevels", &SavedAppData::reachedLevels)
        .Field("musicVolume", &SavedAppData::musicVolume);
    ClassBuilder<SavedRoot>(game, "Game", "SavedRoot", kSerializable)
        .Field("version", &SavedRoot::version)
        .Field("appData", &SavedRoot::appData)
        .Field("achievements", &SavedRoot::achievements);
}

const void* ResolveSignature(const char* signature)
{
    return Tarnix::ResolveInternalCall(signature);
}

// The empty string stands for no exception, so a test can compare one value for both outcomes. An
// exception's text is its namespace, a dot, its class name, a colon and space, then its message.
std::string RaisedBy(const std::function<void()>& call)
{
    Tarnix::Exception* exception = ScriptingTest::RaisedException(call);
    if (exception == nullptr)
        return std::string();
    Tarnix::Class* klass = exception->GetClass();
    return std::string(klass->GetNamespace()) + "." + klass->GetName() + ": " + Scripting::StringToCoreString(exception->GetMessage()).c_str();
}

ZeroArgumentCall FindZeroArgumentCall(const std::vector<RowsOfType>& groups, const char* signature)
{
    for (const RowsOfType& group : groups)
        for (const char* listed : group.signatures)
            if (std::strcmp(listed, signature) == 0)
                return group.call;
    return nullptr;
}

void Fixture::SetUp()
{
    // The clock goes in before the managers are created, so time read through the time source from
    // here on is the test's own.
    SetTimeSource(&clock);
    tags = CreateObjectFromCode<TagManager>();
    SetManagerBySlot(ManagerContext::kTagManager, tags);
    delayedCalls = CreateObjectFromCode<DelayedCallManager>();
    SetManagerBySlot(ManagerContext::kDelayedCallManager, delayedCalls);
    Receiver::s_Calls.clear();
    Receiver::s_OnAwake = nullptr;
    Receiver::s_OnPing = nullptr;
}

void Fixture::TearDown()
{
    // Game objects go first, while both managers still exist. Ids are looked up again rather than
    // pointers kept, so an object the test has already destroyed is not reached through a stale
    // address.
    for (int32_t id : tracked)
        GameObjectUtility::DestroyObjectFully(Object::IDToPointer(id));
    tracked.clear();
    delayedCalls->ClearAll();
    Object::DestroyObject(delayedCalls);
    Object::DestroyObject(tags);
    // Hooks may capture locals of the finished test, so they are dropped here as well as in SetUp.
    Receiver::s_OnAwake = nullptr;
    Receiver::s_OnPing = nullptr;
    // The clock is a member of this fixture, so the global time source must stop pointing at it
    // before the fixture is destroyed.
    SetTimeSource(nullptr);
}

Receiver& Fixture::AddReceiver(GameObject& gameObject)
{
    // What comes back is the native component; the Receiver itself is the script object that wraps
    // it, fetched below.
    Trelm::Component* added = AddComponentWithScriptType(gameObject, Scripting::GetClassTypeObject(Receiver::StaticClass()));
    EXPECT_NE(nullptr, added);
    return *static_cast<Receiver*>(Scripting::ScriptingWrapperFor(added));
}

GameObject& Fixture::NewGameObject(const char* name)
{
    // The component names form a variable list that the null pointer ends.
    GameObject& gameObject = GameObjectUtility::CreateGameObjectWithComponents(name, "Transform", nullptr);
    Track(&gameObject);
    return gameObject;
}

void Fixture::Track(Object* object)
{
    // Null is accepted, so the result of a call under test can be passed straight in.
    if (object != nullptr)
        tracked.push_back(object->GetInstanceID());
}

ScriptingObjectPtr Fixture::WrapperOf(Object* object)
{
    return Scripting::ScriptingWrapperFor(object);
}
} // namespace ExportTest
