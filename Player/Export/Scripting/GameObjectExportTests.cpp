// The game-object, component, behaviour and object calls, resolved by signature as script code
// resolves them.
#include "Player/Export/Scripting/GameObjectExport.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Player/Export/ExportTestSupport.h"
#include "Player/Export/Marshalling/ListResult.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Logging/LogRecord.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/SceneManager/TrelmScene.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Scripts/Engine/Core/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>

using ExportTest::RaisedBy;
using ExportTest::Resolve;
using ScriptingTest::Utf8;

namespace
{
// Objects cross the calls as bare pointers, so EXPECT_EQ on two Refs asks whether they are the
// very same script object, not whether two objects are alike.
typedef Tarnix::Object* Ref;
typedef Tarnix::String* StringRef;

struct GameObjectExportTests : ExportTest::Fixture
{
    // Expected values are built by wrapping a native object again after a call has returned its
    // wrapper. The comparisons hold only as long as one native object keeps one script object for
    // its whole life.
    Ref Wrap(Object* object) { return WrapperOf(object); }
    StringRef Managed(const char* utf8) { return Tarnix::String::New(utf8); }
};
} // namespace

TEST_F(GameObjectExportTests, SetLayerAcceptsZeroToThirtyOneAndLogsTheRangeOtherwise)
{
    // The string selects the binding and the template argument gives its native signature. For an
    // instance method the string lists only the script parameters, while the native signature has
    // the object itself as an extra first Ref. The string doesn't name the return type, so a
    // change to a binding's signature has to be carried over here by hand.
    auto setLayer = Resolve<void(Ref, int32_t)>("TrelmEngine.GameObject::set_layer(System.Int32)");
    auto getLayer = Resolve<int32_t(Ref)>("TrelmEngine.GameObject::get_layer()");
    GameObject& gameObject = NewGameObject("Layered");
    setLayer(Wrap(&gameObject), 31);
    EXPECT_EQ(31, getLayer(Wrap(&gameObject)));
    // These are the first values beyond each end of the range. Since 31 was stored before, reading
    // 31 back also shows that a refused write leaves the old layer in place instead of clamping or
    // clearing it.
    for (int32_t refused : {32, -1})
    {
        TestLogCapture log;
        setLayer(Wrap(&gameObject), refused);
        ASSERT_EQ(1u, log.Count()) << refused;
        EXPECT_EQ("A game object can only be in one layer. The layer needs to be in the range [0...31]", log.Messages()[0]);
        EXPECT_EQ(31, getLayer(Wrap(&gameObject)));
    }
}

TEST_F(GameObjectExportTests, TagsReadRaiseForAnUndefinedTagAndWritesOnlyLog)
{
    auto getTag = Resolve<StringRef(Ref)>("TrelmEngine.GameObject::get_tag()");
    auto setTag = Resolve<void(Ref, StringRef)>("TrelmEngine.GameObject::set_tag(System.String)");
    GameObject& gameObject = NewGameObject("Tagged");
    setTag(Wrap(&gameObject), Managed("Player"));
    EXPECT_EQ("Player", Utf8(getTag(Wrap(&gameObject))));

    struct Case
    {
        StringRef name;
        const char* logged;
    };
    // A null and an empty name share one message, while an unknown name is quoted in its own. Each
    // row must leave the tag at "Player", which was set above.
    const Case refused[] = {{Managed("Nobody"), "Tag: Nobody is not defined."}, {nullptr, "Tag: tag name is null or empty."},
                            {Managed(""), "Tag: tag name is null or empty."}};
    for (const Case& test : refused)
    {
        TestLogCapture log;
        // RaisedBy gives an empty string when the call raised nothing, otherwise the exception's
        // full class name, a colon and its message. This line therefore states that the setter
        // doesn't raise, even for null.
        EXPECT_EQ("", RaisedBy([&] { setTag(Wrap(&gameObject), test.name); }));
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(test.logged, log.Messages()[0]);
        // The entry must carry the game object's ID, so that a log reader can find which object
        // was refused.
        EXPECT_EQ(gameObject.GetInstanceID(), log.InstanceIDs()[0]);
        EXPECT_EQ("Player", Utf8(getTag(Wrap(&gameObject))));
    }

    // The native setter takes the tag's number and so gets past the name lookup that makes the
    // script setter refuse. It is the way to bring the object into the state in which reading the
    // tag raises.
    gameObject.SetTag(4); // no name registered
    EXPECT_EQ("TrelmEngine.TrelmException: GameObject has undefined tag!", RaisedBy([&] { getTag(Wrap(&gameObject)); }));
}

