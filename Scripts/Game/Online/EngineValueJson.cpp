/*
 * Converts engine values to JSON nodes and back, and writes the public members of an arbitrary
 * object as one JSON object. The From methods mostly leave out zero components and the To methods
 * read a missing one as zero, which keeps nodes small. WriteObject walks the class chain from the
 * base down, first fields and then property getters, and picks a converter by each member's
 * declared type, with plain text as the fallback. A shared list of objects being written stops an
 * object from being written inside itself. Null members are left out with a warning.
 */
#include "Scripts/Game/Online/EngineValueJson.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Field.h"
#include "Platform/Tarnix/Invocation.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/Method.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/TypeRef.h"
#include "Scripts/Engine/Core/AnimationCurve.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/InvariantText.h"
#include "Scripts/Engine/Core/RectOffset.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Online/JsonObject.h"
#include "Scripts/Game/Online/JsonText.h"

#include <cstring>
#include <string>

namespace Game
{
namespace
{
namespace TE = TrelmEngine;
using Tarnix::String;

// Member keys, one text per component.
constexpr char kX[] = "x";
constexpr char kY[] = "y";
constexpr char kZ[] = "z";
constexpr char kW[] = "w";
constexpr char kHeight[] = "height";
constexpr char kWidth[] = "width";
// In the order red, green, blue, alpha; FromColor and ToColor use the same index for this table
// and their component arrays, so the order must match theirs.
constexpr const char* kColorKeys[] = {"r", "g", "b", "a"};
constexpr char kBottom[] = "bottom";
constexpr char kLeft[] = "left";
constexpr char kRight[] = "right";
constexpr char kTop[] = "top";
constexpr char kTime[] = "time";
constexpr char kValue[] = "value";
constexpr char kInTangent[] = "inTangent";
constexpr char kOutTangent[] = "outTangent";
constexpr char kTangentMode[] = "tangentMode";
constexpr char kKeys[] = "keys";
constexpr char kPreWrapMode[] = "preWrapMode";
constexpr char kPostWrapMode[] = "postWrapMode";

String* Key(const char* key)
{
    return String::New(key);
}

// A number member unless it is zero.
void PutNonZero(JsonObject* node, const char* key, float value)
{
    // Negative zero equals zero and is left out too, so it reads back as plain 0. NaN differs from
    // zero and is passed on.
    if (value != 0.0f)
        node->PutMember(Key(key), value);
}

// The member's number; 0 when missing.
float NumberOf(JsonObject* node, const char* key)
{
    // A null node counts as one without the member, so the To methods built on this accept null
    // and give zeros.
    JsonObject* member = node ? node->FindMember(Key(key)) : nullptr;
    return member ? member->number : 0.0f;
}

// Compares the contents as UTF-8; a null key matches nothing.
bool KeyIs(String* key, const char* text)
{
    return key && Tarnix::Utf8Of(key) == text;
}

// Each member in order, with its key (absent values skipped).
template<class F>
void EachMember(JsonObject* node, F visit)
{
    if (!node || !node->IsObject() || !node->keys)
        return;
    // Keys and elements are parallel lists, paired by index. Both counts are tested on every turn,
    // so the shorter one ends the walk. When a key occurs twice both are visited, and readers that
    // assign keep the later value.
    for (int32_t i = 0; i < node->GetCount() && i < node->keys->Count(); ++i)
        if (JsonObject* value = node->GetElement(i))
            visit((*node->keys)[i], value);
}

// The wrap mode's name as the enumeration spells it; other values as their number.
String* WrapModeName(TE::WrapMode mode)
{
    switch (mode)
    {
    case TE::WrapMode::Default: return String::New("Default");
    case TE::WrapMode::Once: return String::New("Once");
    case TE::WrapMode::Loop: return String::New("Loop");
    case TE::WrapMode::PingPong: return String::New("PingPong");
    case TE::WrapMode::ClampForever: return String::New("ClampForever");
    }
    // A value outside the enumeration, such as 9, becomes the text "9".
    return String::New(std::to_string(static_cast<int32_t>(mode)).c_str());
}

// --- the writers by type name -------------------------------------------------------------------

template<class V, JsonObject* (*Write)(V)>
JsonObject* WriteBoxed(Tarnix::Object* box)
{
    // The box must hold a V. Nothing checks that here; it rests on the kWriters row naming the
    // same type for the class and the writer.
    return Write(Tarnix::UnboxAs<V>(box));
}

// The counterpart for reference types: the object is passed on as it is, with no unboxing. The
// cast is unchecked and rests on the kWriters row in the same way.
template<class R, JsonObject* (*Write)(R*)>
JsonObject* WriteReference(Tarnix::Object* object)
{
    return Write(static_cast<R*>(object));
}

// One row of the table: how to get the type's class, and the converter for it behind a common
// signature. The class is held as a function so that it is fetched at lookup time and not while
// the table is being initialised.
struct ValueWriter
{
    Tarnix::Class* (*klass)();
    JsonObject* (*write)(Tarnix::Object*);
};

template<class T>
Tarnix::Class* ClassOfType()
{
    return Tarnix::ClassOf<T>();
}

// A new engine type needs a row here to get its own converter in WriteObject; otherwise it is
// written through its text. Value types go through WriteBoxed and classes through WriteReference.
const ValueWriter kWriters[] = {
    {&ClassOfType<TE::Vector2>, &WriteBoxed<TE::Vector2, &EngineValueJson::FromVector2>},
    {&ClassOfType<TE::Vector3>, &WriteBoxed<TE::Vector3, &EngineValueJson::FromVector3>},
    {&ClassOfType<TE::Vector4>, &WriteBoxed<TE::Vector4, &EngineValueJson::FromVector4>},
    {&ClassOfType<TE::Quaternion>, &WriteBoxed<TE::Quaternion, &EngineValueJson::FromQuaternion>},
    {&ClassOfType<TE::Matrix4x4>, &WriteBoxed<TE::Matrix4x4, &EngineValueJson::FromMatrix4x4>},
    {&ClassOfType<TE::Color>, &WriteBoxed<TE::Color, &EngineValueJson::FromColor>},
    {&ClassOfType<TE::LayerMask>, &WriteBoxed<TE::LayerMask, &EngineValueJson::FromLayerMask>},
    {&ClassOfType<TE::Rect>, &WriteBoxed<TE::Rect, &EngineValueJson::FromRect>},
    {&ClassOfType<TE::RectOffset>, &WriteReference<TE::RectOffset, &EngineValueJson::FromRectOffset>},
    {&ClassOfType<TE::Keyframe>, &WriteBoxed<TE::Keyframe, &EngineValueJson::FromKeyframe>},
    {&ClassOfType<TE::AnimationCurve>, &WriteReference<TE::AnimationCurve, &EngineValueJson::FromAnimationCurve>},
};

// The writer registered under the type's full name; null when none.
JsonObject* (*WriterFor(const char* typeName))(Tarnix::Object*)
{
    // Compares full names, not class pointers, and takes the first match. An exact name is needed,
    // so a class derived from a listed one is not found.
    for (const ValueWriter& writer : kWriters)
        if (std::strcmp(writer.klass()->GetFullName(), typeName) == 0)
            return writer.write;
    return nullptr;
}

// Takes the object off the list however its write ends.
class WriteScope
{
public:
    explicit WriteScope(int32_t index) : m_Index(index) {}
    // Removal by index holds because writes nest: an inner write started by a getter adds its
    // object after this one and takes it off before this scope ends. The destructor runs on an
    // exception as well, so a failed write does not leave its object marked.
    ~WriteScope() { EngineValueJson::alreadyWritten->RemoveAt(m_Index); }
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;

private:
    int32_t m_Index;
};

// Reports the member, the class of the object and the member's declared type; a missing type gives
// an empty name.
void WarnNullMember(const char* member, Tarnix::Class* objectClass, Tarnix::Class* memberClass)
{
    std::string message = GameNames::kLogEngineJsonNullMember;
    message.append(member).append(GameNames::kLogEngineJsonNullMemberOf).append(objectClass->GetFullName());
    message.append(GameNames::kLogEngineJsonNullMemberType).append(memberClass ? memberClass->GetFullName() : "");
    TE::Debug::LogWarning(String::New(message.c_str()));
}

// One member: the writer of its type, else its text.
void WriteMember(JsonObject* result, Tarnix::Object* object, const char* name, Tarnix::Class* type, Tarnix::Object* value)
{
    // Stays null when the value or the type is missing, which leads to the warning below.
    JsonObject* node = nullptr;
    if (value && type)
    {
        // The choice rests on the declared type, not the value's own class: a curve held in a
        // member declared as a plain object takes the text path.
        if (auto write = WriterFor(type->GetFullName()))
            node = write(value);
        else if (type == String::StaticClass())
            node = JsonObject::MakeString(static_cast<String*>(value));
        else
            node = JsonObject::FromText(TE::InvariantText::Format("{0}", {value}));
    }
    // A converter may also give a Null node; that counts as a null member and is left out in the
    // same way.
    if (node && !node->IsNull())
        result->PutMember(Key(name), node);
    else
        WarnNullMember(name, object->GetClass(), type);
}

// Recurses to the parent before handling its own class, so base members are put first. A null
// class, above the root, ends the recursion.
void WriteFields(JsonObject* result, Tarnix::Object* object, Tarnix::Class* klass)
{
    if (!klass)
        return;
    WriteFields(result, object, klass->GetParent());
    for (Tarnix::Field* field : klass->GetFields())
    {
        // Static fields have no slot in the object, and their offset must not be applied to it.
        if (field->IsStatic() || (field->GetFlags() & Tarnix::FieldAttributes::AccessMask) != Tarnix::FieldAttributes::Public)
            continue;
        Tarnix::Class* type = field->GetType()->klass;
        // The offset counts from the start of the object. For a value type the slot holds the
        // value itself, which is boxed so that WriteMember gets an object; for a reference type it
        // holds a pointer, which is read and may be null.
        char* slot = reinterpret_cast<char*>(object) + field->GetOffset();
        Tarnix::Object* value = type->IsValueType() ? Tarnix::Box(type, slot) : *reinterpret_cast<Tarnix::Object**>(slot);
        WriteMember(result, object, field->GetName(), type, value);
    }
}

// Takes the same base-first path as WriteFields, but gets each value by running the getter, so
// whatever the getter does happens during the write.
void WriteProperties(JsonObject* result, Tarnix::Object* object, Tarnix::Class* klass)
{
    if (!klass)
        return;
    WriteProperties(result, object, klass->GetParent());
    for (Tarnix::Method* method : klass->GetMethods())
    {
        const char* name = method->GetName();
        // A readable property is a public instance method without parameters whose name starts
        // with "get_". Indexers fall out by their parameter, and methods without an invoker cannot
        // be called this way.
        if (method->IsStatic() || method->GetParameterCount() != 0 || std::strncmp(name, "get_", 4) != 0 ||
            (method->GetFlags() & Tarnix::MethodAttributes::AccessMask) != Tarnix::MethodAttributes::Public || !method->GetInvoker())
            continue;
        Tarnix::Object* value = Tarnix::Invoke(method, object, nullptr, nullptr);
        // Skips the four characters of "get_", so get_name is written as "name".
        WriteMember(result, object, name + 4, method->GetReturnType()->klass, value);
    }
}
} // namespace

// --- vectors, quaternion, matrix, colour --------------------------------------------------------

JsonObject* EngineValueJson::FromVector2(TE::Vector2 value)
{
    // The vector (3, 0) gives an object with x = 3 alone, and (0, 0) gives an empty object, not a
    // Null node.
    JsonObject* node = JsonObject::EmptyObject();
    PutNonZero(node, kX, value.x);
    PutNonZero(node, kY, value.y);
    return node;
}

TE::Vector2 EngineValueJson::ToVector2(JsonObject* node)
{
    return {NumberOf(node, kX), NumberOf(node, kY)};
}

JsonObject* EngineValueJson::FromVector3(TE::Vector3 value)
{
    // Builds on the smaller vector, so x, y and z share one rule for zeros: (1, 0, 2) gives x = 1
    // and z = 2.
    JsonObject* node = FromVector2({value.x, value.y});
    PutNonZero(node, kZ, value.z);
    return node;
}

TE::Vector3 EngineValueJson::ToVector3(JsonObject* node)
{
    return {NumberOf(node, kX), NumberOf(node, kY), NumberOf(node, kZ)};
}

JsonObject* EngineValueJson::FromVector4(TE::Vector4 value)
{
    JsonObject* node = FromVector3({value.x, value.y, value.z});
    PutNonZero(node, kW, value.w);
    return node;
}

TE::Vector4 EngineValueJson::ToVector4(JsonObject* node)
{
    return {NumberOf(node, kX), NumberOf(node, kY), NumberOf(node, kZ), NumberOf(node, kW)};
}

// The w component is put first here, unlike FromVector4. The identity rotation gives w = 1 alone.
JsonObject* EngineValueJson::FromQuaternion(TE::Quaternion value)
{
    JsonObject* node = JsonObject::EmptyObject();
    PutNonZero(node, kW, value.w);
    PutNonZero(node, kX, value.x);
    PutNonZero(node, kY, value.y);
    PutNonZero(node, kZ, value.z);
    return node;
}

TE::Quaternion EngineValueJson::ToQuaternion(JsonObject* node)
{
    // A null or empty node gives four zeros, which is not the identity rotation.
    return {NumberOf(node, kX), NumberOf(node, kY), NumberOf(node, kZ), NumberOf(node, kW)};
}

namespace
{
// "m<row><column>"; the matrix is stored column by column.
float& MatrixElement(TE::Matrix4x4& matrix, int row, int column)
{
    // Row 1, column 2 is 2 * 4 + 1 = 9, the tenth float from m00. This relies on the sixteen
    // floats lying next to each other in column order.
    return (&matrix.m00)[column * 4 + row];
}

// Row 1, column 2 gives "m12". One digit per index fits the four characters with the closing zero,
// so row and column must stay below 10.
void MatrixKey(char (&key)[4], int row, int column)
{
    key[0] = 'm';
    key[1] = static_cast<char>('0' + row);
    key[2] = static_cast<char>('0' + column);
    key[3] = 0;
}
} // namespace

JsonObject* EngineValueJson::FromMatrix4x4(TE::Matrix4x4 value)
{
    JsonObject* node = JsonObject::EmptyObject();
    char key[4];
    // Members are put row by row, although the storage runs by column; MatrixElement bridges the
    // two. The identity gives m00, m11, m22 and m33.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            MatrixKey(key, row, column);
            PutNonZero(node, key, MatrixElement(value, row, column));
        }
    return node;
}

