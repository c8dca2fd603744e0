#pragma once
// JsonObject: the game's JSON value tree. One class holds every value; a forgiving scanner builds
// it from text, member and element operations edit it, and it prints back compact or indented,
// at once or in frame-sized steps. Strings keep their wire form (escapes are neither decoded
// nor produced); every number is a 32-bit float, read and printed in the invariant culture
// (seven significant digits) whatever the process's locale.
//
// Parsing is bounded: a container nested deeper than kMaxDepth levels below the text's root
// becomes Null with one warning per parse, so hostile text cannot grow the stack. Printing
// leaves out what lies deeper than kMaxDepth (logged). A tree is used by one thread at a time.
//
// Sections: kinds and callbacks; making values; elements; members; whole values; printing.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/Events/TrelmAction.h"

#include <cstdint>

namespace Tarnix
{
class String;
struct IEnumerator;
template<class T>
class ArrayOf;
template<class T>
class List;
template<class K, class V>
class Dictionary;
} // namespace Tarnix

namespace TrelmEngine
{
class WebForm;
}

namespace Game
{
// --- kinds and callbacks --------------------------------------------------------------------
enum class JsonKind : int32_t
{
    Null = 0,
    String = 1,
    Number = 2,
    Object = 3,
    Array = 4,
    Bool = 5,
    Raw = 6, // `text` printed verbatim
};
TARNIX_ENUM(JsonKind)

class JsonObject : public Tarnix::Object
{
    TARNIX_CLASS(JsonObject, Tarnix::Object)
public:
    // Receives a fresh Null node and fills it.
    using ContentsBuilder = TrelmEngine::Events::TrelmAction<JsonObject*>;
    // Receives the key that was not found.
    using MissingMemberHandler = TrelmEngine::Events::TrelmAction<Tarnix::String*>;
    // Receives the member's node.
    using MemberValueHandler = TrelmEngine::Events::TrelmAction<JsonObject*>;

    static constexpr int32_t kMaxDepth = 100;
    static constexpr double kStepBudgetSeconds = 0.008;
    static constexpr int32_t kUnlimitedDepth = -2;

    // --- making values (each a new node) ----------------------------------------------------
    // Object gets empty keys and values, Array empty values, the other kinds no lists.
    static JsonObject* Make(JsonKind kind);
    static JsonObject* NullValue() { return Make(JsonKind::Null); }
    static JsonObject* EmptyObject() { return Make(JsonKind::Object); }
    static JsonObject* EmptyArray() { return Make(JsonKind::Array); }
    static JsonObject* MakeBool(bool value);
    static JsonObject* MakeNumber(float value);
    static JsonObject* MakeNumber(int32_t value) { return MakeNumber(static_cast<float>(value)); }
    // The text unchanged (no escaping); null stays null.
    static JsonObject* MakeString(Tarnix::String* text);
    static JsonObject* MakeRaw(Tarnix::String* text);
    // maxDepth: -2 every level; N >= 0 containers N levels below keep their elements, those
    // N + 1 below are empty; -1 the root keeps no elements, or Raw ones with keepRaw. strict:
    // a text not opening with a bracket is Null with a warning.
    static JsonObject* FromText(Tarnix::String* text, int32_t maxDepth = kUnlimitedDepth, bool keepRaw = false, bool strict = false);
    static JsonObject* FromBuilder(ContentsBuilder* builder);
    // One String member per entry, in the map's enumeration order.
    static JsonObject* FromTextMap(Tarnix::Dictionary<Tarnix::String*, Tarnix::String*>* map);

    // The constructors, with the makers' meanings.
    void Ctor(JsonKind kind);
    void Ctor(bool value);
    void Ctor(float value);
    void Ctor(Tarnix::Dictionary<Tarnix::String*, Tarnix::String*>* map);
    // The map's values inserted as they are (absent ones included).
    void Ctor(Tarnix::Dictionary<Tarnix::String*, JsonObject*>* map);
    void Ctor(ContentsBuilder* builder);
    // An Array whose values copy the array's elements.
    void Ctor(Tarnix::ArrayOf<JsonObject*>* elements);
    void Ctor(Tarnix::String* text) { Ctor(text, kUnlimitedDepth, false, false); }
    void Ctor(Tarnix::String* text, int32_t maxDepth, bool keepRaw, bool strict);
    // Parses the text with the defaults into this node.
    void Reparse(Tarnix::String* text);

    bool IsNull() const { return kind == JsonKind::Null; }
    bool IsString() const { return kind == JsonKind::String; }
    bool IsNumber() const { return kind == JsonKind::Number; }
    bool IsObject() const { return kind == JsonKind::Object; }
    bool IsArray() const { return kind == JsonKind::Array; }
    bool IsBool() const { return kind == JsonKind::Bool; }
    bool IsContainer() const { return kind == JsonKind::Object || kind == JsonKind::Array; }

