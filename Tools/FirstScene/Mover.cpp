/*
 * Moves a transform by a stored velocity and reports the result, with time taken from the current
 * time source. AddToManager enters the object in the normal and the fixed update lists through one
 * node each, and RemoveFromManager takes both out again. FixedUpdate only counts; Update does the
 * moving and logs that count.
 */
#include "Tools/FirstScene/Mover.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"

#define TRELM_LOG_SOURCE "Tools/FirstScene/Mover"

TRELM_IMPLEMENT_OBJECT_CLASS(Mover)

Mover::Mover(MemLabelId label)
    : Behaviour(label)
    , m_Velocity(0.0f, 0.0f, 0.0f)
    , m_FixedSteps(0)
    , m_LastFrameTime(-1.0)
    , m_UpdateNode(this)
    , m_FixedUpdateNode(this)
{
}

template<class TransferFunction>
void Mover::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Only the velocity is stored here; the step count and the last frame time start from the
    // constructor's values after a load.
    transfer.Transfer(m_Velocity, "m_Velocity");
}
TRELM_IMPLEMENT_SERIALIZE(Mover)

void Mover::Update()
{
    Transform& transform = *GetGameObject().GetTransformPtr();
    // The first Update after loading moves nothing: it only starts the clock.
    const double now = GetTimeSource().GetFrameTime();
    // With velocity (2, 0, 0) and x = 3, the first Update leaves x at 3; the next one, 0.25 s
    // later, gives 3.5.
    const float deltaTime = m_LastFrameTime < 0.0 ? 0.0f : float(now - m_LastFrameTime);
    m_LastFrameTime = now;
    transform.SetLocalPosition(transform.GetLocalPosition() + m_Velocity * deltaTime);
    // The move is made in local space, but the log shows the world position, parents included.
    const Vector3f position = transform.GetPosition();
    TRELM_LOG_MODE(LogMode::kLogNoStackTrace, __LINE__, GetInstanceID(), "%s: Update, now at (%.2f, %.2f, %.2f) after %d fixed steps",
        GetName(), position.x, position.y, position.z, m_FixedSteps);
}

void Mover::FixedUpdate()
{
    ++m_FixedSteps;
}

void Mover::AddToManager()
{
    GetBehaviourManager().AddBehaviour(m_UpdateNode, 0);
    GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, 0);
}

void Mover::RemoveFromManager()
{
    GetBehaviourManager().RemoveBehaviour(m_UpdateNode);
    GetFixedBehaviourManager().RemoveBehaviour(m_FixedUpdateNode);
}

void RegisterFirstSceneTypes()
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<Mover>("Mover", "", "FirstScene", 300002));
}
