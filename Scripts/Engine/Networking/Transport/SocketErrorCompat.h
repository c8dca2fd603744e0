#pragma once
// TrelmEngine.Networking.SocketErrorCompat: what the networking package needs around reflection
// and socket failures: the name of the method a delegate calls (for logs and display texts), and
// a failure's numeric code as a number and as decimal text. Main thread.
#include "Platform/Tarnix/Object.h"

#include <cstdint>

namespace Tarnix
{
class Delegate;
class Exception;
class Image;
class String;
}

namespace TrelmEngine
{
namespace Networking
{
class SocketErrorCompat : public Tarnix::Object
{
    TARNIX_CLASS(SocketErrorCompat, Tarnix::Object)
public:
    // Null for a null delegate; the last method of a combined one.
    static Tarnix::String* MethodNameOf(Tarnix::Delegate* callable);
    // A socket failure's socket error code, another failure's HResult; a null failure raises
    // NullReferenceException.
    static int32_t ErrorCodeOf(Tarnix::Exception* failure);
    static Tarnix::String* ErrorCodeText(Tarnix::Exception* failure);
};

void RegisterSocketErrorCompat(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