TEST_F(GameObjectExportTests, CreateGameObjectBindsTheCallingScriptObject)
{
    auto create = Resolve<void(Ref, StringRef)>("TrelmEngine.GameObject::Internal_CreateGameObject(TrelmEngine.GameObject,System.String)");
    // The null needs the cast because a braced list in a range-for must have elements of one type,
    // and a bare nullptr beside a StringRef would not compile.
    for (StringRef name : {static_cast<StringRef>(nullptr), Managed("Named")})
    {
        Ref scriptObject = TrelmEngine::GameObject::StaticClass()->NewObject();
        create(scriptObject, name);
        // The call returns nothing. Its result is the link it puts into the script object passed
        // in, so the new game object can only be reached by reading the native pointer back from
        // there.
        GameObject* made = static_cast<GameObject*>(Scripting::GetNativePtrFromScriptWrapper(scriptObject));
        ASSERT_NE(nullptr, made);
        // The binding made this object, not NewGameObject, so the test has to register it itself.
        // The null check comes first because ASSERT leaves the test before the pointer is used.
        Track(made);
        EXPECT_STREQ(name != nullptr ? "Named" : "New Game Object", made->GetName());
        ASSERT_EQ(1, made->GetComponentCount());
        EXPECT_NE(nullptr, made->GetTransformPtr());
        EXPECT_TRUE(made->IsActive());
        // The link must also work the other way: wrapping the native object has to return the
        // caller's script object and not make a second one.
        EXPECT_EQ(scriptObject, Wrap(made));
    }
}

TEST_F(GameObjectExportTests, AddComponentByScriptType)
{
    auto add = Resolve<Ref(Ref, Ref)>("TrelmEngine.GameObject::Internal_AddComponentWithType(System.Type)");
    GameObject& gameObject = NewGameObject("Host");
    auto typeOf = [](ScriptingClassPtr klass) { return Scripting::GetClassTypeObject(klass); };

    // A script class without a script asset gets one made, then its behaviour.
    ScriptingClassPtr receiver = ExportTest::Receiver::StaticClass();
    // More than one script may be registered for the class, so the lookup is repeated until it
    // finds none. Without this, a script left from before would be reused and the path that makes
    // a new one would not be tested.
    while (MonoScript* earlier = MonoManager::FindRuntimeScript(receiver)) // made by an earlier test
        Object::DestroyObject(earlier);
    Ref added = nullptr;
    {
        TestLogCapture log;
        // Logged messages are turned into failures with their text, which says more than a wrong
        // count would when the add is refused.
        added = add(Wrap(&gameObject), typeOf(receiver));
        for (const std::string& message : log.Messages())
            ADD_FAILURE() << message;
    }
    ASSERT_NE(nullptr, added);
    // For a behaviour script the call answers the script instance itself, so its class is Receiver
    // and not a general wrapper class.
    EXPECT_EQ(receiver, Scripting::GetObjectClass(added));
    EXPECT_NE(nullptr, MonoManager::FindRuntimeScript(receiver));
    // The Transform that came with the game object is component 0 and the new behaviour is
    // component 1, which makes two.
    EXPECT_EQ(2, gameObject.GetComponentCount());
    EXPECT_EQ(MonoBehaviour::GetTypeStatic(), gameObject.GetComponentPtrAtIndex(1)->GetType());

    struct Case
    {
        ScriptingObjectPtr type;
        const char* logged;
        int32_t mode;
    };
    // The cases are no type at all, the MonoBehaviour base class itself, and a class that is
    // neither a behaviour nor an engine type. Only the base class is logged as an error, the other
    // two as warnings.
    const Case refused[] = {
        {nullptr, "AddComponent asking for invalid type", LogMode::kWarning},
        {typeOf(TrelmEngine::MonoBehaviour::StaticClass()),
         "AddComponent with MonoBehaviour is not allowed. Create a class that derives from MonoBehaviour and add it instead.", LogMode::kError},
        {typeOf(ExportTest::NativeHandle::StaticClass()), "AddComponent asking for \"NativeHandle\" which is not a Trelm engine type.",
         LogMode::kWarning},
    };
    for (const Case& test : refused)
    {
        TestLogCapture log;
        EXPECT_EQ(nullptr, add(Wrap(&gameObject), test.type));
        ASSERT_EQ(1u, log.Count()) << test.logged;
        EXPECT_EQ(test.logged, log.Messages()[0]);
        // The mode is a set of bits. Masking with the expected one lets the entry carry further
        // bits without failing the test.
        EXPECT_EQ(test.mode, log.Modes()[0] & test.mode);
        EXPECT_EQ(gameObject.GetInstanceID(), log.InstanceIDs()[0]);
        EXPECT_EQ("Runtime/Export/Scripting/GameObjectExport", log.Files()[0]);
    }
    // Still the Transform and the one behaviour from above: none of the three refusals left a
    // half-added component behind.
    EXPECT_EQ(2, gameObject.GetComponentCount());
}

