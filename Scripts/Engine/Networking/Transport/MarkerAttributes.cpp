/*
 * Sets up the settings attribute's defaults and registers it and the nine marker attributes with a
 * script image. The settings class has its own chain because it exposes two fields; the markers
 * differ only in type and name and share one template.
 */
#include "Scripts/Engine/Networking/Transport/MarkerAttributes.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

namespace TrelmEngine
{
namespace Networking
{
void NetScriptSettingsAttribute::Ctor()
{
    channel = 0;
    sendInterval = 0.1f;
}

// The class declares its fields without initialisers, so the defaults come from the explicit Ctor
// call; an object from NewOf has to pass through it before use.
NetScriptSettingsAttribute* NetScriptSettingsAttribute::New()
{
    NetScriptSettingsAttribute* attribute = WireObjects::NewOf<NetScriptSettingsAttribute>();
    attribute->Ctor();
    return attribute;
}

namespace
{
// A must have a Ctor member, as TRELM_NET_MARKER gives each marker. The name is passed separately
// from the type, so the two have to be kept in step at each call below.
template<class A>
void RegisterMarker(Tarnix::Image* image, const char* name)
{
    using namespace RegistrationHelpers;
    Tarnix::ClassBuilder<A>(image, WireObjects::kNamespace, name, Tarnix::TypeAttributes::Public)
        .ClassAttribute(WireObjects::Deprecated{})
        .Method(".ctor", &A::Ctor, kConstructor);
}
} // namespace

void RegisterMarkerAttributes(Tarnix::Image* image)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef NetScriptSettingsAttribute S;
    ClassBuilder<S>(image, WireObjects::kNamespace, "NetScriptSettingsAttribute", TypeAttributes::Public)
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("channel", &S::channel)
        .Field("sendInterval", &S::sendInterval)
        .Method(".ctor", &S::Ctor, kConstructor);
    RegisterMarker<NetMarker2Attribute>(image, "NetMarker2Attribute");
    RegisterMarker<NetMarker3Attribute>(image, "NetMarker3Attribute");
    RegisterMarker<NetMarker4Attribute>(image, "NetMarker4Attribute");
    RegisterMarker<NetMarker5Attribute>(image, "NetMarker5Attribute");
    RegisterMarker<NetMarker6Attribute>(image, "NetMarker6Attribute");
    RegisterMarker<NetMarker7Attribute>(image, "NetMarker7Attribute");
    RegisterMarker<NetMarker8Attribute>(image, "NetMarker8Attribute");
    RegisterMarker<NetMarker9Attribute>(image, "NetMarker9Attribute");
    RegisterMarker<NetMarker10Attribute>(image, "NetMarker10Attribute");
}
} // namespace Networking
} // namespace TrelmEngine
