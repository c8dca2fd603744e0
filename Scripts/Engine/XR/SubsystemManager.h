#pragma once
// TrelmEngine.Experimental.SubsystemManager: the reload notices of the native XR subsystem
// manager raised to scripts, and the two internal calls its lists use. Its type initialiser lets
// the native side map its subsystem kinds to the script classes (and announce their
// descriptors). Main thread.
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Action;
class Image;
class String;
}

namespace TrelmEngine::Experimental
{
class SubsystemManager : public Tarnix::Object
{
    TARNIX_CLASS(SubsystemManager, Tarnix::Object)
public:
    static void Cctor();

    static void AddReloadStarted(Tarnix::Action* handler);
    static void RemoveReloadStarted(Tarnix::Action* handler);
    static void AddReloadCompleted(Tarnix::Action* handler);
    static void RemoveReloadCompleted(Tarnix::Action* handler);

    // The native manager's entries: each raises its event, nothing without a handler.
    static void Internal_ReloadSubsystemsStarted();
    static void Internal_ReloadSubsystemsCompleted();

    static void ReportSingleSubsystemAnalytics(Tarnix::String* id);
    static void StaticConstructScriptingClassMap();

    static Tarnix::Action* s_ReloadStarted;
    static Tarnix::Action* s_ReloadCompleted;
};

void RegisterSubsystemManager(Tarnix::Image* module);
} // namespace TrelmEngine::Experimental