TEST_F(GameObjectExportTests, DestroyedAndNullObjects)
{
    auto dontDestroy = Resolve<void(Ref)>("TrelmEngine.Object::DontDestroyOnLoad(TrelmEngine.Object)");
    auto toString = Resolve<StringRef(Ref)>("TrelmEngine.Object::ToString(TrelmEngine.Object)");
    auto getName = Resolve<StringRef(Ref)>("TrelmEngine.Object::GetName(TrelmEngine.Object)");
    auto getTransform = Resolve<Ref(Ref)>("TrelmEngine.GameObject::get_transform()");
    EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&] { dontDestroy(nullptr); }));

    GameObject& doomed = GameObjectUtility::CreateGameObjectWithComponents("Doomed", "Transform", nullptr);
    // The wrapper has to be taken while the object lives. After the destruction the native
    // reference dangles, and this script object is all that is left to call with.
    Ref wrapper = Wrap(&doomed);
    EXPECT_EQ("Doomed (TrelmEngine.GameObject)", Utf8(toString(wrapper)));
    GameObjectUtility::DestroyObjectFully(&doomed);
    // ToString treats a wrapper whose native object is gone just like a null reference and answers
    // the text "null". The calls in the loop below raise for the same wrapper.
    EXPECT_EQ("null", Utf8(toString(wrapper)));
    EXPECT_EQ("null", Utf8(toString(nullptr)));
    // Each lambda has a type of its own, so they are wrapped in std::function to share one braced
    // list.
    for (auto call : {std::function<void()>([&] { getName(wrapper); }), std::function<void()>([&] { getTransform(wrapper); }),
                      std::function<void()>([&] { dontDestroy(wrapper); })})
        EXPECT_EQ("System.NullReferenceException: ", RaisedBy(call));

    GameObject& kept = NewGameObject("Kept");
    dontDestroy(Wrap(&kept));
    // The effect of the call is a move to another scene, which is read here through the root scene
    // of the object's transform.
    EXPECT_EQ(&GetSceneManager().GetDontDestroyOnLoadScene(), kept.GetTransformPtr()->GetRootSceneHandle());
}

TEST_F(GameObjectExportTests, ComponentsWithoutAGameObjectAndBehaviourState)
{
    auto componentTransform = Resolve<Ref(Ref)>("TrelmEngine.Component::get_transform()");
    auto componentGameObject = Resolve<Ref(Ref)>("TrelmEngine.Component::get_gameObject()");
    GameObject& gameObject = NewGameObject("Owner");
    Transform* transform = gameObject.GetTransformPtr();
    EXPECT_EQ(Wrap(transform), componentTransform(Wrap(transform)));
    EXPECT_EQ(Wrap(&gameObject), componentGameObject(Wrap(transform)));

    // A Transform made this way belongs to no game object. Nothing else will destroy it along with
    // an owner, hence the explicit DestroyObject at the end.
    Transform* loose = CreateObjectFromCode<Transform>();
    EXPECT_EQ(nullptr, componentGameObject(Wrap(loose)));
    // The component is a Transform and still the call raises rather than answer the component
    // itself: the lookup goes through the game object. Asking for the game object, in contrast,
    // simply answers null.
    EXPECT_EQ("TrelmEngine.TrelmException: The component is not attached to any game object!",
              RaisedBy([&] { componentTransform(Wrap(loose)); }));
    Object::DestroyObject(loose);
}

TEST_F(GameObjectExportTests, ActivationNamesFlagsAndLookups)
{
    auto setActive = Resolve<void(Ref, bool)>("TrelmEngine.GameObject::SetActive(System.Boolean)");
    auto activeSelf = Resolve<bool(Ref)>("TrelmEngine.GameObject::get_activeSelf()");
    auto activeInHierarchy = Resolve<bool(Ref)>("TrelmEngine.GameObject::get_activeInHierarchy()");
    auto setName = Resolve<void(Ref, StringRef)>("TrelmEngine.Object::SetName(TrelmEngine.Object,System.String)");
    auto setHideFlags = Resolve<void(Ref, int32_t)>("TrelmEngine.Object::set_hideFlags(TrelmEngine.HideFlags)");
    auto getHideFlags = Resolve<int32_t(Ref)>("TrelmEngine.Object::get_hideFlags()");
    auto find = Resolve<Ref(StringRef)>("TrelmEngine.GameObject::Find(System.String)");
    auto fromID = Resolve<Ref(int32_t)>("TrelmEngine.Object::FindObjectFromInstanceID(System.Int32)");
    auto offset = Resolve<int32_t()>("TrelmEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject()");

    GameObject& parent = NewGameObject("Parent");
    GameObject& child = NewGameObject("Child");
    child.GetTransformPtr()->SetParent(parent.GetTransformPtr());
    // A path works with or without the leading slash when it starts at a root object. "/Child"
    // finds nothing, because the slash anchors the search at the roots and Child sits under
    // Parent. A null name finds nothing either and doesn't raise.
    EXPECT_EQ(Wrap(&child), find(Managed("Parent/Child")));
    EXPECT_EQ(Wrap(&child), find(Managed("/Parent/Child")));
    EXPECT_EQ(nullptr, find(Managed("/Child")));
    EXPECT_EQ(nullptr, find(nullptr));

    setActive(Wrap(&parent), false);
    // Switching off the parent leaves the child's own flag true, but its state in the hierarchy
    // becomes false, and Find passes over it until the parent is active again.
    EXPECT_TRUE(activeSelf(Wrap(&child)));
    EXPECT_FALSE(activeInHierarchy(Wrap(&child)));
    EXPECT_EQ(nullptr, find(Managed("Parent/Child")));
    setActive(Wrap(&parent), true);
    EXPECT_TRUE(activeInHierarchy(Wrap(&child)));

    // A null name is stored as an empty one here, unlike on creation, where null gives the default
    // name.
    setName(Wrap(&child), nullptr);
    EXPECT_STREQ("", child.GetName());
    setName(Wrap(&child), Managed("Renamed"));
    EXPECT_STREQ("Renamed", child.GetName());

    // The value goes through as a plain bit set: 4 | 1 is 5, and 5 comes back.
    setHideFlags(Wrap(&child), 4 | 1);
    EXPECT_EQ(5, getHideFlags(Wrap(&child)));
    EXPECT_EQ(5u, child.GetTransformPtr()->GetHideFlags()); // a game object shares its flags

    EXPECT_EQ(Wrap(&child), fromID(child.GetInstanceID()));
    EXPECT_EQ(nullptr, fromID(0));
    // The number pins the place of the instance ID inside the native object, and the next line
    // proves it by reading the ID from raw memory at that offset. Changing the members or bases
    // that come before the ID in Object makes both checks fail.
    EXPECT_EQ(8, offset());
    EXPECT_EQ(child.GetInstanceID(), *reinterpret_cast<const int32_t*>(reinterpret_cast<const char*>(&child) + offset()));
}

