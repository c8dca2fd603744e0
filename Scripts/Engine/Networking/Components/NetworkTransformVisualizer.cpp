#include "Scripts/Engine/Networking/Components/NetworkTransformVisualizer.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/GL.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Networking/Components/NetworkTransform.h"
#include "Scripts/Engine/Networking/Components/SyncTexts.h"
#include "Scripts/Engine/Networking/Peers/ClientPeer.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"
#include "Scripts/Engine/Physics/PhysicsComponents.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"

namespace TrelmEngine
{
namespace Networking
{
namespace
{
// Hidden, not saved, not editable: the engine's bits for a helper object nobody sees.
constexpr int32_t kHelperHideFlags = 61;
// Lines are drawn over everything: depth writes off.
constexpr const char* kDepthWriteProperty = "_ZWrite";
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kYellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
constexpr Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};

// Emits one line as its own Begin/End pair and binds no material, so the caller must have set a
// pass first. The colour is set before the vertices because it applies to those that follow it.
void DrawLine(Color colour, Vector3 from, Vector3 to)
{
    GL::Begin(GL::kLines);
    GL::SetColor(colour);
    GL::Vertex3(from.x, from.y, from.z);
    GL::Vertex3(to.x, to.y, to.z);
    GL::End();
}
} // namespace

void NetworkTransformVisualizer::SetVisualPrefab(GameObject* prefab)
{
    Tarnix::Collector::StoreReference(&visualPrefab, prefab);
}

void NetworkTransformVisualizer::SetUp()
{
    // Both start callbacks lead here, so on a peer that is server and client at once the second
    // call finds visualObject set and returns. Without a prefab nothing is set up, not even the
    // material, and watchedTransform stays unset.
    if (!Object::op_Implicit(visualPrefab) || Object::op_Implicit(visualObject))
        return;
    Tarnix::Collector::StoreReference(&watchedTransform, GetComponent<NetworkTransform>());
    CreateLineMaterial();
    Tarnix::Collector::StoreReference(
        &visualObject, static_cast<GameObject*>(Object::Instantiate(visualPrefab, GetTransform()->GetPosition(), Quaternion::GetIdentity())));
}

void NetworkTransformVisualizer::CreateLineMaterial()
{
    // The material is static and shared by the visualisers, so the first successful call makes it
    // for all of them. After a failed shader lookup it stays null, and the next set-up tries again
    // and warns again.
    if (Object::op_Implicit(s_LineMaterial))
        return;
    Shader* shader = Shader::Find(Tarnix::String::New(kLineShaderName));
    if (!Object::op_Implicit(shader))
    {
        Debug::LogWarning(Tarnix::String::New(SyncTexts::kVisualizerNoShader));
        return;
    }
    Material* material = Material::New(shader);
    material->SetHideFlags(static_cast<HideFlags>(kHelperHideFlags));
    material->SetFloat(Tarnix::String::New(kDepthWriteProperty), 0.0f);
    Tarnix::Collector::Store(&s_LineMaterial, material);
}

void NetworkTransformVisualizer::OnAuthorityGained()
{
    if (!Object::op_Implicit(visualObject))
        return;
    // A client that gains authority over a transform without owner authority still receives its
    // motion, so it keeps the visual. The null test must come before GetOwnerAuthority, since the
    // component may have no NetworkTransform beside it.
    if ((Object::op_Implicit(watchedTransform) && watchedTransform->GetOwnerAuthority()) || GetRunsOnServer())
    {
        Object::Destroy(visualObject);
        // Clearing the reference makes FixedUpdate and OnRenderObject return early from now on,
        // and lets a later SetUp create a new visual.
        Tarnix::Collector::StoreReference(&visualObject, static_cast<GameObject*>(nullptr));
    }
}

void NetworkTransformVisualizer::OnDestroy()
{
    // Only the visual belongs to this instance. The line material is left alone because other
    // visualisers draw with it.
    if (Object::op_Implicit(visualObject))
        Object::Destroy(visualObject);
}

void NetworkTransformVisualizer::FixedUpdate()
{
    if (!Object::op_Implicit(visualObject) || !Object::op_Implicit(watchedTransform))
        return;
    // With no server active and no client running the visual stays where it last was.
    if (!ServerHub::IsActive() && !ClientPeer::IsRunning())
        return;
    if (!GetRunsOnServer() && !GetRunsOnClient())
        return;
    if (GetHoldsAuthority() && watchedTransform->GetOwnerAuthority())
        return;
    // This does not wait for a first record, unlike the line drawing: the visual goes to whatever
    // targetPosition holds, even its initial value.
    visualObject->GetTransform()->SetPosition(watchedTransform->targetPosition);
    const bool body3D = Object::op_Implicit(watchedTransform->body3D);
    const bool body2D = Object::op_Implicit(watchedTransform->body2D);
    // Velocity is passed on only when the watched object and the visual both have a body of that
    // kind; a prefab without one is moved by position and rotation alone.
    if (body3D)
        if (Rigidbody* body = visualObject->GetComponent<Rigidbody>(); Object::op_Implicit(body))
            body->SetVelocity(watchedTransform->targetVelocity);
    // A 2-D body takes x and y only, so a target velocity of (1, 2, 3) becomes (1, 2).
    if (body2D)
        if (Rigidbody2D* body = visualObject->GetComponent<Rigidbody2D>(); Object::op_Implicit(body))
            body->SetVelocity(Vector2{watchedTransform->targetVelocity.x, watchedTransform->targetVelocity.y});
    // If the watched transform has neither body, the visual is held at the identity and
    // targetRotation is ignored.
    Quaternion rotation = Quaternion::GetIdentity();
    if (body3D)
        rotation = watchedTransform->targetRotation;
    // Both bodies: the 2-D angle wins.
    if (body2D)
        rotation = Quaternion::Euler(0.0f, 0.0f, watchedTransform->targetAngle2D);
    visualObject->GetTransform()->SetRotation(rotation);
}

void NetworkTransformVisualizer::OnRenderObject()
{
    if (!Object::op_Implicit(visualObject) || !Object::op_Implicit(watchedTransform))
        return;
    if (watchedTransform->GetOwnerAuthority() && GetHoldsAuthority())
        return;
    // Zero means that no target has arrived yet, so a line drawn now would point at an unset
    // position.
    if (watchedTransform->lastTargetTime == 0.0f)
        return;
    // Without the line shader (warned at set-up) there is nothing to draw with.
    if (!Object::op_Implicit(s_LineMaterial))
        return;
    // The pass has to be bound before the first Begin; the rotation lines drawn afterwards rely on
    // it too.
    s_LineMaterial->SetPass(0);
    DrawLine(kWhite, GetTransform()->GetPosition(), watchedTransform->targetPosition);
    DrawRotationLines();
}

void NetworkTransformVisualizer::DrawRotationLines()
{
    // The choice matches the one in FixedUpdate, so the lines and the visual show the same
    // rotation. Change both together.
    Quaternion rotation = Quaternion::GetIdentity();
    if (Object::op_Implicit(watchedTransform->body3D))
        rotation = watchedTransform->targetRotation;
    if (Object::op_Implicit(watchedTransform->body2D))
        rotation = Quaternion::Euler(0.0f, 0.0f, watchedTransform->targetAngle2D);
    if (rotation == Quaternion::GetIdentity())
        return;
    Transform* transform = GetTransform();
    const Vector3 position = transform->GetPosition();
    DrawLine(kYellow, position, position + transform->GetRight());
    // Both lines are one unit long and start at the object. For a target of 90 degrees about z,
    // the green one ends at position + (0, 1, 0).
    DrawLine(kGreen, position, position + rotation * Vector3{1.0f, 0.0f, 0.0f});
}

// Registers the class and its members by name with the image. The prefab is private but marked
// SerializeField, so it is kept with the component, whereas watchedTransform and visualObject are
// NotSerialized and have to be found again by SetUp.
void RegisterNetworkTransformVisualizer(Tarnix::Image* image)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef NetworkTransformVisualizer S;
    constexpr uint16_t kMessage = MethodAttributes::Private;
    ClassBuilder<S>(image, WireObjects::kNamespace, "NetworkTransformVisualizer")
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("visualPrefab", &S::visualPrefab, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Field("watchedTransform", &S::watchedTransform, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Field("visualObject", &S::visualObject, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .StaticField("lineMaterial", &S::s_LineMaterial, kPrivateStatic)
        .Method("get_visualPrefab", &S::GetVisualPrefab, kAccessor)
        .Method("set_visualPrefab", &S::SetVisualPrefab, kAccessor)
        .Method("OnServerStarted", &S::OnServerStarted, kOverride)
        .Method("OnClientStarted", &S::OnClientStarted, kOverride)
        .Method("OnAuthorityGained", &S::OnAuthorityGained, kOverride)
        .Method("OnDestroy", &S::OnDestroy, kMessage)
        .Method("FixedUpdate", &S::FixedUpdate, kMessage)
        .Method("OnRenderObject", &S::OnRenderObject, kMessage)
        .Method("DrawRotationLines", &S::DrawRotationLines, MethodAttributes::Private)
        .Method("CreateLineMaterial", &S::CreateLineMaterial, MethodAttributes::Private);
}
} // namespace Networking
} // namespace TrelmEngine
