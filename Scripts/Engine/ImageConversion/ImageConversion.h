#pragma once
// TrelmEngine.ImageConversion, in the image "TrelmEngine.ImageConversionModule.dll": a texture
// encoded as JPEG, and PNG or JPEG bytes loaded into a texture (resized to the image and
// uploaded). No state. Main thread.
#include "Platform/Tarnix/Object.h"

#include <cstdint>

namespace Tarnix
{
class Image;
template<class T> class ArrayOf;
}

namespace TrelmEngine
{
class Texture2D;

class ImageConversion : public Tarnix::Object
{
    TARNIX_CLASS(ImageConversion, Tarnix::Object)
public:
    // Null for a null or destroyed texture and when encoding fails; ArgumentException for a
    // texture that is not readable. The quality is clamped to 0..100.
    static Tarnix::ArrayOf<uint8_t>* EncodeToJPG(Texture2D* tex, int32_t quality);
    // Quality 75.
    static Tarnix::ArrayOf<uint8_t>* EncodeToJPG(Texture2D* tex);
    // Whether the bytes decoded; undecodable bytes leave the 8 x 8 placeholder. nonReadable
    // drops the CPU copy after the upload. ArgumentNullException "tex" for a null or destroyed
    // texture.
    static bool LoadImage(Texture2D* tex, Tarnix::ArrayOf<uint8_t>* data, bool markNonReadable);
    static bool LoadImage(Texture2D* tex, Tarnix::ArrayOf<uint8_t>* data);
};

void RegisterImageConversionModule(Tarnix::Image* module);
} // namespace TrelmEngine