TE::Matrix4x4 EngineValueJson::ToMatrix4x4(JsonObject* node)
{
    TE::Matrix4x4 matrix{};
    char key[4];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            MatrixKey(key, row, column);
            MatrixElement(matrix, row, column) = NumberOf(node, key);
        }
    return matrix;
}

JsonObject* EngineValueJson::FromColor(TE::Color value)
{
    JsonObject* node = JsonObject::EmptyObject();
    const float components[] = {value.r, value.g, value.b, value.a};
    for (int i = 0; i < 4; ++i)
        PutNonZero(node, kColorKeys[i], components[i]);
    return node;
}

TE::Color EngineValueJson::ToColor(JsonObject* node)
{
    // Starts at zero, alpha included, so a colour without "a" reads as fully transparent.
    float components[4] = {};
    EachMember(node, [&](String* key, JsonObject* value) {
        for (int i = 0; i < 4; ++i)
            if (KeyIs(key, kColorKeys[i]))
                components[i] = value->number;
    });
    return {components[0], components[1], components[2], components[3]};
}

// --- layer mask, rectangles ---------------------------------------------------------------------

JsonObject* EngineValueJson::FromLayerMask(TE::LayerMask value)
{
    JsonObject* node = JsonObject::EmptyObject();
    // Written even when it is 0, unlike the components of the other types, so a mask's node has
    // its member in every case.
    node->PutMember(Key(kValue), value.GetValue());
    return node;
}

