// The wrapper toolkit, driven the way a binding drives it.
#include "Player/Export/Marshalling/ArrayArguments.h"
#include "Player/Export/Marshalling/ListResult.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Player/Export/Marshalling/StringArgument.h"
#include "Player/Export/Marshalling/ValueWithReferences.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Containers/String.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cstddef>

using ExportTest::RaisedBy;

static_assert(Marshalling::kListItemsOffset == 16 && Marshalling::kListCountOffset == 24 && Marshalling::kListVersionOffset == 28);

namespace
{
struct MarshallingTests : ExportTest::Fixture
{
    // A game object's wrapper whose native object was destroyed.
    ScriptingObjectPtr DestroyedWrapper()
    {
        GameObject& gameObject = GameObjectUtility::CreateGameObjectWithComponents("Doomed", "Transform", nullptr);
        ScriptingObjectPtr wrapper = WrapperOf(&gameObject);
        GameObjectUtility::DestroyObjectFully(&gameObject);
        return wrapper;
    }
};

int s_ConvertedArguments = 0;
int CountingConversion(int value)
{
    ++s_ConvertedArguments;
    return value;
}

// An instance call in the common shape: `this` first, then its argument.
int InstanceCall(ScriptingObjectPtr self, int argument)
{
    GameObject* gameObject = ScriptingObjectOfType<GameObject>(self).GetPtr();
    return CountingConversion(argument) + int(gameObject->GetLayer());
}

Tarnix::String* ManagedString(const char* utf8)
{
    return Tarnix::String::New(utf8);
}
} // namespace

TEST_F(MarshallingTests, NullOrDestroyedThisRaisesBeforeAnyArgumentIsConverted)
{
    s_ConvertedArguments = 0;
    ScriptingObjectPtr destroyed = DestroyedWrapper();
    for (ScriptingObjectPtr self : {static_cast<ScriptingObjectPtr>(nullptr), destroyed})
        EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&] { InstanceCall(self, 5); }));
    EXPECT_EQ(0, s_ConvertedArguments);

    GameObject& live = NewGameObject("Live");
    live.SetLayer(3);
    EXPECT_EQ(8, InstanceCall(WrapperOf(&live), 5));
    EXPECT_EQ(1, s_ConvertedArguments);
}

TEST_F(MarshallingTests, HandleBackedThisWithoutPointerNamesTheSelfParameter)
{
    ExportTest::NativeHandle* handle = static_cast<ExportTest::NativeHandle*>(ExportTest::NativeHandle::StaticClass()->NewObject());
    ScriptingObjectPtr reference = handle;
    for (ScriptingObjectPtr self : {static_cast<ScriptingObjectPtr>(nullptr), reference})
        EXPECT_EQ(ExportTest::kSelfRefused,
                  RaisedBy([&] { Marshalling::GetHandleBackedPtrOrRaise(self); }));
    int native = 0;
    Marshalling::SetHandleBackedPtr(reference, &native);
    EXPECT_EQ(&native, handle->m_Ptr);
    EXPECT_EQ(&native, Marshalling::GetHandleBackedPtrOrRaise(reference));
    Marshalling::SetHandleBackedPtr(nullptr, &native);
}

TEST_F(MarshallingTests, StringArgumentsConvertOnceAndNullIsEmptyOrNullText)
{
    Marshalling::StringArgument null(nullptr);
    EXPECT_TRUE(null.ToCoreString().empty());
    EXPECT_EQ(nullptr, null.ToCStringOrNull());

    // Past the inline buffer, with a character outside ASCII.
    Marshalling::StringArgument text(ManagedString("a name longer than fifteen \xC3\xA9"));
    const core::string& first = text.ToCoreString();
    EXPECT_STREQ("a name longer than fifteen \xC3\xA9", first.c_str());
    EXPECT_EQ(kMemStringId, first.get_memory_label().identifier);
    EXPECT_EQ(first.c_str(), text.ToCStringOrNull()); // the same conversion, not a second one

    Marshalling::StringArgument empty(ManagedString(""));
    EXPECT_STREQ("", empty.ToCStringOrNull());
}