TEST_F(GameObjectExportTests, ClonesWithAndWithoutAParent)
{
    auto clone = Resolve<Ref(Ref)>("TrelmEngine.Object::Internal_CloneSingle(TrelmEngine.Object)");
    auto cloneWithParent = Resolve<Ref(Ref, Ref, bool)>("TrelmEngine.Object::Internal_CloneSingleWithParent(TrelmEngine.Object,TrelmEngine.Transform,System.Boolean)");
    GameObject& source = NewGameObject("Source");
    GameObject& parent = NewGameObject("Parent");

    Ref copy = clone(Wrap(&source));
    GameObject* copied = static_cast<GameObject*>(Scripting::GetNativePtrFromScriptWrapper(copy));
    ASSERT_NE(nullptr, copied);
    Track(copied);
    // The copy's name is the source's with "(Clone)" added, so "Source" becomes "Source(Clone)".
    EXPECT_STREQ("Source(Clone)", copied->GetName());

    Ref under = cloneWithParent(Wrap(&source), Wrap(parent.GetTransformPtr()), true);
    GameObject* placed = static_cast<GameObject*>(Scripting::GetNativePtrFromScriptWrapper(under));
    ASSERT_NE(nullptr, placed);
    Track(placed);
    EXPECT_EQ(parent.GetTransformPtr(), placed->GetTransformPtr()->GetParent());

    // A null parent is an error and not a request for a copy without one; that is what the other
    // call is for.
    EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&] { cloneWithParent(Wrap(&source), nullptr, true); }));
    EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&] { clone(nullptr); }));
}