TE::LayerMask EngineValueJson::ToLayerMask(JsonObject* node)
{
    JsonObject* member = node ? node->FindMember(Key(kValue)) : nullptr;
    return TE::LayerMask::FromInt(member ? JsonText::Truncate<int32_t>(member->number) : 0);
}

JsonObject* EngineValueJson::FromRect(TE::Rect value)
{
    JsonObject* node = JsonObject::EmptyObject();
    PutNonZero(node, kX, value.x);
    PutNonZero(node, kY, value.y);
    PutNonZero(node, kHeight, value.height);
    PutNonZero(node, kWidth, value.width);
    return node;
}

TE::Rect EngineValueJson::ToRect(JsonObject* node)
{
    TE::Rect rect{};
    // Unknown keys are ignored, and sides that are absent keep the zero from the initialiser.
    EachMember(node, [&](String* key, JsonObject* value) {
        if (KeyIs(key, kX))
            rect.x = value->number;
        else if (KeyIs(key, kY))
            rect.y = value->number;
        else if (KeyIs(key, kHeight))
            rect.height = value->number;
        else if (KeyIs(key, kWidth))
            rect.width = value->number;
    });
    return rect;
}

JsonObject* EngineValueJson::FromRectOffset(TE::RectOffset* value)
{
    JsonObject* node = JsonObject::EmptyObject();
    // A null offset gives an empty object, just as one with four zero sides does.
    if (!value)
        return node;
    const struct
    {
        const char* key;
        int32_t side;
    } sides[] = {{kBottom, value->GetBottom()}, {kLeft, value->GetLeft()}, {kRight, value->GetRight()}, {kTop, value->GetTop()}};
    for (const auto& side : sides)
        if (side.side != 0)
            node->PutMember(Key(side.key), side.side);
    return node;
}

