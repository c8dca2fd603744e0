#pragma once
// What the engine script tests record: the internal calls start-up registered, and the calls
// of the internal calls these tests bind (the engine's message and exception logs and the
// platform's unhandled-exception handler), as text.
#include <string>
#include <vector>

namespace EngineScriptsTest
{
struct Recorded
{
    std::vector<std::string> internalCallNames;   // in registration order
    std::vector<std::string> loggedExceptions;    // "<class>: <message>", in logging order
    std::vector<std::string> loggedMessages;      // "<type>|<message>|<context class or (null)>"
    std::vector<std::string> nativeHandlerCalls;  // "<type>|<message>|<trace>", "(null)" for null
    std::vector<std::string> consoleWrites;       // the log writer's texts, in order
};
Recorded& GetRecorded();

// Before the script runtime starts.
void BindRecordingInternalCalls();
// The 2-D physics queries' recorders (Physics2DFilterTests).
void BindPhysics2DRecordingCalls();
// The 3-D physics queries' recorders (PhysicsQueryScriptTests).
void BindPhysicsRecordingCalls();
// The notification handles' release calls (NotificationsTests).
void BindNotificationRecordingCalls();
// The cube textures' and kernels' engine calls (CubemapTests).
void BindCubemapRecordingCalls();
// The culling group's two engine calls (CullingGroupTests).
void BindCullingGroupRecordingCalls();
// The display sizes and the pointer's display (DisplayTests).
void BindDisplayRecordingCalls();
} // namespace EngineScriptsTest