    // --- elements ---------------------------------------------------------------------------
    // Elements in `values`; -1 without a list.
    int32_t GetCount();
    // Null when the index is not below the count.
    JsonObject* GetElement(int32_t index);
    // Does nothing when the index is not below the count.
    void SetElement(int32_t index, JsonObject* node);
    // A null node is ignored; a node that is no Array becomes one (its keys kept, unused).
    void Append(JsonObject* node);
    void Append(bool value) { Append(MakeBool(value)); }
    void Append(float value) { Append(MakeNumber(value)); }
    void Append(int32_t value) { Append(MakeNumber(value)); }
    void Append(Tarnix::String* text) { Append(MakeString(text)); }
    void Append(ContentsBuilder* builder) { Append(FromBuilder(builder)); }

    // --- members ----------------------------------------------------------------------------
    // A null node is ignored; a node that is no Object becomes one (an Array's elements keyed
    // "0", "1", ...). No check for an existing key.
    void PutMember(Tarnix::String* key, JsonObject* node);
    void PutMember(Tarnix::String* key, bool value) { PutMember(key, MakeBool(value)); }
    void PutMember(Tarnix::String* key, float value) { PutMember(key, MakeNumber(value)); }
    void PutMember(Tarnix::String* key, int32_t value) { PutMember(key, MakeNumber(value)); }
    void PutMember(Tarnix::String* key, Tarnix::String* text) { PutMember(key, MakeString(text)); }
    void PutMember(Tarnix::String* key, ContentsBuilder* builder) { PutMember(key, FromBuilder(builder)); }
    // Removes the first member of the key, then puts the node at the end.
    void ReplaceMember(Tarnix::String* key, JsonObject* node);
    void ReplaceMember(Tarnix::String* key, bool value) { ReplaceMember(key, MakeBool(value)); }
    void ReplaceMember(Tarnix::String* key, float value) { ReplaceMember(key, MakeNumber(value)); }
    void ReplaceMember(Tarnix::String* key, int32_t value) { ReplaceMember(key, MakeNumber(value)); }
    // Ordinal, case-sensitive; false for every non-object.
    bool HasMember(Tarnix::String* key);
    // Every key present in `keys` (no kind test).
    bool HasMembers(Tarnix::ArrayOf<Tarnix::String*>* wanted);
    // The first member of the key; null for every non-object.
    JsonObject* FindMember(Tarnix::String* key);
    JsonObject* GetMember(Tarnix::String* key) { return FindMember(key); }
    void SetMember(Tarnix::String* key, JsonObject* node) { ReplaceMember(key, node); }
    void RemoveMember(Tarnix::String* key);
    // The member's field into the target; else the handler (may be null) gets the key and the
    // target is left alone. int truncates toward zero; unsigned gives 0 for negatives.
    void ReadMember(Tarnix::String* key, bool& target, MissingMemberHandler* missing);
    void ReadMember(Tarnix::String* key, float& target, MissingMemberHandler* missing);
    void ReadMember(Tarnix::String* key, int32_t& target, MissingMemberHandler* missing);
    void ReadMember(Tarnix::String* key, uint32_t& target, MissingMemberHandler* missing);
    void ReadMember(Tarnix::String* key, Tarnix::String*& target, MissingMemberHandler* missing);
    void ReadMember(Tarnix::String* key, MemberValueHandler* found, MissingMemberHandler* missing);

    // --- whole values -----------------------------------------------------------------------
    // Kind Null, both lists emptied (kept), text empty, number 0, flag false.
    void Reset();
    // The other's elements and keys appended to ours, then its text, number, flag and kind.
    void TakeContents(JsonObject* other);
    // A print-then-parse copy (Raw parts come back parsed).
    JsonObject* Clone();
    // Right into left: objects by key, arrays by index (a longer right array is an error and
    // changes nothing), a Null left takes the right's contents. Right's nodes are inserted.
    static void MergeInto(JsonObject* left, JsonObject* right);
    // An object's scalar members as texts (first of equal keys kept); null for a non-object.
    Tarnix::Dictionary<Tarnix::String*, Tarnix::String*>* ToTextMap();
    // Unless Raw already: the compact print as `text`, kind Raw.
    void MakeRawInPlace();
    // MakeRawInPlace spread over frames: null steps, then the node is Raw.
    Tarnix::IEnumerator* MakeRawStepwise();

    // One text field per element in order: the key (an object's) or the decimal index as the
    // name, the element's compact print as the value (a String's without its double quotes);
    // absent elements skipped, none for a node without values.
    TrelmEngine::WebForm* ToWebForm();

    // --- printing ---------------------------------------------------------------------------
    Tarnix::String* Print(bool pretty = false);
    Tarnix::String* ToString() override { return Print(false); }
    Tarnix::String* ToString(bool pretty) { return Print(pretty); }
    // Null steps while more than kStepBudgetSeconds of the shared stopwatch passed since the
    // last one (checked at every node), then the text Print gives. Main thread.
    Tarnix::IEnumerator* PrintStepwise(bool pretty = false);

    // The stepwise prints' clock in seconds; null restores the engine's real-time clock.
    using StepClock = double (*)();
    static void SetStepClock(StepClock clock);

    JsonKind kind;
    Tarnix::List<JsonObject*>* values;
    Tarnix::List<Tarnix::String*>* keys;
    Tarnix::String* text;
    float number;
    bool flag;
};

void RegisterJsonObject(Tarnix::Image* game);
} // namespace Game