TE::RectOffset* EngineValueJson::ToRectOffset(JsonObject* node)
{
    // A new offset is returned even for a null node, so the caller gets an object in either case.
    TE::RectOffset* offset = TE::RectOffset::New();
    EachMember(node, [&](String* key, JsonObject* value) {
        const int32_t side = JsonText::Truncate<int32_t>(value->number);
        if (KeyIs(key, kBottom))
            offset->SetBottom(side);
        else if (KeyIs(key, kLeft))
            offset->SetLeft(side);
        else if (KeyIs(key, kRight))
            offset->SetRight(side);
        else if (KeyIs(key, kTop))
            offset->SetTop(side);
    });
    return offset;
}

// --- key frames and curves ----------------------------------------------------------------------

JsonObject* EngineValueJson::FromKeyframe(TE::Keyframe value)
{
    JsonObject* node = JsonObject::EmptyObject();
    PutNonZero(node, kInTangent, value.GetInTangent());
    PutNonZero(node, kOutTangent, value.GetOutTangent());
    if (value.GetTangentMode() != 0)
        node->PutMember(Key(kTangentMode), value.GetTangentMode());
    PutNonZero(node, kTime, value.GetTime());
    PutNonZero(node, kValue, value.GetValue());
    return node;
}

TE::Keyframe EngineValueJson::ToKeyframe(JsonObject* node)
{
    // Time and value go in when the key is made; tangents and mode are set afterwards, and just
    // when present, so that missing ones keep what Make gave them.
    TE::Keyframe key = TE::Keyframe::Make(NumberOf(node, kTime), NumberOf(node, kValue));
    if (JsonObject* in = node ? node->FindMember(Key(kInTangent)) : nullptr)
        key.SetInTangent(in->number);
    if (JsonObject* out = node ? node->FindMember(Key(kOutTangent)) : nullptr)
        key.SetOutTangent(out->number);
    if (JsonObject* mode = node ? node->FindMember(Key(kTangentMode)) : nullptr)
        key.SetTangentMode(JsonText::Truncate<int32_t>(mode->number));
    return key;
}

