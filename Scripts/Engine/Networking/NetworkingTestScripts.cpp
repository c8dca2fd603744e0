#include "Scripts/Engine/Networking/NetworkingTestScripts.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Image.h"

namespace NetworkingTest
{
void EventCounter::OnEvent(int32_t)
{
    s_Events.fetch_add(1);
}

Tarnix::ArrayOf<uint8_t>* NativeSocketEndPoint::Serialize()
{
    auto* bytes = Tarnix::ArrayOf<uint8_t>::New(14);
    // An address no process owns: dereferencing it would crash the test.
    bytes->Data()[6] = 0x10;
    return bytes;
}

void RegisterNetworkingTestScripts(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<EventCounter>(game, "Game", "EventCounter").Method("OnEvent", &EventCounter::OnEvent);
    // The first end-point kind's full name, in the game's image.
    Tarnix::ClassBuilder<NativeSocketEndPoint>(game, "TrelmEngine.Networking", "NativeSocketEndPoint");
}
} // namespace NetworkingTest