TEST_F(MarshallingTests, BlittableArraysAreBorrowedAndNeverFreed)
{
    Tarnix::ArrayOf<float>* managed = Tarnix::ArrayOf<float>::New(3);
    managed->Data()[1] = 2.5f;
    {
        dynamic_array<float> borrowed(kMemTempAlloc);
        Marshalling::BorrowBlittableArray(reinterpret_cast<ScriptingArrayPtr>(managed), borrowed);
        ASSERT_EQ(3u, borrowed.size());
        EXPECT_FALSE(borrowed.owns_data());
        EXPECT_EQ(managed->Data(), borrowed.data());
        borrowed[2] = 7.0f;
    } // freeing the managed storage here would be an ASan report
    EXPECT_EQ(7.0f, managed->Data()[2]);
    EXPECT_EQ(2.5f, managed->Data()[1]);

    for (ScriptingArrayPtr empty : {static_cast<ScriptingArrayPtr>(nullptr), reinterpret_cast<ScriptingArrayPtr>(Tarnix::ArrayOf<float>::New(0))})
    {
        dynamic_array<float> borrowed(kMemTempAlloc);
        borrowed.push_back(1.0f);
        Marshalling::BorrowBlittableArray(empty, borrowed);
        EXPECT_TRUE(borrowed.empty());
    }
    // Elements of another size are a binding fault, refused before anything is read.
    dynamic_array<double> wrongSize(kMemTempAlloc);
    EXPECT_NE("", RaisedBy([&] { Marshalling::BorrowBlittableArray(reinterpret_cast<ScriptingArrayPtr>(managed), wrongSize); }));
}

TEST_F(MarshallingTests, ObjectArraysGiveNullForNullAndDestroyedElements)
{
    GameObject& live = NewGameObject("Live");
    Tarnix::ArrayOf<Tarnix::Object*>* managed = Tarnix::ArrayOf<Tarnix::Object*>::New(3);
    managed->Data()[0] = WrapperOf(&live);
    managed->Data()[2] = DestroyedWrapper();
    dynamic_array<Object*> natives(kMemTempAlloc);
    natives.push_back(&live); // replaced, not appended to
    Marshalling::GetNativeObjectsFromArray(reinterpret_cast<ScriptingArrayPtr>(managed), natives);
    ASSERT_EQ(3u, natives.size());
    EXPECT_EQ(&live, natives[0]);
    EXPECT_EQ(nullptr, natives[1]);
    EXPECT_EQ(nullptr, natives[2]);

    Marshalling::GetNativeObjectsFromArray(nullptr, natives);
    EXPECT_TRUE(natives.empty());
}

TEST_F(MarshallingTests, StringArrayResultsAndTheMissingStringClass)
{
    dynamic_array<core::string> strings(kMemTempAlloc);
    strings.push_back(core::string("one"));
    strings.push_back(core::string(""));
    strings.push_back(core::string("\xE2\x82\xAC three"));
    ScriptingExceptionPtr exception = nullptr;
    ScriptingArrayPtr array = Marshalling::StringArrayResult(strings, &exception);
    ASSERT_NE(nullptr, array);
    EXPECT_EQ(nullptr, exception);
    ASSERT_EQ(3, Scripting::GetArrayLength(array));
    auto* elements = reinterpret_cast<Tarnix::ArrayOf<Tarnix::String*>*>(array)->Data();
    EXPECT_STREQ("one", Scripting::StringToCoreString(elements[0]).c_str());
    EXPECT_STREQ("", Scripting::StringToCoreString(elements[1]).c_str());
    EXPECT_STREQ("\xE2\x82\xAC three", Scripting::StringToCoreString(elements[2]).c_str());

    EXPECT_EQ(nullptr, Marshalling::StringArrayResult(strings, nullptr, &exception));
    ASSERT_NE(nullptr, exception);
    EXPECT_EQ("System.ArgumentException: Cannot unmarshal. No scripting class type for element!",
              RaisedBy([&] { Marshalling::RaiseIfSet(exception); }));
}

namespace
{
// A value holding a reference, as a raycast hit holds its collider.
struct ManagedHit
{
    ScriptingObjectPtr transform;
    float distance;
};
struct NativeHit
{
    Object* transform;
    float distance;
};
void HitToNative(const void* managed, NativeHit& native)
{
    native.transform = Marshalling::ReadObjectField(&static_cast<const ManagedHit*>(managed)->transform);
    native.distance = static_cast<const ManagedHit*>(managed)->distance;
}
void HitToManaged(const NativeHit& native, void* managed)
{
    Marshalling::WriteObjectField(&static_cast<ManagedHit*>(managed)->transform, native.transform);
    static_cast<ManagedHit*>(managed)->distance = native.distance;
}

// The engine fills the hit, then the call raises.
void FallibleHitCall(ManagedHit* hit, Object* found)
{
    ScriptingExceptionPtr exception = nullptr;
    {
        Marshalling::ValueWithReferences<NativeHit> native(hit, &HitToNative, &HitToManaged);
        EXPECT_EQ(nullptr, native.Get().transform); // the destroyed reference arrived as null
        native.Get().transform = found;
        native.Get().distance = 4.0f;
        exception = Scripting::CreateInvalidOperationException("after %s", "the engine's change");
    }
    Marshalling::RaiseIfSet(exception);
}
} // namespace