TEST_F(GameObjectExportTests, ComponentQueriesByEngineAndScriptType)
{
    auto getComponent = Resolve<Ref(Ref, Ref)>("TrelmEngine.GameObject::GetComponent(System.Type)");
    auto inChildren = Resolve<Ref(Ref, Ref, bool)>("TrelmEngine.GameObject::GetComponentInChildren(System.Type,System.Boolean)");
    auto inParent = Resolve<Ref(Ref, Ref)>("TrelmEngine.GameObject::GetComponentInParent(System.Type)");
    // The native signature has the game object, the searched type, four flags and an optional
    // list. With a list the results go into it and the return value is null; without one they come
    // back as a new array.
    auto getComponents = Resolve<Ref(Ref, Ref, bool, bool, bool, bool, Ref)>(
        "TrelmEngine.GameObject::GetComponentsInternal(System.Type,System.Boolean,System.Boolean,System.Boolean,System.Boolean,System.Object)");
    auto forList = Resolve<void(Ref, Ref, Ref)>("TrelmEngine.Component::GetComponentsForListInternal(System.Type,System.Object)");
    Ref receiverType = Scripting::GetClassTypeObject(ExportTest::Receiver::StaticClass());
    Ref transformType = Scripting::GetClassTypeObject(TrelmEngine::Transform::StaticClass());

    GameObject& root = NewGameObject("Root");
    GameObject& child = NewGameObject("Child");
    child.GetTransformPtr()->SetParent(root.GetTransformPtr());
    // Only the child carries a Receiver, so a query that starts at the root tells apart a search
    // of the object alone, one going down and one going up.
    ExportTest::Receiver& onChild = AddReceiver(child);

    EXPECT_EQ(nullptr, getComponent(Wrap(&root), receiverType));
    // For a script class the answer is the script instance itself, so it is compared with the
    // Receiver's address. Engine components such as Transform are compared through their wrapper.
    EXPECT_EQ(&onChild, inChildren(Wrap(&root), receiverType, false));
    EXPECT_EQ(&onChild, getComponent(Wrap(&child), receiverType));
    EXPECT_EQ(Wrap(child.GetTransformPtr()), inParent(Wrap(&child), transformType)); // the object itself comes first
    EXPECT_EQ(&onChild, inParent(Wrap(&child), receiverType));
    EXPECT_EQ(nullptr, inParent(Wrap(&root), receiverType));
    child.SetActive(false);
    EXPECT_EQ(nullptr, inChildren(Wrap(&root), receiverType, false)); // the inactive child's subtree is skipped
    EXPECT_EQ(&onChild, inChildren(Wrap(&root), receiverType, true));
    child.SetActive(true);

    // All transforms down from the root, as an array of the searched class.
    Ref all = getComponents(Wrap(&root), transformType, true, true, false, false, nullptr);
    ASSERT_NE(nullptr, all);
    // The array's class must be the array of Transform, not of a base class, because script code
    // will use the result as that exact array type. The raw access to its elements below depends
    // on it too.
    EXPECT_EQ(Tarnix::ClassOf<TrelmEngine::Transform*>()->GetArrayClass(), Scripting::GetObjectClass(all));
    ASSERT_EQ(2, Scripting::GetArrayLength(reinterpret_cast<ScriptingArrayPtr>(all)));
    auto* transforms = reinterpret_cast<Tarnix::ArrayOf<TrelmEngine::Transform*>*>(all)->Data();
    EXPECT_EQ(Wrap(root.GetTransformPtr()), transforms[0]);
    EXPECT_EQ(Wrap(child.GetTransformPtr()), transforms[1]);

    // Into a list: the count set, the version bumped, no array answered.
    auto* list = Tarnix::List<TrelmEngine::Transform*>::New();
    // The fourth flag turns the search upwards. Starting at the child, a search going down would
    // find one transform; here there are two, first the child's and then the root's.
    EXPECT_EQ(nullptr, getComponents(Wrap(&child), transformType, true, true, false, true, list));
    ASSERT_EQ(2, list->Count());
    EXPECT_EQ(Wrap(child.GetTransformPtr()), (*list)[0]);
    EXPECT_EQ(Wrap(root.GetTransformPtr()), (*list)[1]);
    // The same list is passed again with two entries in it and ends with one, so the call replaces
    // the contents and doesn't append to them.
    forList(Wrap(root.GetTransformPtr()), transformType, list);
    ASSERT_EQ(1, list->Count());
    EXPECT_EQ(Wrap(root.GetTransformPtr()), (*list)[0]);

    // A null type raises here, whereas adding a component with a null type only logs a warning.
    EXPECT_EQ("System.ArgumentException: Type cannot be null.", RaisedBy([&] { getComponent(Wrap(&root), nullptr); }));
}

// A list without a backing array gets an array of the list's own element class, whatever class
// the search would give an array result: the list's later additions must fit it.
TEST_F(GameObjectExportTests, AListWithoutItemsGetsItemsOfItsOwnElementClass)
{
    auto getComponents = Resolve<Ref(Ref, Ref, bool, bool, bool, bool, Ref)>(
        "TrelmEngine.GameObject::GetComponentsInternal(System.Type,System.Boolean,System.Boolean,System.Boolean,System.Boolean,System.Object)");
    auto forList = Resolve<void(Ref, Ref, Ref)>("TrelmEngine.Component::GetComponentsForListInternal(System.Type,System.Object)");
    Ref transformType = Scripting::GetClassTypeObject(TrelmEngine::Transform::StaticClass());
    GameObject& gameObject = NewGameObject("Listed");
    // The class is read from the backing array object itself, not from the list's declared type.
    // Null stands for a list that has no such array yet.
    auto itemsClass = [](Ref list) {
        ScriptingArrayPtr items = Marshalling::GetListItems(list);
        return items != nullptr ? Scripting::GetObjectClass(reinterpret_cast<Ref>(items)) : nullptr;
    };

    auto* components = Tarnix::List<TrelmEngine::Component*>::New();
    // The search yields Transforms but the list holds Components. If its backing array were made
    // as an array of Transform, a later add of another kind of component would not fit the array.
    forList(Wrap(gameObject.GetTransformPtr()), transformType, components); // the search's class is Transform
    ASSERT_EQ(1, components->Count());
    EXPECT_EQ(Tarnix::ClassOf<TrelmEngine::Component*>()->GetArrayClass(), itemsClass(components));

    auto* transforms = Tarnix::List<TrelmEngine::Transform*>::New();
    // The reverse case: with the first flag off an array result would be one of Component, yet a
    // list of Transform must still get an array of Transform.
    getComponents(Wrap(&gameObject), transformType, false, false, false, false, transforms); // arrays of Component
    ASSERT_EQ(1, transforms->Count());
    EXPECT_EQ(Tarnix::ClassOf<TrelmEngine::Transform*>()->GetArrayClass(), itemsClass(transforms));
    EXPECT_EQ(Wrap(gameObject.GetTransformPtr()), (*transforms)[0]);
}

