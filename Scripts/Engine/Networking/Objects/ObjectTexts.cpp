/*
 * Turns an object into log text, testing for null first so that ToString needs a live object.
 */
#include "Scripts/Engine/Networking/Objects/ObjectTexts.h"

#include "Platform/Tarnix/Object.h"
#include "Platform/Tarnix/String.h"

namespace TrelmEngine
{
namespace Networking
{
std::string ObjectTexts::Of(Tarnix::Object* object)
{
    return object != nullptr ? Tarnix::Utf8Of(object->ToString()) : "null";
}
} // namespace Networking
} // namespace TrelmEngine
