#pragma once
// The script classes of "TrelmEngine.TrelmAnalyticsModule.dll": the analytics reports, the
// session and remote-settings notices, and the advertising settings.
namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
void RegisterTrelmAnalyticsModule(Tarnix::Image* module);
}