TEST_F(GameObjectExportTests, FastPathWritesTheSlotBeforeTheAddress)
{
    // The pointer parameter is not where the result goes. The call writes to the reference slot
    // directly before that address, so the caller has to pass the address of whatever follows its
    // result field.
    auto fastPath = Resolve<void(Ref, Ref, void*)>("TrelmEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)");
    auto componentFastPath = Resolve<void(Ref, Ref, void*)>("TrelmEngine.Component::GetComponentFastPath(System.Type,System.IntPtr)");
    GameObject& gameObject = NewGameObject("Fast");
    ExportTest::Receiver& receiver = AddReceiver(gameObject);
    // A recognisable object fills both slots beforehand. It shows whether a slot was written at
    // all, which a null start value could not do when null is also the expected result.
    Ref marker = Managed("untouched");
    // An engine component, a script component and a class that is no component. For the last one
    // the slot must be overwritten with null and not left as it was.
    for (ScriptingClassPtr klass : {TrelmEngine::Transform::StaticClass(), ExportTest::Receiver::StaticClass(), TrelmEngine::GameObject::StaticClass()})
    {
        Ref slots[2] = {marker, marker};
        fastPath(Wrap(&gameObject), Scripting::GetClassTypeObject(klass), &slots[1]);
        Ref expected = klass == TrelmEngine::Transform::StaticClass() ? Wrap(gameObject.GetTransformPtr())
                       : klass == ExportTest::Receiver::StaticClass()  ? static_cast<Ref>(&receiver)
                                                                         : nullptr;
        EXPECT_EQ(expected, slots[0]) << Scripting::GetClassName(klass);
        // The slot at the passed address must keep the marker; a result here would mean that the
        // call writes one slot too far.
        EXPECT_EQ(marker, slots[1]);
    }
    Ref slots[2] = {marker, marker};
    componentFastPath(Wrap(gameObject.GetTransformPtr()), Scripting::GetClassTypeObject(ExportTest::Receiver::StaticClass()), &slots[1]);
    EXPECT_EQ(static_cast<Ref>(&receiver), slots[0]);
}

TEST_F(GameObjectExportTests, MessagesReachBehaviourScriptsDownTheHierarchy)
{
    auto sendMessage = Resolve<void(Ref, StringRef, Ref, int32_t)>("TrelmEngine.GameObject::SendMessage(System.String,System.Object,TrelmEngine.SendMessageOptions)");
    auto broadcast = Resolve<void(Ref, StringRef, Ref, int32_t)>("TrelmEngine.GameObject::BroadcastMessage(System.String,System.Object,TrelmEngine.SendMessageOptions)");
    GameObject& root = NewGameObject("Root");
    GameObject& first = NewGameObject("First");
    GameObject& second = NewGameObject("Second");
    first.GetTransformPtr()->SetParent(root.GetTransformPtr());
    second.GetTransformPtr()->SetParent(root.GetTransformPtr());
    AddReceiver(root);
    AddReceiver(first);
    AddReceiver(second);

    // All three objects have a receiver, but SendMessage stays on the game object it is called on,
    // so only Root answers.
    sendMessage(Wrap(&root), Managed("OnPing"), Managed("value"), 0);
    EXPECT_EQ(std::vector<std::string>({"OnPing Root with value"}), ExportTest::Receiver::s_Calls);

    // A receiver that destroys a later sibling: that one is skipped, not reached through a dangling ID.
    ExportTest::Receiver::s_Calls.clear();
    // The callback runs once for each receiver reached, so it keeps the ID and looks the object up
    // each time. Root's call destroys Second; when First's call runs, the lookup gives null and
    // nothing is destroyed twice.
    const int32_t secondID = second.GetInstanceID();
    ExportTest::Receiver::s_OnPing = [&](ExportTest::Receiver&) {
        if (Object* doomed = Object::IDToPointer(secondID))
            GameObjectUtility::DestroyObjectFully(doomed);
    };
    broadcast(Wrap(&root), Managed("OnPing"), Managed("value"), 0);
    EXPECT_EQ(std::vector<std::string>({"OnPing Root with value", "OnPing First with value"}), ExportTest::Receiver::s_Calls);
    EXPECT_EQ(nullptr, Object::IDToPointer(secondID));

    // A receiver that destroys its own game object ends the sending there.
    ExportTest::Receiver::s_Calls.clear();
    // The script instance's m_CachedPtr leads to the native behaviour and from there to its game
    // object, which is destroyed while the message is still being sent to it.
    ExportTest::Receiver::s_OnPing = [&](ExportTest::Receiver& self) { GameObjectUtility::DestroyObjectFully(static_cast<MonoBehaviour*>(self.m_CachedPtr)->GetGameObjectPtr()); };
    // This is the second receiver on First, so the single entry expected below shows that sending
    // stopped after the first one.
    AddReceiver(first); // a second receiver that must not be called
    sendMessage(Wrap(&first), Managed("OnPing"), Managed("value"), 0);
    EXPECT_EQ(std::vector<std::string>({"OnPing First with value"}), ExportTest::Receiver::s_Calls);

    // No such method, a null name, an inactive object: nobody receives it and nothing is
    // raised. Option 0 requires a receiver and logs the miss; option 1 passes silently.
    ExportTest::Receiver::s_OnPing = nullptr;
    ExportTest::Receiver::s_Calls.clear();
    TestLogCapture log;
    // The silent calls with option 1 run first, so the empty log can be checked before the calls
    // with option 0 fill it.
    EXPECT_EQ("", RaisedBy([&] { sendMessage(Wrap(&root), Managed("OnNothing"), nullptr, 1); }));
    EXPECT_EQ("", RaisedBy([&] { broadcast(Wrap(&root), Managed("OnNothing"), nullptr, 1); }));
    EXPECT_EQ(0u, log.Count());
    EXPECT_EQ("", RaisedBy([&] { sendMessage(Wrap(&root), Managed("OnNothing"), nullptr, 0); }));
    // A null name is treated as an empty one, which is why the expected message has nothing
    // between "function" and the exclamation mark.
    EXPECT_EQ("", RaisedBy([&] { sendMessage(Wrap(&root), nullptr, nullptr, 0); }));
    root.SetActive(false);
    // Root's receiver does have OnPing. The object is inactive, though, so the script isn't called
    // and the miss is reported as if there were no receiver.
    sendMessage(Wrap(&root), Managed("OnPing"), Managed("value"), 0);
    EXPECT_TRUE(ExportTest::Receiver::s_Calls.empty());
    EXPECT_EQ(std::vector<std::string>({"SendMessage: object Root does not have receiver for function OnNothing!",
                                        "SendMessage: object Root does not have receiver for function !",
                                        "SendMessage: object Root does not have receiver for function OnPing!"}),
              log.Messages());
}

