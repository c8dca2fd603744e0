#pragma once
// The networking package's marker attributes: script code places them on network scripts and
// their members; nothing reads them at run time. NetScriptSettingsAttribute carries a script's
// send channel and interval (seconds); the nine others carry nothing.
#include "Platform/Tarnix/Corlib.h"

#include <cstdint>

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
namespace Networking
{
class NetScriptSettingsAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(NetScriptSettingsAttribute, Tarnix::Attribute)
public:
    void Ctor();
    static NetScriptSettingsAttribute* New();

    int32_t channel;
    float sendInterval;
};

#define TRELM_NET_MARKER(Name)                          \
    class Name : public Tarnix::Attribute                \
    {                                                    \
        TARNIX_CLASS(Name, Tarnix::Attribute)            \
    public:                                              \
        void Ctor() {}                                   \
    };
TRELM_NET_MARKER(NetMarker2Attribute)
TRELM_NET_MARKER(NetMarker3Attribute)
TRELM_NET_MARKER(NetMarker4Attribute)
TRELM_NET_MARKER(NetMarker5Attribute)
TRELM_NET_MARKER(NetMarker6Attribute)
TRELM_NET_MARKER(NetMarker7Attribute)
TRELM_NET_MARKER(NetMarker8Attribute)
TRELM_NET_MARKER(NetMarker9Attribute)
TRELM_NET_MARKER(NetMarker10Attribute)
#undef TRELM_NET_MARKER

void RegisterMarkerAttributes(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
