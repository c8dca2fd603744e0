#pragma once
// TrelmEngine.ISerializationCallbackReceiver, whose two methods the engine's script-field
// serialization calls around writing and after reading an object, and TrelmEngine.SerializeField,
// the attribute that has a private field serialized.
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

void RegisterSerializationCallbacks(Tarnix::Image* coreModule);
} // namespace TrelmEngine