// Three receivers on one game object; the one that gets the message first destroys receivers
// of the row with DestroyImmediate. Every receiver that was there and is still alive is reached.
TEST_F(GameObjectExportTests, AMessageReachesEveryReceiverLeftWhenOneDestroysReceivers)
{
    auto sendMessage = Resolve<void(Ref, StringRef, Ref, int32_t)>("TrelmEngine.GameObject::SendMessage(System.String,System.Object,TrelmEngine.SendMessageOptions)");
    auto destroyImmediate = Resolve<void(Ref, bool)>("TrelmEngine.Object::DestroyImmediate(TrelmEngine.Object,System.Boolean)");
    // The numbers are positions in the order of adding. In the first row receiver 0 removes itself
    // and 1 and 2 move up one place; a walk that simply went on to the next index would skip 1,
    // yet all three must be reached. Destroying a receiver that has already had its turn, as in
    // the fourth row, takes nothing from the result.
    const struct
    {
        const char* name;
        int destroyer;
        std::vector<int> destroyed;
        std::vector<int> reached;
    } rows[] = {
        {"the first destroys itself", 0, {0}, {0, 1, 2}},
        {"the second destroys itself", 1, {1}, {0, 1, 2}},
        {"the first destroys the second", 0, {1}, {0, 2}},
        {"the second destroys the first", 1, {0}, {0, 1, 2}},
        {"the first destroys itself and the second", 0, {0, 1}, {0, 2}},
        {"the first destroys the last", 0, {2}, {0, 1}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        GameObject& gameObject = NewGameObject("Receivers");
        std::vector<ExportTest::Receiver*> receivers;
        for (int i = 0; i < 3; ++i)
            receivers.push_back(&AddReceiver(gameObject));
        std::vector<int> reached;
        ExportTest::Receiver::s_OnPing = [&](ExportTest::Receiver& self) {
            const int index = int(std::find(receivers.begin(), receivers.end(), &self) - receivers.begin());
            // The visit is recorded before anything is destroyed, so a receiver that removes
            // itself still counts as reached.
            reached.push_back(index);
            if (index == row.destroyer)
                for (int doomed : row.destroyed)
                    destroyImmediate(receivers[doomed], false);
        };
        sendMessage(Wrap(&gameObject), Managed("OnPing"), Managed("value"), 0);
        EXPECT_EQ(row.reached, reached);
        // The callback holds references to this round's local vectors and must be dropped before
        // they go out of scope.
        ExportTest::Receiver::s_OnPing = nullptr;
        // One Transform and three receivers make four components. In the row that destroys two of
        // them, 4 - 2 leaves 2.
        EXPECT_EQ(int(4 - row.destroyed.size()), gameObject.GetComponentCount());
        GameObjectUtility::DestroyObjectFully(&gameObject);
    }
}

TEST_F(GameObjectExportTests, DestroyLaterDestroyNowAndFind)
{
    auto destroy = Resolve<void(Ref, float)>("TrelmEngine.Object::Destroy(TrelmEngine.Object,System.Single)");
    auto destroyImmediate = Resolve<void(Ref, bool)>("TrelmEngine.Object::DestroyImmediate(TrelmEngine.Object,System.Boolean)");
    auto find = Resolve<Ref(Ref)>("TrelmEngine.Object::FindObjectsOfType(System.Type)");
    {
        TestLogCapture log;
        // Destroying null is accepted in silence by both calls: no exception and no log entry,
        // unlike DontDestroyOnLoad, which raises for null.
        EXPECT_EQ("", RaisedBy([&] { destroy(nullptr, 0.0f); }));
        EXPECT_EQ("", RaisedBy([&] { destroyImmediate(nullptr, false); }));
        EXPECT_EQ(0u, log.Count());
    }

    GameObject& parent = NewGameObject("Parent");
    GameObject& child = NewGameObject("Child");
    child.GetTransformPtr()->SetParent(parent.GetTransformPtr());
    ExportTest::Receiver& onChild = AddReceiver(child);
    MonoBehaviour* childBehaviour = static_cast<MonoBehaviour*>(onChild.m_CachedPtr);
    // After the destruction the native pointer must not be used any more. The ID remains valid as
    // a key, and a lookup that gives null is the proof that the object is gone.
    const int32_t parentID = parent.GetInstanceID();

    // Found while active, of the asked script class only.
    Ref found = find(Scripting::GetClassTypeObject(ExportTest::Receiver::StaticClass()));
    ASSERT_EQ(1, Scripting::GetArrayLength(reinterpret_cast<ScriptingArrayPtr>(found)));
    EXPECT_EQ(&onChild, reinterpret_cast<Tarnix::ArrayOf<ExportTest::Receiver*>*>(found)->Data()[0]);

    // Delay 0: the direct children's behaviours are disabled at once, the destruction waits
    // for the delayed-call pass.
    destroy(Wrap(&parent), 0.0f);
    // The parent is the object being destroyed, while the disabled behaviour sits on its child.
    // Until the delayed calls run, the parent can still be found by its ID.
    EXPECT_FALSE(childBehaviour->GetEnabled());
    EXPECT_EQ(&parent, Object::IDToPointer(parentID));
    delayedCalls->Update(kRunDynamicFrameRate);
    EXPECT_EQ(nullptr, Object::IDToPointer(parentID));

    GameObject& now = NewGameObject("Now");
    const int32_t nowID = now.GetInstanceID();
    // No delayed-call pass follows here: the object must be gone as soon as the call returns.
    destroyImmediate(Wrap(&now), true);
    EXPECT_EQ(nullptr, Object::IDToPointer(nowID));

    TestLogCapture log;
    // For a class outside the engine's Object family the answer is null, not an empty array,
    // together with one log entry that names the class.
    EXPECT_EQ(nullptr, find(Scripting::GetClassTypeObject(ExportTest::NativeHandle::StaticClass())));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("FindAllObjectsOfType: The type has to be derived from TrelmEngine.Object. Type is NativeHandle.", log.Messages()[0]);
}

TEST_F(GameObjectExportTests, BehaviourEnabledStateAndClassesWithoutOne)
{
    auto getEnabled = Resolve<bool(Ref)>("TrelmEngine.Behaviour::get_enabled()");
    auto setEnabled = Resolve<void(Ref, bool)>("TrelmEngine.Behaviour::set_enabled(System.Boolean)");
    auto activeAndEnabled = Resolve<bool(Ref)>("TrelmEngine.Behaviour::get_isActiveAndEnabled()");
    GameObject& gameObject = NewGameObject("Host");
    ExportTest::Receiver& receiver = AddReceiver(gameObject);
    EXPECT_TRUE(getEnabled(&receiver));
    EXPECT_TRUE(activeAndEnabled(&receiver));
    setEnabled(&receiver, false);
    EXPECT_FALSE(getEnabled(&receiver));
    EXPECT_FALSE(activeAndEnabled(&receiver));
    // The behaviour is enabled again before its game object is switched off, so the inactive
    // object is the only thing that can make the combined state false while the behaviour's own
    // flag stays true.
    setEnabled(&receiver, true);
    gameObject.SetActive(false);
    EXPECT_TRUE(getEnabled(&receiver));
    EXPECT_FALSE(activeAndEnabled(&receiver));

    TestLogCapture log;
    // The call accepts a component that has no enabled state, such as a Transform, and reports it
    // in the log with the name of its class.
    setEnabled(Wrap(gameObject.GetTransformPtr()), false);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Component of class 'Transform' does not support SetEnabled calls. Do not call SetEnabled on this class.", log.Messages()[0]);
}
