/*
 * Copies a value between two component members that are named by text and found by reflection at
 * run time. PropertyReference resolves its target and name into a cached field or property getter,
 * reads the member as a boxed object and converts a value to the member's class before writing it.
 * PropertyBinding holds two such references; the engine callback chosen by update calls
 * UpdateTarget, which moves the value according to direction. Getters and setters are script code
 * that may destroy objects, so liveness is tested again between a read and the write after it.
 */
#include "Scripts/Kits/Oxbel/events/PropertyBinding.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Field.h"
#include "Platform/Tarnix/Method.h"
#include "Platform/Tarnix/NumberParse.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/TypeObject.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace Oxbel
{
using Tarnix::Collector;

namespace
{
// Set joins these into one error line, "Unable to convert A to B", with the full class names in
// place of A and B.
constexpr char kCannotConvert[] = "Unable to convert ";
constexpr char kConvertTo[] = " to ";
constexpr char kEmptyValueText[] = "null";
constexpr char kNoMember[] = ".[property]";
constexpr char kMemberSeparator[] = ".";
constexpr char kHashText[] = "PropertyBinding";

// Null and empty text both come out as an empty string, so a caller that must tell them apart has
// to test the pointer itself, as Equals does.
std::string MemberText(Tarnix::String* text)
{
    return text != nullptr ? Tarnix::Utf8Of(text) : std::string();
}

bool IsUnnamed(Tarnix::String* text)
{
    return text == nullptr || text->GetLength() == 0;
}

// An exact match: a derived class or a number of another width does not count.
template<class T>
bool IsClassOf(Tarnix::Class* klass)
{
    return klass == Tarnix::ClassOf<T>();
}

// Reads the box without checking its class, so the caller must first have matched that class with
// IsClassOf; value must not be null.
template<class T>
T UnboxedAs(Tarnix::Object* value)
{
    return *static_cast<T*>(Tarnix::Unbox(value));
}

// to_chars without a precision gives the shortest text that reads back as the same number,
// whatever the locale: 0.1f becomes "0.1", where to_string would give "0.100000".
template<class T>
std::string ShortestText(T number)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

// The text form of a value, as the core library writes numbers and booleans.
Tarnix::String* ValueText(Tarnix::Object* value)
{
    // The four classes tested here are written natively; other values go through their own
    // ToString. The value must not be null, which Convert makes sure of.
    Tarnix::Class* klass = value->GetClass();
    if (IsClassOf<int32_t>(klass))
        return Tarnix::String::New(std::to_string(UnboxedAs<int32_t>(value)).c_str());
    if (IsClassOf<float>(klass))
        return Tarnix::String::New(ShortestText(UnboxedAs<float>(value)).c_str());
    if (IsClassOf<double>(klass))
        return Tarnix::String::New(ShortestText(UnboxedAs<double>(value)).c_str());
    if (IsClassOf<bool>(klass))
        return Tarnix::String::New(UnboxedAs<bool>(value) ? "True" : "False");
    return value->ToString();
}
} // namespace

PropertyReference* PropertyReference::New(TE::Component* target, Tarnix::String* name)
{
    auto* reference = static_cast<PropertyReference*>(StaticClass()->NewObject());
    reference->CtorWith(target, name);
    return reference;
}

void PropertyReference::CtorWith(TE::Component* value, Tarnix::String* text)
{
    Collector::StoreReference(&target, value);
    Collector::StoreReference(&name, text);
}

// The cached members belong to the old target's class. Without the reset, Get and Set would go on
// using them on the new object.
void PropertyReference::SetTarget(TE::Component* value)
{
    Collector::StoreReference(&target, value);
    ResetCache();
}

void PropertyReference::SetName(Tarnix::String* value)
{
    Collector::StoreReference(&name, value);
    ResetCache();
}

// Says nothing about whether the member exists: a live target with a misspelled name is valid, and
// Get then returns null.
bool PropertyReference::GetIsValid()
{
    return IsLive(target) && !IsUnnamed(name);
}

// Only a MonoBehaviour can be switched off, so another kind of component counts as enabled while
// it is live. The class test has to come before the cast, which checks nothing.
bool PropertyReference::GetIsEnabled()
{
    if (!IsLive(target))
        return false;
    auto* behaviour = Tarnix::ClassOf<TE::MonoBehaviour>()->IsAssignableFrom(target->GetClass()) ? static_cast<TE::MonoBehaviour*>(target) : nullptr;
    return behaviour == nullptr || behaviour->GetEnabled();
}

void PropertyReference::Assign(TE::Component* value, Tarnix::String* text)
{
    Collector::StoreReference(&target, value);
    Collector::StoreReference(&name, text);
}

void PropertyReference::Clear()
{
    Collector::StoreReference(&target, static_cast<TE::Component*>(nullptr));
    Collector::StoreReference(&name, static_cast<Tarnix::String*>(nullptr));
}

// Plain assignments are enough here, without the collector: both members are native addresses,
// registered as IntPtr fields and not as object references.
void PropertyReference::ResetCache()
{
    cachedField = nullptr;
    cachedProperty = nullptr;
}

// Only the getter of a property is kept, so a property that has no getter resolves to nothing and
// cannot be written through Set either. The result tells whether a member was found.
bool PropertyReference::Cache()
{
    ResetCache();
    if (IsLive(target) && !IsUnnamed(name))
    {
        const std::string member = MemberText(name);
        Tarnix::Class* klass = target->GetClass();
        cachedProperty = Tarnix::FindProperty(klass, member.c_str()).getter;
        cachedField = Tarnix::FindPublicField(klass, member.c_str());
    }
    return cachedField != nullptr || cachedProperty != nullptr;
}

// A successful lookup is kept until ResetCache. A failed one leaves both pointers null, so it is
// repeated on the next use.
void PropertyReference::CacheIfNeeded()
{
    if (cachedField == nullptr && cachedProperty == nullptr && GetIsValid())
        Cache();
}

// Gives an empty property when none is cached, which is why Set tests the property before its
// setter.
Tarnix::Property PropertyReference::CachedProperty() const
{
    if (cachedProperty == nullptr)
        return {};
    // The lookup again from the getter's name: the setter comes with it.
    const auto* getter = static_cast<const Tarnix::Method*>(cachedProperty);
    // Skips the four characters of the accessor prefix: "get_width" is looked up as "width".
    const char* accessor = getter->GetName();
    return Tarnix::FindProperty(getter->GetClass(), std::strncmp(accessor, "get_", 4) == 0 ? accessor + 4 : accessor);
}

// An unresolved member gives the class of void instead of null, so GetPropertyType and Set's error
// line can use the result without a test.
Tarnix::Class* PropertyReference::GetPropertyClass()
{
    CacheIfNeeded();
    if (cachedProperty != nullptr)
        return CachedProperty().GetType()->klass;
    if (cachedField != nullptr)
        return static_cast<const Tarnix::Field*>(cachedField)->GetType()->klass;
    return Tarnix::ClassOf<void>();
}

Tarnix::TypeObject* PropertyReference::GetPropertyType()
{
    return GetPropertyClass()->GetTypeObject();
}

// Null means either that the member was not found or that its value is null; the two look the same
// to the caller. Validity is checked only while nothing is cached, so a caller should ask
// GetIsValid first, as UpdateTarget does.
Tarnix::Object* PropertyReference::Get()
{
    CacheIfNeeded();
    if (cachedProperty != nullptr)
        return Tarnix::GetValueBoxed(CachedProperty(), target);
    if (cachedField != nullptr)
        return Tarnix::GetValueBoxed(static_cast<const Tarnix::Field*>(cachedField), target);
    return nullptr;
}

// True means the value was handed to the field or setter. False covers an unresolved member, a
// failed conversion and a property without a setter.
bool PropertyReference::Set(Tarnix::Object* value)
{
    CacheIfNeeded();
    if (cachedField == nullptr && cachedProperty == nullptr)
        return false;
    const Tarnix::Property property = CachedProperty();
    // Null is written directly, with no conversion, and a managed exception on the way becomes
    // false; the write of a converted value further down lets exceptions through. Null for a
    // property without a setter falls through to Convert: a value type is refused there, while a
    // reference type passes and is turned down at the missing setter.
    if (value == nullptr)
    {
        const bool writable = property && property.setter != nullptr;
        if (writable || (cachedProperty == nullptr && cachedField != nullptr))
        {
            try
            {
                if (writable)
                    Tarnix::SetValueBoxed(property, target, nullptr);
                else
                    Tarnix::SetValueBoxed(static_cast<const Tarnix::Field*>(cachedField), target, nullptr);
                return true;
            }
            catch (const Tarnix::ManagedException&)
            {
                return false;
            }
        }
    }
    Tarnix::Object* converted = value;
    if (!Convert(converted))
    {
        // The error is logged only while the application is playing; outside play a failed
        // conversion shows only in the result.
        if (TE::Application::GetIsPlaying())
        {
            const std::string from = value != nullptr ? value->GetClass()->GetFullName() : kEmptyValueText;
            const std::string line = kCannotConvert + from + kConvertTo + GetPropertyClass()->GetFullName();
            TE::Debug::LogError(Tarnix::String::New(line.c_str()));
        }
        return false;
    }
    if (cachedField != nullptr)
    {
        Tarnix::SetValueBoxed(static_cast<const Tarnix::Field*>(cachedField), target, converted);
        return true;
    }
    if (property && property.setter != nullptr)
    {
        Tarnix::SetValueBoxed(property, target, converted);
        return true;
    }
    return false;
}

bool PropertyReference::Convert(Tarnix::Object*& value)
{
    if (!IsLive(target))
        return false;
    Tarnix::Class* to = GetPropertyClass();
    Tarnix::Class* from = nullptr;
    if (value == nullptr)
    {
        // A value type has no null, so the conversion is refused. For a reference type the null is
        // treated as already being of the member's class, which lets the other overload accept it
        // unchanged.
        if (to->IsValueType())
            return false;
        from = to;
    }
    else
        from = value->GetClass();
    return Convert(value, from, to);
}

// Replaces value only when it returns true and a new object was needed; on false the caller's
// object is untouched. An assignable class passes as it is, everything else may become text, and
// int, float and double accept each other and parsable text. So the text "12" becomes the integer
// 12, while a bool offered to an int member is refused.
bool PropertyReference::Convert(Tarnix::Object*& value, Tarnix::Class* from, Tarnix::Class* to)
{
    if (from == nullptr || to == nullptr)
        return false;
    if (to->IsAssignableFrom(from))
        return true;
    if (to == Tarnix::String::StaticClass())
    {
        // A null coming from the overload above does not get here for a text member, since it has
        // passed the assignability test as null. The word "null" results only when this overload
        // is called with a null value and a class that does not fit.
        value = value != nullptr ? ValueText(value) : Tarnix::String::New(kEmptyValueText);
        return true;
    }
    if (value == nullptr)
        return false;
    // Stays null when the source is not text, so the numeric branches below use it to choose
    // between parsing and unboxing.
    auto* text = from == Tarnix::String::StaticClass() ? static_cast<Tarnix::String*>(value) : nullptr;
    if (IsClassOf<int32_t>(to))
    {
        int32_t result = 0;
        if (text != nullptr)
        {
            if (!Tarnix::ParseInt32(text, result))
                return false;
        }
        else if (IsClassOf<float>(from))
            result = TE::Mathf::RoundToInt(UnboxedAs<float>(value));
        else if (IsClassOf<double>(from))
        {
            // Halves to even; a double no integer can hold (or NaN) converts to nothing.
            const double rounded = std::nearbyint(UnboxedAs<double>(value));
            // The range is tested after rounding and before the cast, which is undefined for a
            // value that does not fit. 2.5 gives 2 and 3.5 gives 4; 2147483647.4 rounds to the
            // largest int and passes, while 2147483647.6 rounds to 2147483648 and is refused.
            if (!(rounded >= double(INT32_MIN) && rounded <= double(INT32_MAX)))
                return false;
            result = int32_t(rounded);
        }
        else
            return false;
        value = Tarnix::Box(result);
        return true;
    }
    // A float holds 24 significant bits, so a large int may change: 16777217 becomes 16777216.
    if (IsClassOf<float>(to))
    {
        float result = 0.0f;
        if (text != nullptr)
        {
            if (!Tarnix::ParseSingle(text, result))
                return false;
        }
        else if (IsClassOf<double>(from))
            result = float(UnboxedAs<double>(value));
        else if (IsClassOf<int32_t>(from))
            result = float(UnboxedAs<int32_t>(value));
        else
            return false;
        value = Tarnix::Box(result);
        return true;
    }
    // Widening keeps the float's exact value and not its short text: 0.1f becomes about
    // 0.10000000149.
    if (IsClassOf<double>(to))
    {
        double result = 0.0;
        if (text != nullptr)
        {
            if (!Tarnix::ParseDouble(text, result))
                return false;
        }
        else if (IsClassOf<float>(from))
            result = double(UnboxedAs<float>(value));
        else if (IsClassOf<int32_t>(from))
            result = double(UnboxedAs<int32_t>(value));
        else
            return false;
        value = Tarnix::Box(result);
        return true;
    }
    // Other target classes, bool among them, take only values that were assignable at the top.
    return false;
}

// Null equals a reference that is not valid. Two targets that are both dead or missing count as
// the same one, even when the pointers differ. The last test keeps a null name apart from an empty
// one, which MemberText makes look alike.
bool PropertyReference::Equals(Tarnix::Object* other)
{
    if (other == nullptr)
        return !GetIsValid();
    if (other->GetClass() != StaticClass())
        return false;
    auto* reference = static_cast<PropertyReference*>(other);
    const bool sameTarget = target == reference->target || (!IsLive(target) && !IsLive(reference->target));
    return sameTarget && MemberText(name) == MemberText(reference->name) && (name == nullptr) == (reference->name == nullptr);
}

// One value for every reference, computed once. As it uses neither target nor name, equal
// references hash alike and a later change of either leaves the hash as it was.
int32_t PropertyReference::SharedHash()
{
    static const int32_t s_Hash = Tarnix::String::New(kHashText)->GetHashCode();
    return s_Hash;
}

// Keeps only the part of the class name after the last dot: a component of class Game.Label with
// member "text" gives "Label.text", and with no name "Label.[property]". A component that is not
// live gives null.
Tarnix::String* PropertyReference::ToString(TE::Component* component, Tarnix::String* member)
{
    if (!IsLive(component))
        return nullptr;
    std::string type = component->GetClass()->GetFullName();
    const size_t dot = type.rfind('.');
    if (dot != std::string::npos && dot > 0)
        type = type.substr(dot + 1);
    type += IsUnnamed(member) ? std::string(kNoMember) : kMemberSeparator + MemberText(member);
    return Tarnix::String::New(type.c_str());
}

void PropertyBinding::Ctor()
{
    update = int32_t(UpdateCondition::OnUpdate);
    editMode = true;
}

// Copies once whatever the update condition is. With OnStart the binding then disables itself, as
// its work is done; the liveness test is needed because the copy runs script code that may have
// destroyed it.
void PropertyBinding::Start()
{
    UpdateTarget();
    if (IsLive(this) && update == int32_t(UpdateCondition::OnStart))
        SetEnabled(false);
}

// The engine callbacks all stay registered, and the one that matches the condition does the
// copying, so update can be changed while running.
void PropertyBinding::Update()
{
    if (update == int32_t(UpdateCondition::OnUpdate))
        UpdateTarget();
}

void PropertyBinding::LateUpdate()
{
    if (update == int32_t(UpdateCondition::OnLateUpdate))
        UpdateTarget();
}

void PropertyBinding::FixedUpdate()
{
    if (update == int32_t(UpdateCondition::OnFixedUpdate))
        UpdateTarget();
}

// An edit of the serialized fields does not pass through SetTarget or SetName, so the caches are
// dropped here. Either side may still be unset.
void PropertyBinding::OnValidate()
{
    if (source != nullptr)
        source->ResetCache();
    if (target != nullptr)
        target->ResetCache();
}

bool PropertyBinding::MayWrite(PropertyReference* side)
{
    // A getter may have destroyed the binding or the side about to be written.
    return IsLive(this) && side->GetIsValid();
}

// Does nothing unless both sides are valid. Each path reads first and asks MayWrite before
// writing, because the read may run a getter.
void PropertyBinding::UpdateTarget()
{
    if (source == nullptr || target == nullptr || !source->GetIsValid() || !target->GetIsValid())
        return;
    if (direction == int32_t(Direction::SourceUpdatesTarget))
    {
        Tarnix::Object* value = source->Get();
        if (MayWrite(target))
            target->Set(value);
    }
    else if (direction == int32_t(Direction::TargetUpdatesSource))
    {
        Tarnix::Object* value = target->Get();
        if (MayWrite(source))
            source->Set(value);
    }
    else if (direction == int32_t(Direction::BiDirectional) && source->GetPropertyClass() == target->GetPropertyClass())
    {
        Tarnix::Object* value = source->Get();
        // The null test covers the first run, when nothing is remembered yet: the source's value
        // then goes to the target.
        if (lastValue == nullptr || !lastValue->Equals(value))
        {
            // Stored before the write, so that a setter which calls UpdateTarget again already
            // finds the new value.
            Collector::StoreReference(&lastValue, value);
            if (MayWrite(target))
                target->Set(value);
            return;
        }
        // The source's getter has run by now and may have destroyed the target, which is about to
        // be read.
        if (!MayWrite(target))
            return;
        value = target->Get();
        if (!lastValue->Equals(value))
        {
            Collector::StoreReference(&lastValue, value);
            if (MayWrite(source))
                source->Set(value);
        }
    }
}

void RegisterPropertyBinding(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    const TypeRef* pointer = GetClassType(ClassOf<IntPtr>());
    // The cached addresses mean nothing outside the running process, so they are kept out of
    // serialization and looked up again when needed.
    constexpr uint16_t kCache = FieldAttributes::Private | FieldAttributes::NotSerialized;
    using Ref = PropertyReference;
    ClassBuilder<Ref>(game, "", "PropertyReference", RH::kSerializableRecord)
        .Field("target", &Ref::target, FieldAttributes::Private).MemberAttribute<TE::SerializeField>()
        .Field("name", &Ref::name, FieldAttributes::Private).MemberAttribute<TE::SerializeField>()
        .FieldAs("cachedField", &Ref::cachedField, pointer, kCache)
        .FieldAs("cachedProperty", &Ref::cachedProperty, pointer, kCache)
        .Method(".ctor", &Ref::CtorWith, RH::kConstructor)
        .Method("get_target", &Ref::GetTarget, RH::kAccessor)
        .Method("set_target", &Ref::SetTarget, RH::kAccessor)
        .Method("get_name", &Ref::GetName, RH::kAccessor)
        .Method("set_name", &Ref::SetName, RH::kAccessor)
        .Method("get_isValid", &Ref::GetIsValid, RH::kAccessor)
        .Method("get_isEnabled", &Ref::GetIsEnabled, RH::kAccessor)
        .Method("Assign", &Ref::Assign)
        .Method("Clear", &Ref::Clear)
        .Method("ResetCache", &Ref::ResetCache)
        .Method("Cache", &Ref::Cache)
        .Method("GetPropertyType", &Ref::GetPropertyType)
        .Method("Get", &Ref::Get)
        .Method("Set", &Ref::Set);
    using Self = PropertyBinding;
    // The class is made first because the two nested enums are built inside it; Extend then adds
    // the members to the same class.
    Class* binding = ClassBuilder<Self>(game, "", "PropertyBinding").Get();
    ClassBuilder<BindingUpdate>(binding, "UpdateCondition");
    ClassBuilder<BindingDirection>(binding, "Direction");
    // lastValue is not serialized, so a loaded two-way binding starts with nothing remembered and
    // copies from the source first.
    ClassBuilder<Self>::Extend(binding)
        .Field("source", &Self::source)
        .Field("target", &Self::target)
        .Field("direction", &Self::direction)
        .Field("update", &Self::update)
        .Field("editMode", &Self::editMode)
        .Field("lastValue", &Self::lastValue, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Constructor<&Self::Ctor>()
        .Method("Start", &Self::Start, MethodAttributes::Private)
        .Method("Update", &Self::Update, MethodAttributes::Private)
        .Method("LateUpdate", &Self::LateUpdate, MethodAttributes::Private)
        .Method("FixedUpdate", &Self::FixedUpdate, MethodAttributes::Private)
        .Method("OnValidate", &Self::OnValidate, MethodAttributes::Private)
        .Method("UpdateTarget", &Self::UpdateTarget);
}
} // namespace Oxbel
