/*
 * Walks the fields a class declares and moves each supported one between an object and the
 * preferences, with a table that picks a writer and a reader by the field's declared type. Save
 * and LoadOf share one walk: ForEachField finds the row, builds the key and hands both to a
 * callback, which runs the row's function on the address from SlotOf. Saving and loading therefore
 * agree on keys and types. A failed write travels as a managed exception, which Save turns into
 * false; LoadOf lets a failed read through to its caller.
 */
#include "Scripts/Game/Shell/ReflectivePrefsSaver.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Field.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/TypeRef.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/PlayerPrefs.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Shell/PrefsStore.h"

#include <cstring>
#include <string>

namespace Game
{
namespace TE = TrelmEngine;
using Tarnix::ArrayOf;
using Tarnix::List;

namespace
{
// Where the field's value lives: in the object, or a static's own storage.
uint8_t* SlotOf(const Tarnix::Field* field, Tarnix::Object* object)
{
    if (field->IsStatic())
        return static_cast<uint8_t*>(field->GetStaticAddress());
    // The offset counts bytes from the start of the object, hence the cast before the addition.
    return reinterpret_cast<uint8_t*>(object) + field->GetOffset();
}

template<class T>
T ReadValue(const uint8_t* slot)
{
    // The slot is a bare byte address, so the bytes are copied out instead of being read through a
    // cast pointer, which would depend on alignment and aliasing. T has to be trivially copyable.
    T value;
    std::memcpy(&value, slot, sizeof value);
    return value;
}

template<class T>
void WriteValue(uint8_t* slot, const T& value)
{
    // References go through the collector so that it learns of the store; plain values are copied
    // as bytes. How many bytes are written follows from the value passed, so a row's getter must
    // return exactly the row's type.
    if constexpr (std::is_pointer_v<T>)
        Tarnix::Collector::StoreReference(slot, value);
    else
        std::memcpy(slot, &value, sizeof value);
}

template<class T>
ArrayOf<T>* ListToArray(List<T>* list)
{
    // A null list raises before anything is stored under its key, which makes Save answer false.
    // An empty list is fine and gives an array of length 0.
    if (list == nullptr)
        Tarnix::Raise(nullptr);
    auto* array = ArrayOf<T>::New(list->Count());
    for (int32_t i = 0; i < list->Count(); ++i)
        array->Data()[i] = (*list)[i];
    return array;
}

template<class T>
List<T>* ArrayToList(ArrayOf<T>* array)
{
    // The length given to New is room, not elements: Count grows with Add, so an array of 2
    // becomes a list of 2, not of 4.
    auto* list = List<T>::New(array->GetLength());
    for (int32_t i = 0; i < array->GetLength(); ++i)
        list->Add(array->Data()[i]);
    return list;
}

// A refusal the store answers with false is a failure of the walk like a raised one.
void Require(bool stored)
{
    if (!stored)
        Tarnix::RaiseNew(TE::PreferenceWriteException::StaticClass(), "Could not store the preference: the store refused the value");
}

// One row of the type table: the declared type, its writer and its reader.
struct FieldKind
{
    // A function and not a class pointer: the class is asked for at each comparison, not while the
    // static table is being built.
    Tarnix::Class* (*type)();
    void (*save)(Tarnix::String* key, const uint8_t* slot);
    void (*load)(Tarnix::String* key, uint8_t* slot);
};

template<class T>
Tarnix::Class* TypeOfRow()
{
    return Tarnix::ClassOf<T>();
}

// Setter and getter are template arguments, so the lambdas capture nothing and convert to the
// plain function pointers FieldKind holds.
template<class T, bool (*Set)(Tarnix::String*, T), T (*Get)(Tarnix::String*)>
FieldKind StoreRow()
{
    return {&TypeOfRow<T>, [](Tarnix::String* key, const uint8_t* slot) { Require(Set(key, ReadValue<T>(slot))); },
            [](Tarnix::String* key, uint8_t* slot) { WriteValue(slot, Get(key)); }};
}

// Matches a List field but stores it through the array functions, so a list {1, 2, 3} is written
// just as an array {1, 2, 3} would be.
template<class T, bool (*Set)(Tarnix::String*, ArrayOf<T>*), ArrayOf<T>* (*Get)(Tarnix::String*)>
FieldKind ListRow()
{
    return {&TypeOfRow<List<T>*>, [](Tarnix::String* key, const uint8_t* slot) { Require(Set(key, ListToArray(ReadValue<List<T>*>(slot)))); },
            [](Tarnix::String* key, uint8_t* slot) { WriteValue(slot, ArrayToList(Get(key))); }};
}

// StoreRow needs a getter that takes the key alone; this wrapper and the next one fix the default
// at zero.
TE::Vector2 GetVector2OrZero(Tarnix::String* key)
{
    return PrefsStore::GetVector2(key, TE::Vector2{0, 0});
}

TE::Vector3 GetVector3OrZero(Tarnix::String* key)
{
    return PrefsStore::GetVector3(key, TE::Vector3{0, 0, 0});
}

// The rows in the order they are tested.
const std::vector<FieldKind>& FieldKinds()
{
    using S = PrefsStore;
    // Built on the first call and kept from then on. The casts choose the overload that takes the
    // key alone, which the template parameter requires.
    static const std::vector<FieldKind> kinds = {
        {&TypeOfRow<int32_t>, [](Tarnix::String* key, const uint8_t* slot) { TE::PlayerPrefs::SetInt(key, ReadValue<int32_t>(slot)); },
         [](Tarnix::String* key, uint8_t* slot) { WriteValue(slot, TE::PlayerPrefs::GetInt(key)); }},
        {&TypeOfRow<float>, [](Tarnix::String* key, const uint8_t* slot) { TE::PlayerPrefs::SetFloat(key, ReadValue<float>(slot)); },
         [](Tarnix::String* key, uint8_t* slot) { WriteValue(slot, TE::PlayerPrefs::GetFloat(key)); }},
        {&TypeOfRow<Tarnix::String*>,
         [](Tarnix::String* key, const uint8_t* slot) { TE::PlayerPrefs::SetString(key, ReadValue<Tarnix::String*>(slot)); },
         [](Tarnix::String* key, uint8_t* slot) { WriteValue(slot, TE::PlayerPrefs::GetString(key)); }},
        {&TypeOfRow<int64_t>, [](Tarnix::String* key, const uint8_t* slot) { S::SetLong(key, ReadValue<int64_t>(slot)); },
         [](Tarnix::String* key, uint8_t* slot) { WriteValue(slot, S::GetLong(key)); }},
        StoreRow<TE::Vector2, &S::SetVector2, &GetVector2OrZero>(),
        StoreRow<TE::Vector3, &S::SetVector3, &GetVector3OrZero>(),
        StoreRow<TE::Quaternion, &S::SetQuaternion, static_cast<TE::Quaternion (*)(Tarnix::String*)>(&S::GetQuaternion)>(),
        StoreRow<TE::Color, &S::SetColor, static_cast<TE::Color (*)(Tarnix::String*)>(&S::GetColor)>(),
        StoreRow<ArrayOf<int32_t>*, &S::SetIntArray, static_cast<ArrayOf<int32_t>* (*)(Tarnix::String*)>(&S::GetIntArray)>(),
        StoreRow<ArrayOf<float>*, &S::SetFloatArray, static_cast<ArrayOf<float>* (*)(Tarnix::String*)>(&S::GetFloatArray)>(),
        StoreRow<ArrayOf<Tarnix::String*>*, &S::SetStringArray, static_cast<ArrayOf<Tarnix::String*>* (*)(Tarnix::String*)>(&S::GetStringArray)>(),
        StoreRow<ArrayOf<TE::Quaternion>*, &S::SetQuaternionArray, static_cast<ArrayOf<TE::Quaternion>* (*)(Tarnix::String*)>(&S::GetQuaternionArray)>(),
        StoreRow<ArrayOf<TE::Color>*, &S::SetColorArray, static_cast<ArrayOf<TE::Color>* (*)(Tarnix::String*)>(&S::GetColorArray)>(),
        ListRow<int32_t, &S::SetIntArray, static_cast<ArrayOf<int32_t>* (*)(Tarnix::String*)>(&S::GetIntArray)>(),
        ListRow<float, &S::SetFloatArray, static_cast<ArrayOf<float>* (*)(Tarnix::String*)>(&S::GetFloatArray)>(),
        ListRow<Tarnix::String*, &S::SetStringArray, static_cast<ArrayOf<Tarnix::String*>* (*)(Tarnix::String*)>(&S::GetStringArray)>(),
        ListRow<TE::Quaternion, &S::SetQuaternionArray, static_cast<ArrayOf<TE::Quaternion>* (*)(Tarnix::String*)>(&S::GetQuaternionArray)>(),
        ListRow<TE::Color, &S::SetColorArray, static_cast<ArrayOf<TE::Color>* (*)(Tarnix::String*)>(&S::GetColorArray)>(),
    };
    return kinds;
}

const FieldKind* KindOf(const Tarnix::Field* field)
{
    // Classes are compared by identity, so a field declared as a subclass of a listed type finds
    // no row.
    const Tarnix::Class* type = field->GetType()->klass;
    for (const FieldKind& kind : FieldKinds())
        if (kind.type() == type)
            return &kind;
    return nullptr;
}

Tarnix::String* KeyOf(const Tarnix::Class* klass, const Tarnix::Field* field)
{
    // The class name keeps equal field names of two classes apart. Renaming a class or a field
    // changes the key, and the value stored under the old one is no longer read.
    const std::string key = std::string(klass->GetFullName()) + "." + GameNames::kSaverMemberKind + "." + field->GetName();
    return Tarnix::String::New(key.c_str());
}
} // namespace

namespace
{
// Each declared field with its key and its kind; an unsupported one is logged and skipped.
template<class Visit>
void ForEachField(Tarnix::Class* klass, Visit visit)
{
    for (const Tarnix::Field* field : klass->GetFields())
    {
        const FieldKind* kind = KindOf(field);
        if (kind == nullptr)
            TE::Debug::LogError(Tarnix::String::New(GameNames::kLogSaverUnsupported));
        else
            visit(field, KeyOf(klass, field), *kind);
    }
}
} // namespace

bool ReflectivePrefsSaver::Save(Tarnix::Object* target)
{
    try
    {
        // Raised inside the try, so a null target ends as false like a failed field.
        if (target == nullptr)
            Tarnix::Raise(nullptr);
        ForEachField(target->GetClass(), [target](const Tarnix::Field* field, Tarnix::String* key, const FieldKind& kind) {
            kind.save(key, SlotOf(field, target));
        });
        return true;
    }
    catch (const Tarnix::ManagedException&)
    {
        // Catches managed exceptions alone; another C++ exception would leave Save.
        return false;
    }
}

Tarnix::Object* ReflectivePrefsSaver::LoadOf(Tarnix::Class* klass, Tarnix::Object* fallback)
{
    Tarnix::Object* loaded = klass->NewObject();
    if (loaded == nullptr)
        return fallback;
    // Statics are part of the walk, so a load also overwrites the values shared by every object of
    // the class.
    ForEachField(klass, [loaded](const Tarnix::Field* field, Tarnix::String* key, const FieldKind& kind) {
        kind.load(key, SlotOf(field, loaded));
    });
    return loaded;
}

void RegisterReflectivePrefsSaver(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<ReflectivePrefsSaver>(game, GameNames::kNamespace, "ReflectivePrefsSaver")
        .Method("Save", &ReflectivePrefsSaver::Save);
}
} // namespace Game
