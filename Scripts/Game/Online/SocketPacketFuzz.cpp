// libFuzzer target: any text (UTF-8) as a frame through the packet decoder, an event packet's
// body through the event extraction, and the packet through the encoder. SocketError is how a
// refused frame or body ends; any other managed exception is a fault. Built with TRELM_FUZZ;
// run by tools/fuzz.
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Threads/ThreadStackTop.h"
#include "Scripts/Game/Online/JsonObject.h"
#include "Scripts/Game/Online/OnlineClient.h"
#include "Scripts/Game/Online/SocketPacket.h"
#include "Scripts/Game/Shell/SaveFuzzStart.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    try
    {
        Tarnix::String* frame = Tarnix::String::NewWithLength(reinterpret_cast<const char*>(data), size);
        Game::SocketPacket* packet = Game::OnlineClient::DecodePacket(frame);
        Game::OnlineClient::EncodePacket(packet);
        if (packet->engineType == static_cast<int32_t>(Game::EngineType::Message) &&
            packet->messageType == static_cast<int32_t>(Game::MessageType::Event))
            Game::EventParser::Parse(packet->body);
    }
    catch (const Tarnix::ManagedException& e)
    {
        if (!e.As<Game::SocketError>())
        {
            std::fprintf(stderr, "SocketPacketFuzz: a managed exception other than SocketError: %s\n", e.what());
            std::abort();
        }
    }
    AfterFuzzInput();
    return 0;
}
