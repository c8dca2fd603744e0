/*
 * Lists the script fields that hold no live engine object after data has been loaded. EmptyFields
 * finds the live behaviours and hands each one's instance to Walk, which climbs the class chain in
 * Fields, sorts each stored field by kind in Value and goes back through Fields or Elements for
 * nested records, arrays and lists. The path string grows along that recursion, so a finding
 * already names its full place when it is pushed into the shared result vector. Walk needs its
 * current object set before its fields are walked, because an allowance may be limited to objects
 * of one name.
 */
#include "Tools/DataBuilder/Game/GameDataCheckTestSupport.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Field.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommandBuilder.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"

#include <algorithm>
#include <cstring>

namespace GameDataCheck
{
namespace
{

class Walk
{
public:
    Walk(const std::vector<Allowance>& allowances, std::vector<std::string>& empty) : m_Allowances(allowances), m_Empty(empty) {}

    // The object whose behaviours are walked next.
    void SetObject(const GameObject& gameObject) { m_Object = &gameObject; }

    // The stored fields of the object (or inline value) at base, class and bases down to the
    // first class outside the game image.
    void Fields(Tarnix::Class* klass, char* base, bool inlineValue, const std::string& path, int depth)
    {
        // Each class lists just its own fields, so the climb reaches inherited ones. Allowances
        // are matched against the class at this step, so one for a base class covers every class
        // derived from it.
        for (Tarnix::Class* at = klass; at != nullptr && at->GetImage() == m_Game; at = at->GetParent())
            for (Tarnix::Field* field : at->GetFields())
            {
                if (!IsStored(*field) || Allowed(*at, field->GetName()))
                    continue;
                // Offsets count the object header, also for the fields of inline values.
                char* address = base + field->GetOffset() - (inlineValue ? kHeader : 0);
                Value(field->GetType()->klass, address, path + "." + field->GetName(), depth);
            }
    }

private:
    // Example: a field at offset 24 of an inline value lies 8 bytes into it (24 - 16), since the
    // value has no header of its own. In an object on the heap it lies at base + 24.
    static constexpr int32_t kHeader = 16;

    static bool IsStored(const Tarnix::Field& field)
    {
        using namespace Tarnix::FieldAttributes;
        const uint16_t flags = field.GetFlags();
        // Static, read-only and unserialized fields are never loaded from data, so an empty one
        // says nothing about it.
        if ((flags & (Static | InitOnly | NotSerialized)) != 0 || std::strchr(field.GetName(), '.') != nullptr)
            return false;
        // A field that is not public counts just when it carries the SerializeField attribute.
        return (flags & AccessMask) == Public || field.HasAttribute(TrelmEngine::SerializeField::StaticClass());
    }

    bool Allowed(const Tarnix::Class& klass, const char* field) const
    {
        // The object name is compared last and only when the allowance gives one, so m_Object is
        // not read for allowances that apply everywhere.
        return std::any_of(m_Allowances.begin(), m_Allowances.end(), [&](const Allowance& allowance) {
            return std::strcmp(allowance.className, klass.GetFullName()) == 0 && std::strcmp(allowance.field, field) == 0 &&
                   (allowance.object == nullptr || std::strcmp(allowance.object, m_Object->GetName()) == 0);
        });
    }

    static bool IsList(const Tarnix::Class& klass)
    {
        return klass.IsGenericInstance() && std::strcmp(klass.GetGenericDefinition()->GetFullName(), "System.Collections.Generic.List`1") == 0;
    }

