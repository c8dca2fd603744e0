/*
 * Raises the two subsystem reload events to script handlers and forwards two internal calls to
 * native code. Handlers are kept in one static delegate field per event, changed through the add
 * and remove accessors and read by Raise when a reload entry is called. The type initialiser makes
 * the class map call, so initialising this class has a native side effect.
 */
#include "Scripts/Engine/XR/SubsystemManager.h"

#include "Platform/Tarnix/Action.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/EventAccessors.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine::Experimental
{
namespace
{
// Each string must match the name and parameter list under which the native side provides the
// call.
Tarnix::InternalCallSite<void(Tarnix::String*)> s_ReportSingleSubsystemAnalytics(
    "TrelmEngine.Experimental.SubsystemManager::ReportSingleSubsystemAnalytics(System.String)");
Tarnix::InternalCallSite<void()> s_StaticConstructScriptingClassMap("TrelmEngine.Experimental.SubsystemManager::StaticConstructScriptingClassMap()");

// Takes the field by reference so that ReadEventHandler reads the field itself. The handler is
// read once into a local, so the null test and the call use the same delegate even if a handler
// changes the event while it runs.
void Raise(Tarnix::Action*& event)
{
    if (Tarnix::Action* handler = ReadEventHandler(event))
        handler->Invoke();
}
} // namespace

Tarnix::Action* SubsystemManager::s_ReloadStarted = nullptr;
Tarnix::Action* SubsystemManager::s_ReloadCompleted = nullptr;

void SubsystemManager::Cctor()
{
    StaticConstructScriptingClassMap();
}

// The accessors pass the static field itself, as adding or removing a handler replaces the
// delegate stored there.
void SubsystemManager::AddReloadStarted(Tarnix::Action* handler) { AddEventHandler(s_ReloadStarted, handler); }
void SubsystemManager::RemoveReloadStarted(Tarnix::Action* handler) { RemoveEventHandler(s_ReloadStarted, handler); }
void SubsystemManager::AddReloadCompleted(Tarnix::Action* handler) { AddEventHandler(s_ReloadCompleted, handler); }
void SubsystemManager::RemoveReloadCompleted(Tarnix::Action* handler) { RemoveEventHandler(s_ReloadCompleted, handler); }

void SubsystemManager::Internal_ReloadSubsystemsStarted() { Raise(s_ReloadStarted); }
void SubsystemManager::Internal_ReloadSubsystemsCompleted() { Raise(s_ReloadCompleted); }

// Doesn't initialise the class itself; Internal_AddDescriptor does so before calling it.
void SubsystemManager::ReportSingleSubsystemAnalytics(Tarnix::String* id) { s_ReportSingleSubsystemAnalytics(id); }
void SubsystemManager::StaticConstructScriptingClassMap() { s_StaticConstructScriptingClassMap(); }

void RegisterSubsystemManager(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    // The event fields are private statics, so scripts subscribe through the add_ and remove_
    // accessors. TypeInitializer ties Cctor to the class, which is what lets EnsureInitialized run
    // the mapping call.
    ClassBuilder<SubsystemManager>(module, "TrelmEngine.Experimental", "SubsystemManager", kStaticClass)
        .StaticField("reloadStarted", &SubsystemManager::s_ReloadStarted, kPrivateStatic)
        .StaticField("reloadCompleted", &SubsystemManager::s_ReloadCompleted, kPrivateStatic)
        .Method("add_reloadStarted", &SubsystemManager::AddReloadStarted, kAccessor)
        .Method("remove_reloadStarted", &SubsystemManager::RemoveReloadStarted, kAccessor)
        .Method("add_reloadCompleted", &SubsystemManager::AddReloadCompleted, kAccessor)
        .Method("remove_reloadCompleted", &SubsystemManager::RemoveReloadCompleted, kAccessor)
        .Method("Internal_ReloadSubsystemsStarted", &SubsystemManager::Internal_ReloadSubsystemsStarted, kInternal)
        .Method("Internal_ReloadSubsystemsCompleted", &SubsystemManager::Internal_ReloadSubsystemsCompleted, kInternal)
        .Method("ReportSingleSubsystemAnalytics", &SubsystemManager::ReportSingleSubsystemAnalytics, kInternal)
        .Method("StaticConstructScriptingClassMap", &SubsystemManager::StaticConstructScriptingClassMap, kInternal)
        .TypeInitializer<&SubsystemManager::Cctor>();
}
} // namespace TrelmEngine::Experimental
