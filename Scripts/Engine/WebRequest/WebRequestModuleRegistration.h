#pragma once
// The web request module's script classes: "TrelmEngine.TrelmWebRequestModule.dll" (the request,
// its operation, the handlers, the URL utilities, forms and the URL coder).
namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
void RegisterTrelmWebRequestModule(Tarnix::Image* module);
} // namespace TrelmEngine