TEST_F(MarshallingTests, ValuesHoldingReferencesAreCopiedBackAlsoWhenTheCallRaises)
{
    GameObject& live = NewGameObject("Hit");
    ManagedHit hit{DestroyedWrapper(), 1.0f};
    EXPECT_EQ("System.InvalidOperationException: after the engine's change", RaisedBy([&] { FallibleHitCall(&hit, live.GetTransformPtr()); }));
    EXPECT_EQ(WrapperOf(live.GetTransformPtr()), hit.transform);
    EXPECT_EQ(4.0f, hit.distance);
}

namespace
{
// Temporaries on the heap (a long converted string, an owned array) are gone before the raise:
// under ASan a raise that skipped them would leak.
void RaiseAfterTemporaries(ScriptingStringPtr text)
{
    ScriptingExceptionPtr exception = nullptr;
    {
        Marshalling::StringArgument argument(text);
        dynamic_array<int> copy(kMemTempAlloc);
        copy.resize_initialized(1000, 1);
        exception = Scripting::CreateArgumentException("%s has %zu", argument.ToCoreString().c_str(), copy.size());
    }
    Marshalling::RaiseIfSet(exception);
}
} // namespace

TEST_F(MarshallingTests, TheRaiseComesAfterTheTemporariesAreReleased)
{
    EXPECT_EQ("System.ArgumentException: a text well past the inline buffer has 1000",
              RaisedBy([&] { RaiseAfterTemporaries(ManagedString("a text well past the inline buffer")); }));
    EXPECT_EQ("", RaisedBy([&] { Marshalling::RaiseIfSet(nullptr); }));
}

TEST_F(MarshallingTests, ListResultsSetTheCountAndBumpTheVersion)
{
    GameObject& a = NewGameObject("A");
    GameObject& b = NewGameObject("B");
    GameObject& c = NewGameObject("C");
    GameObject& d = NewGameObject("D");
    Object* three[] = {&a, &b, &c};
    ScriptingClassPtr gameObjectClass = TrelmEngine::GameObject::StaticClass();

    struct Case
    {
        int capacity;
        size_t count;
        bool grow;
        int stored;
        int capacityAfter;
    };
    // Grown lists are replaced at exactly the count; others keep their array and store what fits.
    const Case cases[] = {{8, 3, true, 3, 8}, {2, 3, true, 3, 3}, {2, 3, false, 2, 2}, {0, 3, false, 0, 0}, {4, 0, true, 0, 4}};
    for (const Case& test : cases)
    {
        auto* list = Tarnix::List<TrelmEngine::GameObject*>::New(test.capacity);
        auto* keep = static_cast<TrelmEngine::GameObject*>(WrapperOf(&d));
        for (int i = 0; i < test.capacity; ++i)
            list->Add(keep);
        const int32_t version = *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(list) + Marshalling::kListVersionOffset);
        EXPECT_EQ(test.stored, Marshalling::StoreObjectsInList(list, three, test.count, test.grow ? gameObjectClass : nullptr));
        EXPECT_EQ(test.stored, list->Count());
        EXPECT_EQ(test.capacityAfter, list->Capacity());
        EXPECT_EQ(version + 1, *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(list) + Marshalling::kListVersionOffset));
        for (int i = 0; i < test.stored; ++i)
            EXPECT_EQ(WrapperOf(three[i]), (*list)[i]);
        if (test.capacityAfter > test.stored)
        {
            EXPECT_EQ(keep, reinterpret_cast<Tarnix::ArrayOf<TrelmEngine::GameObject*>*>(Marshalling::GetListItems(list))->Data()[test.stored]);
        }
    }
}

TEST_F(MarshallingTests, ObjectAndBlittableArrayResults)
{
    GameObject& live = NewGameObject("Live");
    Object* objects[] = {&live, nullptr};
    ScriptingArrayPtr array = Marshalling::ObjectArrayResult(TrelmEngine::GameObject::StaticClass(), objects, 2);
    ASSERT_EQ(2, Scripting::GetArrayLength(array));
    EXPECT_EQ(WrapperOf(&live), reinterpret_cast<Tarnix::ArrayOf<TrelmEngine::GameObject*>*>(array)->Data()[0]);
    EXPECT_EQ(nullptr, reinterpret_cast<Tarnix::ArrayOf<TrelmEngine::GameObject*>*>(array)->Data()[1]);

    const unsigned char bytes[] = {1, 2, 250};
    ScriptingArrayPtr copied = Marshalling::BlittableArrayResult(Tarnix::ClassOf<uint8_t>(), bytes, 1, 3);
    ASSERT_EQ(3, Scripting::GetArrayLength(copied));
    EXPECT_EQ(250, reinterpret_cast<Tarnix::ArrayOf<uint8_t>*>(copied)->Data()[2]);
    EXPECT_NE("", RaisedBy([&] { Marshalling::BlittableArrayResult(Tarnix::ClassOf<uint8_t>(), bytes, 4, 3); }));
}
