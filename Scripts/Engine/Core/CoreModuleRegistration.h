#pragma once
// The core module "TrelmEngine.CoreModule.dll": the built classes (engine objects, the
// logging and stack-trace utilities, the unhandled-exception handler, the synchronisation
// context), then the pending ones.
namespace Tarnix
{
class Image;
} // namespace Tarnix

namespace TrelmEngine
{
void RegisterCoreModule(Tarnix::Image* coreModule);
// The classes the engine's core table names that no script code uses, registered by name only.
void RegisterPendingCoreModule(Tarnix::Image* coreModule);
} // namespace TrelmEngine
