#pragma once
// TrelmEngine.ISerializationCallbackReceiver, whose two methods the engine's script-field
// serialization calls around writing and after reading an object; TrelmEngine.SerializeField,
// the attribute that has a private field serialized; and
// TrelmEngine.Serialization.FormerlySerializedAsAttribute, the name a field's data was stored under
// before, which the checked reader of stored data also finds (the serializer reads its private
// field "m_oldName" by that name).
#include "Platform/Tarnix/Corlib.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
struct ISerializationCallbackReceiver
{
    TARNIX_INTERFACE(ISerializationCallbackReceiver)
};

class SerializeField : public Tarnix::Attribute
{
    TARNIX_CLASS(SerializeField, Tarnix::Attribute)
};

namespace Serialization
{
class FormerlySerializedAsAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(FormerlySerializedAsAttribute, Tarnix::Attribute)
public:
    // For a field's attribute factory (ClassBuilder::MemberAttribute).
    static FormerlySerializedAsAttribute* New(const char* oldName);
    void Ctor(Tarnix::String* oldName);
    Tarnix::String* GetOldName() { return m_oldName; }

    Tarnix::String* m_oldName;
};
} // namespace Serialization

void RegisterSerializationCallbacks(Tarnix::Image* coreModule);
} // namespace TrelmEngine
