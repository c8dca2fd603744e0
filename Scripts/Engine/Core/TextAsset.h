#pragma once
// Text or binary data shipped with the game: its content as text (UTF-8 decoded, U+FFFD for
// what is not UTF-8) and as the stored bytes.

#include "Scripts/Engine/Core/EngineObjects.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
template<class T> class ArrayOf;
}

namespace TrelmEngine
{
class TextAsset : public Object
{
    TARNIX_CLASS(TextAsset, Object)
public:
    // A destroyed asset raises NullReferenceException.
    Tarnix::String* GetText();
    Tarnix::ArrayOf<uint8_t>* GetBytes();
    Tarnix::String* ToString() override { return GetText(); }
};

void RegisterTextAsset(Tarnix::Image* coreModule);
} // namespace TrelmEngine
