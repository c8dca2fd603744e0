/*
 * Registers a test component whose class callback subscribes to the grid's dimensions message and
 * logs each delivery. The log and the hook are static, shared by all recorders, so each test has
 * to start by clearing them.
 */
#include "Modules/Grid/Public/GridTestTypes.h"

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "TestSupport/Core/TestClassIDs.h"

TRELM_IMPLEMENT_OBJECT_CLASS(GridDimensionsRecorder)

std::vector<std::string> GridDimensionsRecorder::s_Received;
std::function<void(GridDimensionsRecorder&)> GridDimensionsRecorder::s_OnMessage;

void GridDimensionsRecorder::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), EngineMessages::kOnGridDimensionsChangedMessage, [](Object* receiver, int, void*) {
        GridDimensionsRecorder& recorder = *static_cast<GridDimensionsRecorder*>(receiver);
        // Recorded before the hook runs, since the hook may destroy this recorder.
        s_Received.push_back(recorder.GetName());
        if (s_OnMessage)
            s_OnMessage(recorder);
    }, nullptr);
}

void RegisterGridTestTypes()
{
    TypeRegistration recorder = MakeObjectTypeRegistration<GridDimensionsRecorder>("GridDimensionsRecorder", "", "GridTests", TestClassIDs::kGrid + 1);
    // Without this callback no handler is registered and the log stays empty.
    recorder.initCallback = &GridDimensionsRecorder::InitializeClass;
    GetTypeManager().RegisterType(recorder);
}
