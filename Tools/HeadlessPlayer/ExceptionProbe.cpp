/*
 * Counts updates while registered with the behaviour manager and, on the tenth, raises a script
 * exception, catches it as a native one and passes it to the script log.
 */
#include "Tools/HeadlessPlayer/ExceptionProbe.h"

#include "Platform/Tarnix/Exception.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

TRELM_IMPLEMENT_OBJECT_CLASS(ExceptionProbe)

ExceptionProbe::ExceptionProbe(MemLabelId label)
    : Behaviour(label)
    , m_Updates(0)
    , m_UpdateNode(this)
{
}

void ExceptionProbe::Update()
{
    // Equality, not a threshold: updates 1 to 9 and 11 onwards return here, so the exception is
    // logged once per count.
    if (++m_Updates != kThrowFrame)
        return;
    // Raised and left uncaught, as a script's Update would leave it: the engine logs it.
    ScriptingExceptionPtr exception = nullptr;
    try
    {
        Scripting::RaiseException("System", "InvalidOperationException", "ExceptionProbe: thrown on frame %d", kThrowFrame);
    }
    catch (const Tarnix::ManagedException& raised)
    {
        // Catching here ends the native unwinding, so Update returns normally after logging.
        exception = raised.GetException();
    }
    Scripting::LogException(exception, GetInstanceID(), nullptr, true);
}

void ExceptionProbe::AddToManager()
{
    GetBehaviourManager().AddBehaviour(m_UpdateNode, 0);
}

void ExceptionProbe::RemoveFromManager()
{
    GetBehaviourManager().RemoveBehaviour(m_UpdateNode);
}

void RegisterExceptionProbeType()
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<ExceptionProbe>("ExceptionProbe", "", "HeadlessPlayer", 300103));
}
