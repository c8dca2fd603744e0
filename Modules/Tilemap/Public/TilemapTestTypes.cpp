/*
 * Turns three tile-map messages into lines of text that tests can compare. Registration attaches
 * InitializeClass as the class callback, which installs one handler per message; each handler
 * formats its data and passes it to Record. The list and the hook are static, so all recorders
 * share them.
 */
#include "Modules/Tilemap/Public/TilemapTestTypes.h"

#include "Modules/Tilemap/Public/TilemapTile.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "TestSupport/Core/TestClassIDs.h"

#include <cstdio>

TRELM_IMPLEMENT_OBJECT_CLASS(TilemapMessageRecorder)

std::vector<std::string> TilemapMessageRecorder::s_Received;
// Empty unless a test sets it; it lets test code run in the middle of a message.
std::function<void(TilemapMessageRecorder&)> TilemapMessageRecorder::s_OnMessage;

namespace
{
    // Appends before calling the hook, so the hook finds its own message last in the list. The
    // cast holds because the handlers are registered for this class.
    void Record(Object* receiver, const std::string& text)
    {
        TilemapMessageRecorder::s_Received.push_back(text);
        if (TilemapMessageRecorder::s_OnMessage)
            TilemapMessageRecorder::s_OnMessage(*static_cast<TilemapMessageRecorder*>(receiver));
    }

    // Expects data to point at a TilemapTileChange. Cell (3,0,0) with mask 4 gives the name
    // followed by "(3,0,0) 0x4".
    void RecordTileChange(Object* receiver, const char* name, void* data)
    {
        const TilemapTileChange& change = *static_cast<const TilemapTileChange*>(data);
        char text[128];
        std::snprintf(text, sizeof(text), "%s (%d,%d,%d) 0x%x", name, change.position.x, change.position.y, change.position.z, unsigned(change.changeMask));
        Record(receiver, text);
    }
}

void TilemapMessageRecorder::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnTilemapChangedMessage, [](Object* receiver, int, void* data) {
        // The number travels in the pointer value itself, so data is converted and not
        // dereferenced: a value of 2 is recorded as "OnTilemapChanged 2".
        Record(receiver, "OnTilemapChanged " + std::to_string(int(reinterpret_cast<intptr_t>(data))));
    }, nullptr);
    handler.RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnTilemapTilePreChangeMessage, [](Object* receiver, int, void* data) {
        RecordTileChange(receiver, "kOnTilemapTilePreChange", data);
    }, nullptr);
    handler.RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnTilemapTileChangedMessage, [](Object* receiver, int, void* data) {
        RecordTileChange(receiver, "kOnTilemapTileChanged", data);
    }, nullptr);
}

void RegisterTilemapTestTypes()
{
    TypeRegistration recorder = MakeObjectTypeRegistration<TilemapMessageRecorder>("TilemapMessageRecorder", "", "TilemapTests", TestClassIDs::kTilemap + 1);
    recorder.initCallback = &TilemapMessageRecorder::InitializeClass;
    GetTypeManager().RegisterType(recorder);
}