JsonObject* EngineValueJson::FromAnimationCurve(TE::AnimationCurve* value)
{
    JsonObject* node = JsonObject::EmptyObject();
    if (!value)
        return node;
    node->PutMember(Key(kPreWrapMode), WrapModeName(value->GetPreWrapMode()));
    node->PutMember(Key(kPostWrapMode), WrapModeName(value->GetPostWrapMode()));
    Tarnix::ArrayOf<TE::Keyframe>* keys = value->GetKeys();
    // A curve without keys gets no "keys" member at all, not an empty array.
    if (keys && keys->GetLength() > 0)
    {
        // Appending makes the Null node an array.
        JsonObject* frames = JsonObject::NullValue();
        for (int32_t i = 0; i < keys->GetLength(); ++i)
            frames->Append(FromKeyframe(keys->Data()[i]));
        node->PutMember(Key(kKeys), frames);
    }
    return node;
}

TE::AnimationCurve* EngineValueJson::ToAnimationCurve(JsonObject* node)
{
    TE::AnimationCurve* curve = TE::AnimationCurve::New(nullptr);
    // Keys are added in the order of the array. A null element still adds a key, at time 0 with
    // value 0, since ToKeyframe accepts null.
    if (JsonObject* frames = node ? node->FindMember(Key(kKeys)) : nullptr)
        for (int32_t i = 0; i < frames->GetCount(); ++i)
            curve->AddKey(ToKeyframe(frames->GetElement(i)));
    if (JsonObject* pre = node ? node->FindMember(Key(kPreWrapMode)) : nullptr)
        curve->SetPreWrapMode(static_cast<TE::WrapMode>(JsonText::Truncate<int32_t>(pre->number)));
    if (JsonObject* post = node ? node->FindMember(Key(kPostWrapMode)) : nullptr)
        curve->SetPostWrapMode(static_cast<TE::WrapMode>(JsonText::Truncate<int32_t>(post->number)));
    return curve;
}