    // The value stored at address, of the field's class; none deeper than the serializer stores.
    void Value(Tarnix::Class* klass, char* address, const std::string& path, int depth)
    {
        // A field type without a class ends the walk here. The depth limit also stops records that
        // contain their own type from recursing without end.
        if (klass == nullptr || depth > kSerializationDepthLimit)
            return;
        // Engine references are tested first: they are judged by whether they are alive, and their
        // own fields are not entered from here.
        if (klass->IsSubclassOf(TrelmEngine::Object::StaticClass(), false))
        {
            auto* value = *reinterpret_cast<TrelmEngine::Object**>(address);
            // A wrapper can outlive its native object, so a non-null pointer is not enough.
            if (value == nullptr || !TrelmEngine::Object::IsNativeAlive(value))
                m_Empty.push_back(path);
            return;
        }
        if (klass->IsArray())
        {
            // A missing array is stored as an empty one.
            if (auto* array = *reinterpret_cast<Tarnix::Array**>(address))
                Elements(klass->GetElementClass(), array, array->GetLength(), path, depth);
            return;
        }
        if (IsList(*klass))
        {
            // The list is read through its backing array and its count. A list of 3 items in an
            // array of 4 has an unused null slot, which must not be reported; the minimum also
            // keeps the walk inside the array.
            auto* list = *reinterpret_cast<Tarnix::Object**>(address);
            Tarnix::Field* items = klass->FindField("_items");
            Tarnix::Field* size = klass->FindField("_size");
            if (list == nullptr || items == nullptr || size == nullptr)
                return;
            auto* array = *reinterpret_cast<Tarnix::Array**>(reinterpret_cast<char*>(list) + items->GetOffset());
            const int32_t count = *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(list) + size->GetOffset());
            if (array != nullptr)
                Elements(klass->GetGenericArguments()[0], array, std::min(count, array->GetLength()), path, depth);
            return;
        }
        // Numbers, strings, enums and types of other images end here, as they hold no reference
        // this check follows.
        if ((klass->GetFlags() & Tarnix::TypeAttributes::Serializable) == 0 || klass->IsEnum() || klass->GetImage() != m_Game)
            return;
        // An inline record starts at the address itself, while a class record is reached through
        // the pointer stored there. A null one adds no finding.
        if (klass->IsValueType())
            Fields(klass, address, true, path, depth + 1);
        else if (auto* nested = *reinterpret_cast<Tarnix::Object**>(address))
            Fields(nested->GetClass(), reinterpret_cast<char*>(nested), false, path, depth + 1);
    }

    void Elements(Tarnix::Class* element, Tarnix::Array* array, int32_t count, const std::string& path, int depth)
    {
        // Value types lie side by side at their own size; elements of reference types are
        // pointers.
        const int32_t size = element->IsValueType() ? element->GetValueSize() : int32_t(sizeof(void*));
        for (int32_t i = 0; i < count; ++i)
            Value(element, static_cast<char*>(array->GetElementAddress(i, size)), path + "[" + std::to_string(i) + "]", depth + 1);
    }

    Tarnix::Image* m_Game = Tarnix::Image::Find(Tarnix::kGameImageFileName);
    const std::vector<Allowance>& m_Allowances;
    std::vector<std::string>& m_Empty;
    const GameObject* m_Object = nullptr;
};

std::string ObjectPath(const GameObject& gameObject)
{
    std::string path = gameObject.GetName();
    const Transform* transform = gameObject.GetTransformPtr();
    // Each parent is put in front, so the path reads from the root down, as in Menu/Broken.
    for (const Transform* parent = transform ? transform->GetParent() : nullptr; parent != nullptr; parent = parent->GetParent())
        path = std::string(parent->GetGameObject().GetName()) + "/" + path;
    return gameObject.IsPersistent() ? "prefab " + path : path;
}
} // namespace

std::vector<std::string> EmptyFields(const std::string& where, const std::vector<Allowance>& allowances)
{
    dynamic_array<::Object*> behaviours(kMemTempAlloc);
    ::Object::FindObjectsOfType(MonoBehaviour::GetTypeStatic(), behaviours);
    std::vector<std::string> empty;
    // The walk keeps references to both vectors, so they must outlive it.
    Walk walk(allowances, empty);
    for (::Object* object : behaviours)
    {
        auto* behaviour = static_cast<MonoBehaviour*>(object);
        Tarnix::Object* instance = behaviour->GetLiveInstance();
        const GameObject* gameObject = behaviour->GetGameObjectPtr();
        // Without a game object there is no path to report, so this test comes before the one for
        // a missing script.
        if (gameObject == nullptr)
            continue;
        if (instance == nullptr)
        {
            empty.push_back(where + ": " + ObjectPath(*gameObject) + " has a behaviour without its script");
            continue;
        }
        Tarnix::Class* klass = instance->GetClass();
        // Must come before Fields, which would otherwise match allowances against the previous
        // behaviour's object.
        walk.SetObject(*gameObject);
        walk.Fields(klass, reinterpret_cast<char*>(instance), false, where + ": " + ObjectPath(*gameObject) + " (" + klass->GetFullName() + ")", 0);
    }
    // The order in which objects are found then has no effect on comparisons with expected lines.
    std::sort(empty.begin(), empty.end());
    return empty;
}
} // namespace GameDataCheck
