/*
 * Holds one JSON value per node: the kind says which of flag, number, text or the child lists
 * counts. An object keeps keys and values in two parallel lists, so a change to one needs the same
 * change at the same index of the other. Factories and constructors go through Ctor(JsonKind),
 * which makes the lists that the kind needs; Append and PutMember can later turn a node into an
 * array or an object. Parsing is done by JsonDetail::Parse and text is made by Print, and Clone
 * joins the two. Merging and taking over contents share child nodes by pointer.
 */
#include "Scripts/Game/Online/JsonObject.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Events/TrelmActionImpl.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/WebRequest/WebForm.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Online/JsonObjectInternal.h"
#include "Scripts/Game/Online/JsonPrinter.h"
#include "Scripts/Game/Online/JsonText.h"

#include <charconv>
#include <string>

namespace Game
{
namespace
{
namespace TE = TrelmEngine;
using JsonDetail::Store;
using Tarnix::String;
using NodeList = Tarnix::List<JsonObject*>;
using KeyList = Tarnix::List<String*>;
using TextMap = Tarnix::Dictionary<String*, String*>;

// Compares by content, since equal keys may be different String objects. Two null keys count as
// equal through the pointer test; a null and a non-null key do not.
bool KeyEquals(String* a, String* b)
{
    if (a == b)
        return true;
    return a && b && a->EqualsUtf16(b->GetChars(), b->GetLength());
}

// Linear search giving the first match, so when a key is repeated the lookups built on this see
// the earliest entry. A node without a key list gives -1, which lets callers skip their own null
// test.
int32_t IndexOfKey(KeyList* keys, String* key)
{
    if (!keys)
        return -1;
    for (int32_t i = 0; i < keys->Count(); ++i)
        if (KeyEquals((*keys)[i], key))
            return i;
    return -1;
}

String* IndexText(int32_t index)
{
    // The longest int32_t text, "-2147483648", has 11 characters, so to_chars cannot run out of
    // room. It writes no terminator, which is why the length is passed on.
    char digits[16];
    const std::to_chars_result result = std::to_chars(digits, digits + sizeof(digits), index);
    return String::NewWithLength(digits, static_cast<size_t>(result.ptr - digits));
}

void Warn(const std::u16string& message)
{
    TE::Debug::LogWarning(String::NewUtf16(message.data(), static_cast<int32_t>(message.size())));
}

// "<prefix><key><suffix>" as a warning.
void WarnAboutKey(const char* prefix, String* key, const char* suffix)
{
    // Built in UTF-16 so that a key with characters outside ASCII reaches the log unchanged; a
    // null key leaves nothing between prefix and suffix.
    std::u16string message;
    JsonText::AppendAscii(message, prefix);
    if (key)
        message.append(key->GetChars(), static_cast<size_t>(key->GetLength()));
    JsonText::AppendAscii(message, suffix);
    Warn(message);
}

} // namespace

// --- making values ----------------------------------------------------------------------------

JsonObject* JsonObject::Make(JsonKind kind)
{
    // The factories below all start here, so a node has its text and lists set up before its own
    // value is filled in.
    auto* node = static_cast<JsonObject*>(StaticClass()->NewObject());
    node->Ctor(kind);
    return node;
}

JsonObject* JsonObject::MakeBool(bool value)
{
    JsonObject* node = Make(JsonKind::Bool);
    node->flag = value;
    return node;
}

JsonObject* JsonObject::MakeNumber(float value)
{
    JsonObject* node = Make(JsonKind::Number);
    node->number = value;
    return node;
}

JsonObject* JsonObject::MakeString(String* value)
{
    JsonObject* node = Make(JsonKind::String);
    Store(node->text, value);
    return node;
}

JsonObject* JsonObject::MakeRaw(String* value)
{
    JsonObject* node = Make(JsonKind::Raw);
    Store(node->text, value);
    return node;
}

JsonObject* JsonObject::FromText(String* source, int32_t maxDepth, bool keepRaw, bool strict)
{
    // The kind is only a start: Ctor sets Null again and the parser then decides what the node
    // becomes.
    JsonObject* node = Make(JsonKind::Null);
    node->Ctor(source, maxDepth, keepRaw, strict);
    return node;
}

JsonObject* JsonObject::FromBuilder(ContentsBuilder* builder)
{
    // The builder gets a Null node, and its first Append or PutMember turns that into an array or
    // an object. With no builder the node stays Null.
    JsonObject* node = Make(JsonKind::Null);
    if (builder)
        builder->Invoke(node);
    return node;
}

JsonObject* JsonObject::FromTextMap(TextMap* map)
{
    JsonObject* node = Make(JsonKind::Null);
    node->Ctor(map);
    return node;
}

void JsonObject::Ctor(JsonKind newKind)
{
    // Only objects get keys, and only objects and arrays get values. Other kinds have no lists at
    // all, which GetCount reports as -1, so code that reaches for the lists must test them first.
    kind = newKind;
    Store(text, String::Empty());
    if (kind == JsonKind::Object)
        Store(keys, KeyList::New());
    if (kind == JsonKind::Object || kind == JsonKind::Array)
        Store(values, NodeList::New());
}

void JsonObject::Ctor(bool value)
{
    Ctor(JsonKind::Bool);
    flag = value;
}

void JsonObject::Ctor(float value)
{
    Ctor(JsonKind::Number);
    number = value;
}

// A null map gives an empty object, not a Null node. An entry with null text still gets a String
// node, so PutMember does not drop it.
void JsonObject::Ctor(TextMap* map)
{
    Ctor(JsonKind::Object);
    if (map)
        for (auto& entry : *map)
            PutMember(entry.m_Key, MakeString(entry.m_Value));
}

void JsonObject::Ctor(Tarnix::Dictionary<String*, JsonObject*>* map)
{
    Ctor(JsonKind::Object);
    if (map)
        for (auto& entry : *map)
        {
            // Fills both lists directly because PutMember ignores a null node: here an entry with
            // a null value keeps its key and its place.
            keys->Add(entry.m_Key);
            values->Add(entry.m_Value);
        }
}

void JsonObject::Ctor(ContentsBuilder* builder)
{
    Ctor(JsonKind::Null);
    if (builder)
        builder->Invoke(this);
}

void JsonObject::Ctor(Tarnix::ArrayOf<JsonObject*>* elements)
{
    Ctor(JsonKind::Array);
    // Null elements are kept, unlike with Append, so the indexes match those of the source array.
    if (elements)
        for (int32_t i = 0; i < elements->GetLength(); ++i)
            values->Add(elements->Data()[i]);
}

void JsonObject::Reparse(String* source)
{
    // Works on the existing node, so those who hold a pointer to it see the new value; no depth
    // limit applies, and raw keeping and strictness are off.
    JsonDetail::Parse(this, source, kUnlimitedDepth, false, false);
}

void JsonObject::Ctor(String* source, int32_t maxDepth, bool keepRaw, bool strict)
{
    // The plain Null state has to be set before the parser runs, since it fills this same node.
    Ctor(JsonKind::Null);
    JsonDetail::Parse(this, source, maxDepth, keepRaw, strict);
}

// --- elements ---------------------------------------------------------------------------------

int32_t JsonObject::GetCount()
{
    // Tells "no child list" (-1) from "empty list" (0). Loops that run up to this count simply do
    // nothing in both cases.
    return values ? values->Count() : -1;
}

JsonObject* JsonObject::GetElement(int32_t index)
{
    // With no list the count is -1, so the range test fails for every index and the null list is
    // not touched. The result is also null for an element stored as null.
    return index >= 0 && index < GetCount() ? (*values)[index] : nullptr;
}

void JsonObject::SetElement(int32_t index, JsonObject* node)
{
    // Replaces only: an index outside the list is ignored and the list does not grow. A null node
    // may be stored.
    if (index >= 0 && index < GetCount())
        Store((*values)[index], node);
}

void JsonObject::Append(JsonObject* node)
{
    if (!node)
        return;
    // Any other kind becomes an array here. An existing values list is kept, so the members of an
    // object turn into the first elements.
    if (kind != JsonKind::Array)
    {
        kind = JsonKind::Array;
        if (!values)
            Store(values, NodeList::New());
    }
    values->Add(node);
}

// --- members ----------------------------------------------------------------------------------

void JsonObject::PutMember(String* key, JsonObject* node)
{
    if (!node)
        return;
    // Any other kind becomes an object here. An array of two elements given the key "k" ends with
    // the keys "0", "1" and "k".
    if (kind != JsonKind::Object)
    {
        if (!keys)
            Store(keys, KeyList::New());
        // Must be tested before the kind is changed below. Old keys may remain from a time when
        // the node was an object, so they are cleared before the indexes are written.
        if (kind == JsonKind::Array)
        {
            // The elements take their indexes as keys, so keys and values stay parallel.
            keys->Clear();
            for (int32_t i = 0; i < GetCount(); ++i)
                keys->Add(IndexText(i));
        }
        if (!values)
            Store(values, NodeList::New());
        kind = JsonKind::Object;
    }
    // No search for an existing key: putting "a" twice leaves two entries, and FindMember gives
    // the first. Use ReplaceMember where a key must stay single.
    keys->Add(key);
    values->Add(node);
}

// The new member goes to the end instead of taking the old place: replacing "a" in {"a":1,"b":2}
// leaves "b" before "a". A key not found is simply added, and a null node only removes the old
// member, as PutMember ignores it.
void JsonObject::ReplaceMember(String* key, JsonObject* node)
{
    if (HasMember(key))
    {
        JsonObject* found = FindMember(key);
        for (int32_t i = 0; i < values->Count(); ++i)
            if ((*values)[i] == found)
            {
                values->RemoveAt(i);
                break;
            }
        keys->RemoveAt(IndexOfKey(keys, key));
    }
    PutMember(key, node);
}

bool JsonObject::HasMember(String* key)
{
    // True also for a key whose value is null, a case in which FindMember gives null.
    return kind == JsonKind::Object && IndexOfKey(keys, key) >= 0;
}

bool JsonObject::HasMembers(Tarnix::ArrayOf<String*>* wanted)
{
    // An empty list of wanted keys gives true; a null list, or a node that has no key list, gives
    // false.
    if (!keys || !wanted)
        return false;
    for (int32_t i = 0; i < wanted->GetLength(); ++i)
        if (IndexOfKey(keys, wanted->Data()[i]) < 0)
            return false;
    return true;
}

JsonObject* JsonObject::FindMember(String* key)
{
    if (kind != JsonKind::Object)
        return nullptr;
    const int32_t index = IndexOfKey(keys, key);
    return index >= 0 ? GetElement(index) : nullptr;
}

void JsonObject::RemoveMember(String* key)
{
    const int32_t index = IndexOfKey(keys, key);
    if (index < 0)
        return;
    // The values list may be shorter than the keys, so its removal is guarded on its own; both
    // removals use the same index to keep the lists parallel.
    if (index < GetCount())
        values->RemoveAt(index);
    keys->RemoveAt(index);
}

namespace
{
// The member of the key when the node is an object holding it; else the handler hears the key.
// A key whose value is absent counts as missing.
JsonObject* FoundOrReport(JsonObject* node, String* key, JsonObject::MissingMemberHandler* missing)
{
    JsonObject* member = node->FindMember(key);
    if (!member && missing)
        missing->Invoke(key);
    return member;
}
} // namespace

// This and the overloads below leave the target untouched when the member is missing, so a caller
// can preset a default. The member's kind is not tested: the matching field is read whatever the
// kind.
void JsonObject::ReadMember(String* key, bool& target, MissingMemberHandler* missing)
{
    if (JsonObject* member = FoundOrReport(this, key, missing))
        target = member->flag;
}

void JsonObject::ReadMember(String* key, float& target, MissingMemberHandler* missing)
{
    if (JsonObject* member = FoundOrReport(this, key, missing))
        target = member->number;
}

void JsonObject::ReadMember(String* key, int32_t& target, MissingMemberHandler* missing)
{
    // Numbers are held as float, so integers beyond 2^24 may already have lost their last digits
    // before this conversion.
    if (JsonObject* member = FoundOrReport(this, key, missing))
        target = JsonText::Truncate<int32_t>(member->number);
}

void JsonObject::ReadMember(String* key, uint32_t& target, MissingMemberHandler* missing)
{
    // Negative numbers are caught first and give 0, since converting one to an unsigned type has
    // no defined result in C++: -2.5 reads as 0.
    if (JsonObject* member = FoundOrReport(this, key, missing))
        target = member->number < 0 ? 0 : JsonText::Truncate<uint32_t>(member->number);
}

void JsonObject::ReadMember(String* key, String*& target, MissingMemberHandler* missing)
{
    if (JsonObject* member = FoundOrReport(this, key, missing))
        target = member->text;
}

void JsonObject::ReadMember(String* key, MemberValueHandler* found, MissingMemberHandler* missing)
{
    // Exactly one handler is called at most. Without a found handler no lookup is made, and the
    // missing handler hears the key.
    JsonObject* member = found ? FindMember(key) : nullptr;
    if (member)
        found->Invoke(member);
    else if (missing)
        missing->Invoke(key);
}

// --- whole values -----------------------------------------------------------------------------

void JsonObject::Reset()
{
    kind = JsonKind::Null;
    // The lists are emptied but kept, so a former array or object then reports a count of 0, while
    // a node made as Null reports -1.
    if (values)
        values->Clear();
    if (keys)
        keys->Clear();
    Store(text, String::Empty());
    number = 0.0f;
    flag = false;
}

// A shallow take-over: the children are shared with the other node, not copied, so a later change
// to a child shows in both. They are added after the children already here, while text, number,
// flag and kind are overwritten.
void JsonObject::TakeContents(JsonObject* other)
{
    if (!other)
        return;
    // Counts taken first: a node may take its own contents.
    if (NodeList* from = other->values)
    {
        const int32_t count = from->Count();
        if (!values)
            Store(values, NodeList::New());
        for (int32_t i = 0; i < count; ++i)
            values->Add((*from)[i]);
    }
    if (KeyList* from = other->keys)
    {
        const int32_t count = from->Count();
        if (!keys)
            Store(keys, KeyList::New());
        for (int32_t i = 0; i < count; ++i)
            keys->Add((*from)[i]);
    }
    Store(text, other->text);
    // The kind comes along with the plain fields after the lists are filled, so an array taken
    // into a Null node ends as an array.
    number = other->number;
    flag = other->flag;
    kind = other->kind;
}

JsonObject* JsonObject::Clone()
{
    // A deep copy by way of text: the new tree shares no nodes with this one, but holds only what
    // printing and parsing carry across.
    return FromText(Print(false));
}

// Changes left and leaves its own members in place where right has nothing for them. Pairs of
// kinds not handled below leave left as it is; for instance, a number in left stays when right has
// an object there.
void JsonObject::MergeInto(JsonObject* left, JsonObject* right)
{
    if (!left || !right)
        return;
    // An empty left takes everything over, sharing right's children.
    if (left->kind == JsonKind::Null)
        return left->TakeContents(right);
    if (left->kind == JsonKind::Object && right->kind == JsonKind::Object)
    {
        const int32_t count = right->GetCount();
        for (int32_t i = 0; i < count && i < right->GetCount(); ++i)
        {
            JsonObject* value = right->GetElement(i);
            // A null value in right does not clear the member in left.
            if (!value)
                continue;
            String* key = i < right->keys->Count() ? (*right->keys)[i] : nullptr;
            // Three cases: a new key is added with right's own node, a container is merged member
            // by member, and a plain value replaces the old one. Merging {"b":{"y":3},"a":2} into
            // {"a":1,"b":{"x":1}} gives "b" with x and y, then "a" as 2, moved to the end.
            if (!left->HasMember(key))
                left->PutMember(key, value);
            else if (value->IsContainer())
                MergeInto(left->FindMember(key), value);
            else
                left->ReplaceMember(key, value);
        }
        return;
    }
    if (left->kind == JsonKind::Array && right->kind == JsonKind::Array)
    {
        // A longer right array is refused as a whole before anything changes. A shorter one
        // affects only the front: [9] merged into [1,2,3] gives [9,2,3].
        if (right->GetCount() > left->GetCount())
            return TE::Debug::LogError(String::New(GameNames::kLogJsonArrayMerge));
        for (int32_t i = 0; i < right->GetCount(); ++i)
        {
            JsonObject* into = left->GetElement(i);
            JsonObject* from = right->GetElement(i);
            // Elements are paired by index and must be of the same kind; a pair that differs keeps
            // left's element, and the rest of the array is still merged.
            if (!into || !from || into->kind != from->kind)
                continue;
            if (from->IsContainer())
                MergeInto(into, from);
            else
                left->SetElement(i, from);
        }
    }
}

// Flattens one level of an object into text. Strings, numbers and booleans are carried over;
// nested containers, nulls and raw values are dropped with a warning, so the map may have fewer
// entries than the object.
TextMap* JsonObject::ToTextMap()
{
    if (kind != JsonKind::Object)
    {
        TE::Debug::LogWarning(String::New(GameNames::kLogJsonNotAnObject));
        return nullptr;
    }
    TextMap* map = TextMap::New();
    // Bounded by both lists, so a key without a value or a value without a key is not read.
    for (int32_t i = 0; i < GetCount() && keys && i < keys->Count(); ++i)
    {
        String* key = (*keys)[i];
        JsonObject* value = (*values)[i];
        String* entry = nullptr;
        if (value && value->kind == JsonKind::String)
            entry = value->text;
        else if (value && value->kind == JsonKind::Number)
        {
            // WriteFloat returns the length it wrote, and the string is made from exactly that
            // many characters.
            char digits[JsonText::kFloatTextCapacity];
            entry = String::NewWithLength(digits, static_cast<size_t>(JsonText::WriteFloat(value->number, digits)));
        }
        else if (value && value->kind == JsonKind::Bool)
            entry = String::New(value->flag ? "True" : "False");
        else
        {
            WarnAboutKey(GameNames::kLogJsonOmittedMember, key, GameNames::kLogJsonOmittedMemberSuffix);
            continue;
        }
        // An object may hold a key twice but the map may not: the first usable entry wins, and
        // later ones are reported and skipped.
        if (map->ContainsKey(key))
        {
            WarnAboutKey(GameNames::kLogJsonOmittedMember, key, GameNames::kLogJsonDuplicateMemberSuffix);
            continue;
        }
        map->Add(key, entry);
    }
    return map;
}

void JsonObject::MakeRawInPlace()
{
    if (kind == JsonKind::Raw)
        return;
    // The text has to be printed while the node still has its old kind; afterwards the text itself
    // is the value. The kind test above keeps a raw node from being processed twice.
    Store(text, Print(false));
    kind = JsonKind::Raw;
}

// Makes the class and its members known under the names given here. Overloaded methods are named
// with their full signature through Member or Static, as the address of an overloaded function is
// ambiguous without it.
void RegisterJsonObject(Tarnix::Image* game)
{
    using namespace Tarnix;
    using TE::RegistrationHelpers::kConstructor;
    using TE::RegistrationHelpers::Member;
    using TE::RegistrationHelpers::Static;
    using Self = JsonObject;
    using ObjectMap = Dictionary<String*, JsonObject*>;
    using ContentsBuilder = JsonObject::ContentsBuilder;
    using MissingMemberHandler = JsonObject::MissingMemberHandler;
    using MemberValueHandler = JsonObject::MemberValueHandler;
    // The enum is registered ahead of the class, whose "kind" field and first constructor use it.
    ClassBuilder<JsonKind>(game, GameNames::kNamespace, "JsonKind");
    ClassBuilder<Self> builder(game, GameNames::kNamespace, "JsonObject");
    builder.Field("kind", &Self::kind)
        .Field("values", &Self::values)
        .Field("keys", &Self::keys)
        .Field("text", &Self::text)
        .Field("number", &Self::number)
        .Field("flag", &Self::flag);
    // The callback types and the maps exist before the members that take them.
    ContentsBuilder::StaticClass();
    MissingMemberHandler::StaticClass();
    TextMap::StaticClass();
    ObjectMap::StaticClass();
    // The signatures must match the declared overloads exactly. In the ReadMember entries, Out(1)
    // marks the second parameter, the target, counting the key as 0.
    builder.Method(".ctor", Member<Self, void(JsonKind)>(&Self::Ctor), kConstructor)
        .Method(".ctor", Member<Self, void(bool)>(&Self::Ctor), kConstructor)
        .Method(".ctor", Member<Self, void(float)>(&Self::Ctor), kConstructor)
        .Method(".ctor", Member<Self, void(TextMap*)>(&Self::Ctor), kConstructor)
        .Method(".ctor", Member<Self, void(ObjectMap*)>(&Self::Ctor), kConstructor)
        .Method(".ctor", Member<Self, void(ContentsBuilder*)>(&Self::Ctor), kConstructor)
        .Method(".ctor", Member<Self, void(ArrayOf<JsonObject*>*)>(&Self::Ctor), kConstructor)
        .Method(".ctor", Member<Self, void(String*)>(&Self::Ctor), kConstructor)
        .Method(".ctor", Member<Self, void(String*, int32_t, bool, bool)>(&Self::Ctor), kConstructor)
        .Method("Make", &Self::Make)
        .Method("NullValue", &Self::NullValue)
        .Method("EmptyObject", &Self::EmptyObject)
        .Method("EmptyArray", &Self::EmptyArray)
        .Method("MakeBool", Static<JsonObject*(bool)>(&Self::MakeBool))
        .Method("MakeNumber", Static<JsonObject*(float)>(&Self::MakeNumber))
        .Method("MakeNumber", Static<JsonObject*(int32_t)>(&Self::MakeNumber))
        .Method("MakeString", &Self::MakeString)
        .Method("MakeRaw", &Self::MakeRaw)
        .Method("FromText", Static<JsonObject*(String*, int32_t, bool, bool)>(&Self::FromText))
        .Method("FromBuilder", Static<JsonObject*(ContentsBuilder*)>(&Self::FromBuilder))
        .Method("FromTextMap", Static<JsonObject*(TextMap*)>(&Self::FromTextMap))
        .Method("Reparse", &Self::Reparse)
        .Method("get_Count", &Self::GetCount, TE::RegistrationHelpers::kAccessor)
        .Method("get_Item", Member<Self, JsonObject*(int32_t)>(&Self::GetElement), TE::RegistrationHelpers::kAccessor)
        .Method("set_Item", Member<Self, void(int32_t, JsonObject*)>(&Self::SetElement), TE::RegistrationHelpers::kAccessor)
        .Method("get_Item", Member<Self, JsonObject*(String*)>(&Self::GetMember), TE::RegistrationHelpers::kAccessor)
        .Method("set_Item", Member<Self, void(String*, JsonObject*)>(&Self::SetMember), TE::RegistrationHelpers::kAccessor)
        .Method("Append", Member<Self, void(JsonObject*)>(&Self::Append))
        .Method("Append", Member<Self, void(bool)>(&Self::Append))
        .Method("Append", Member<Self, void(float)>(&Self::Append))
        .Method("Append", Member<Self, void(int32_t)>(&Self::Append))
        .Method("Append", Member<Self, void(String*)>(&Self::Append))
        .Method("Append", Member<Self, void(ContentsBuilder*)>(&Self::Append))
        .Method("PutMember", Member<Self, void(String*, JsonObject*)>(&Self::PutMember))
        .Method("PutMember", Member<Self, void(String*, bool)>(&Self::PutMember))
        .Method("PutMember", Member<Self, void(String*, float)>(&Self::PutMember))
        .Method("PutMember", Member<Self, void(String*, int32_t)>(&Self::PutMember))
        .Method("PutMember", Member<Self, void(String*, String*)>(&Self::PutMember))
        .Method("PutMember", Member<Self, void(String*, ContentsBuilder*)>(&Self::PutMember))
        .Method("ReplaceMember", Member<Self, void(String*, JsonObject*)>(&Self::ReplaceMember))
        .Method("ReplaceMember", Member<Self, void(String*, bool)>(&Self::ReplaceMember))
        .Method("ReplaceMember", Member<Self, void(String*, float)>(&Self::ReplaceMember))
        .Method("ReplaceMember", Member<Self, void(String*, int32_t)>(&Self::ReplaceMember))
        .Method("HasMember", &Self::HasMember)
        .Method("HasMembers", &Self::HasMembers)
        .Method("FindMember", Member<Self, JsonObject*(String*)>(&Self::FindMember))
        .Method("RemoveMember", &Self::RemoveMember)
        .Method("ReadMember", Member<Self, void(String*, bool&, MissingMemberHandler*)>(&Self::ReadMember)).Out(1)
        .Method("ReadMember", Member<Self, void(String*, float&, MissingMemberHandler*)>(&Self::ReadMember)).Out(1)
        .Method("ReadMember", Member<Self, void(String*, int32_t&, MissingMemberHandler*)>(&Self::ReadMember)).Out(1)
        .Method("ReadMember", Member<Self, void(String*, uint32_t&, MissingMemberHandler*)>(&Self::ReadMember)).Out(1)
        .Method("ReadMember", Member<Self, void(String*, String*&, MissingMemberHandler*)>(&Self::ReadMember)).Out(1)
        .Method("ReadMember", Member<Self, void(String*, MemberValueHandler*, MissingMemberHandler*)>(&Self::ReadMember))
        .Method("Reset", &Self::Reset)
        .Method("TakeContents", &Self::TakeContents)
        .Method("Clone", &Self::Clone)
        .Method("MergeInto", &Self::MergeInto)
        .Method("ToTextMap", &Self::ToTextMap)
        .Method("MakeRawInPlace", &Self::MakeRawInPlace)
        .Method("MakeRawStepwise", &Self::MakeRawStepwise)
        .Method("Print", &Self::Print)
        .Method("ToWebForm", &Self::ToWebForm)
        .Method("ToString", Member<Self, String*()>(&Self::ToString), TE::RegistrationHelpers::kOverride)
        .Method("ToString", Member<Self, String*(bool)>(&Self::ToString))
        .Method("PrintStepwise", &Self::PrintStepwise);
    // The printer's registration follows once the node class and its members are in place, in the
    // same image.
    RegisterJsonPrinter(game);
}
} // namespace Game