// --- any object, one level ----------------------------------------------------------------------

JsonObject* EngineValueJson::WriteObject(Tarnix::Object* object)
{
    if (!object)
        return JsonObject::NullValue();
    // Created on first use and kept for later calls; it is empty again once the outermost write
    // has ended.
    if (!alreadyWritten)
        Tarnix::Collector::StoreReference(&alreadyWritten, Tarnix::List<Tarnix::Object*>::New());
    // The object is already being written further up, for example when one of its getters calls
    // back in here. A Null node ends the loop. Writing the same object twice in succession is
    // allowed, as the scope has removed it by then.
    if (alreadyWritten->Contains(object))
    {
        TE::Debug::LogWarning(String::New(GameNames::kLogEngineJsonAlreadyWritten));
        return JsonObject::NullValue();
    }
    alreadyWritten->Add(object);
    // Declared right after the add, so that each way out of the writes below takes the object off.
    // The index is that of the entry just added.
    WriteScope scope(alreadyWritten->Count() - 1);
    JsonObject* result = JsonObject::EmptyObject();
    WriteFields(result, object, object->GetClass());
    // Properties come after all fields, so a getter with the same name as a public field is put
    // second.
    WriteProperties(result, object, object->GetClass());
    return result;
}

void RegisterEngineValueJson(Tarnix::Image* game)
{
    using namespace Tarnix;
    // Registered as a static class, so these methods are called without an instance; the list of
    // objects being written is registered as private.
    ClassBuilder<EngineValueJson>(game, GameNames::kNamespace, "EngineValueJson", TE::RegistrationHelpers::kStaticClass)
        .Method("FromVector2", &EngineValueJson::FromVector2)
        .Method("ToVector2", &EngineValueJson::ToVector2)
        .Method("FromVector3", &EngineValueJson::FromVector3)
        .Method("ToVector3", &EngineValueJson::ToVector3)
        .Method("FromVector4", &EngineValueJson::FromVector4)
        .Method("ToVector4", &EngineValueJson::ToVector4)
        .Method("FromQuaternion", &EngineValueJson::FromQuaternion)
        .Method("ToQuaternion", &EngineValueJson::ToQuaternion)
        .Method("FromMatrix4x4", &EngineValueJson::FromMatrix4x4)
        .Method("ToMatrix4x4", &EngineValueJson::ToMatrix4x4)
        .Method("FromColor", &EngineValueJson::FromColor)
        .Method("ToColor", &EngineValueJson::ToColor)
        .Method("FromLayerMask", &EngineValueJson::FromLayerMask)
        .Method("ToLayerMask", &EngineValueJson::ToLayerMask)
        .Method("FromRect", &EngineValueJson::FromRect)
        .Method("ToRect", &EngineValueJson::ToRect)
        .Method("FromRectOffset", &EngineValueJson::FromRectOffset)
        .Method("ToRectOffset", &EngineValueJson::ToRectOffset)
        .Method("FromKeyframe", &EngineValueJson::FromKeyframe)
        .Method("ToKeyframe", &EngineValueJson::ToKeyframe)
        .Method("FromAnimationCurve", &EngineValueJson::FromAnimationCurve)
        .Method("ToAnimationCurve", &EngineValueJson::ToAnimationCurve)
        .Method("WriteObject", &EngineValueJson::WriteObject)
        .StaticField("alreadyWritten", &EngineValueJson::alreadyWritten, FieldAttributes::Private);
}
} // namespace Game
