/*
 * Implements the fixture, script types and helpers shared by the export tests. SetUp installs the
 * test clock and two managers and resets the Receiver statics; a test then makes objects through
 * NewGameObject and AddReceiver, and each Receiver call runs the hook set for it, if there is one.
 * Objects handed to Track are remembered by instance id and destroyed in TearDown before the
 * managers. The Receiver statics belong to the whole process, so one test's hooks and calls would
 * reach the next without these resets.
 */
#include "Runtime/Export/ExportTestSupport.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Export/Scripting/GameObjectExport.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingWrapper.h"

#include <cstring>

namespace ExportTest
{
std::vector<std::string> Receiver::s_Calls;
std::function<void(Receiver&)> Receiver::s_OnAwake;
std::function<void(Receiver&)> Receiver::s_OnPing;

void Receiver::Awake()
{
    if (s_OnAwake)
        s_OnAwake(*this);
}

void Receiver::OnPing(Tarnix::Object* value)
{
    // The native name is read through the cached pointer, so a receiver without one is logged as
    // "?". On an object named "Box", a non-null value gives "OnPing Box with value" and a null one
    // gives "OnPing Box".
    const char* owner = m_CachedPtr != nullptr ? static_cast<::Object*>(m_CachedPtr)->GetName() : "?";
    s_Calls.push_back(std::string("OnPing ") + owner + (value != nullptr ? " with value" : ""));
    if (s_OnPing)
        s_OnPing(*this);
}

void RegisterExportTestTypes()
{
}

void RegisterExportTestScripts()
{
    using namespace Tarnix;
    Image* game = Image::Create(Tarnix::kGameImageFileName);
    ClassBuilder<IPingable>(game, "Game", "IPingable", TypeAttributes::Public);
    ClassBuilder<Receiver>(game, "Game", "Receiver").Interface<IPingable>().Method("Awake", &Receiver::Awake).Method("OnPing", &Receiver::OnPing);
    ClassBuilder<NativeHandle>(game, "Game", "NativeHandle").FieldAs("m_Ptr", &NativeHandle::m_Ptr, GetClassType(ClassOf<IntPtr>()));
}

const void* ResolveSignature(const char* signature)
{
    return Tarnix::ResolveInternalCall(signature);
}

// Runs the call and returns the managed exception it raises as "Namespace.Class: message", or an
// empty string if it returns normally. Other C++ exception types are not caught here and reach the
// caller.
std::string RaisedBy(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const Tarnix::ManagedException& raised)
    {
        Tarnix::Exception* exception = raised.GetException();
        Tarnix::Class* klass = exception->GetClass();
        return std::string(klass->GetNamespace()) + "." + klass->GetName() + ": " + Scripting::StringToCoreString(exception->GetMessage()).c_str();
    }
    return std::string();
}

// Compares the text of the signatures, not their addresses. The first group that lists the
// signature wins, and null means that none does.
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
    // The ids are turned into pointers only now, so no pointer is kept across a test that may have
    // destroyed the object itself.
    for (int32_t id : tracked)
        GameObjectUtility::DestroyObjectFully(Object::IDToPointer(id));
    tracked.clear();
    delayedCalls->ClearAll();
    Object::DestroyObject(delayedCalls);
    Object::DestroyObject(tags);
    Receiver::s_OnAwake = nullptr;
    Receiver::s_OnPing = nullptr;
    // The source set in SetUp points into this fixture, so it must be withdrawn before the fixture
    // goes away.
    SetTimeSource(nullptr);
}

Receiver& Fixture::AddReceiver(GameObject& gameObject)
{
    Trelm::Component* added = AddComponentWithScriptType(gameObject, Scripting::GetClassTypeObject(Receiver::StaticClass()));
    EXPECT_NE(nullptr, added);
    return *static_cast<Receiver*>(Scripting::ScriptingWrapperFor(added));
}

GameObject& Fixture::NewGameObject(const char* name)
{
    GameObject& gameObject = GameObjectUtility::CreateGameObjectWithComponents(name, "Transform", nullptr);
    Track(&gameObject);
    return gameObject;
}

void Fixture::Track(Object* object)
{
    if (object != nullptr)
        tracked.push_back(object->GetInstanceID());
}

ScriptingObjectPtr Fixture::WrapperOf(Object* object)
{
    return Scripting::ScriptingWrapperFor(object);
}
} // namespace ExportTest
