/*
 * Logs each engine callback a component receives, so the log shows the order in which behaviours
 * run. CreateDemoObject builds a game object, sets its role, order and action frame, then
 * activates it. AddToManager enters the behaviour with the three managers, and Update carries out
 * the role's one action on the chosen frame.
 */
#include "Tools/SceneDemo/DemoBehaviour.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#define TRELM_LOG_SOURCE "Tools/SceneDemo/DemoBehaviour"

TRELM_IMPLEMENT_OBJECT_CLASS(DemoBehaviour)

DemoBehaviour::DemoBehaviour(MemLabelId label)
    : Behaviour(label)
    , m_Role(kAnnouncer)
    , m_ExecutionOrder(0)
    , m_ActionFrame(0)
    , m_MovePerFixedStep(0.0f, 0.0f, 0.0f)
    , m_UpdateNode(this)
    , m_FixedUpdateNode(this)
    , m_LateUpdateNode(this)
{
}

// AddToManager reads the order when it registers the nodes, so a later call changes the logged
// order but not the registered one.
void DemoBehaviour::Configure(Role role, int executionOrder, int actionFrame)
{
    m_Role = role;
    m_ExecutionOrder = executionOrder;
    m_ActionFrame = actionFrame;
}

void DemoBehaviour::Log(const char* what)
{
    TRELM_LOG_MODE(LogMode::kLogNoStackTrace, __LINE__, GetInstanceID(), "%s (order %d): %s",
        GetName(), m_ExecutionOrder, what);
}

void DemoBehaviour::Update()
{
    Log("Update");
    // Equality, not a threshold: with action frame 5, frames 4 and 6 only log.
    if (GetTimeSource().GetFrameCount() != m_ActionFrame)
        return;
    if (m_Role == kSelfDisabler)
    {
        Log("disables itself");
        SetEnabled(false);
    }
    else if (m_Role == kSpawner)
    {
        Log("spawns \"Newcomer\" (order 0); its first Update comes next frame");
        // As an announcer the newcomer only logs, so spawning doesn't repeat itself.
        CreateDemoObject("Newcomer", kAnnouncer, 0);
    }
}

void DemoBehaviour::FixedUpdate()
{
    Log("FixedUpdate");
    // The step starts as zero, so the transform is left untouched until something sets it.
    if (m_MovePerFixedStep == Vector3f::zero)
        return;
    Transform& transform = *GetGameObject().GetTransformPtr();
    transform.SetLocalPosition(transform.GetLocalPosition() + m_MovePerFixedStep);
}

void DemoBehaviour::LateUpdate()
{
    Log("LateUpdate");
}

void DemoBehaviour::WillDestroyComponent()
{
    Log("is destroyed with its game object");
    Super::WillDestroyComponent();
}

void DemoBehaviour::AddToManager()
{
    // One node for each manager, because the behaviour is registered with all three at once.
    GetBehaviourManager().AddBehaviour(m_UpdateNode, m_ExecutionOrder);
    GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, m_ExecutionOrder);
    GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, m_ExecutionOrder);
}

void DemoBehaviour::RemoveFromManager()
{
    GetBehaviourManager().RemoveBehaviour(m_UpdateNode);
    GetFixedBehaviourManager().RemoveBehaviour(m_FixedUpdateNode);
    GetLateBehaviourManager().RemoveBehaviour(m_LateUpdateNode);
}

void RegisterDemoTypes()
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<DemoBehaviour>("DemoBehaviour", "", "SceneDemo", 300001));
}

DemoBehaviour& CreateDemoObject(const char* name, DemoBehaviour::Role role, int executionOrder, int actionFrame)
{
    GameObject* gameObject = CreateObjectFromCode<GameObject>();
    gameObject->SetName(name);
    // FixedUpdate dereferences the transform without a check, so every demo object needs one.
    GameObjectUtility::AddComponent(*gameObject, Transform::GetTypeStatic());
    DemoBehaviour& behaviour = *static_cast<DemoBehaviour*>(GameObjectUtility::AddComponent(*gameObject, DemoBehaviour::GetTypeStatic()));
    behaviour.Configure(role, executionOrder, actionFrame);
    // Comes after Configure so the order is already set when the behaviour is registered.
    gameObject->Activate();
    return behaviour;
}
