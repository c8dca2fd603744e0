/*
 * Records what 2-D collision and trigger messages hand to a script and registers the types
 * involved with the Tarnix type system. Registration pairs native members with the names the
 * scripting side looks up, and after that a message call lands in one of the handlers. The
 * handlers only append to static vectors shared by all instances, so entries stay in order of
 * arrival.
 */
#include "Runtime/Export/Physics2D/Physics2DTestScripts.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Runtime/BaseClasses/Object.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace Physics2DTest
{
void ContactScript::OnCollisionEnter2D(Collision2D* collision)
{
    // A null collision is recorded instead of dropped. Its contact count of -1 sets it apart from
    // a collision that arrives with 0 contacts.
    if (collision == nullptr)
    {
        s_Collisions.push_back({ 0, 0, -1, 0.0f });
        return;
    }
    // The legacy array wins whenever it is set, and the reused one serves otherwise. Both may be
    // null, which the next step allows for.
    const Tarnix::Array* points = collision->m_LegacyContacts != nullptr ? collision->m_LegacyContacts : collision->m_ReusedContacts;
    // An array can be present while the count is 0, so element 0 is read only when the count is
    // positive. The cast relies on both fields holding ContactPoint2D arrays, the element type
    // they are registered with below.
    const float normalY = points != nullptr && collision->m_ContactCount > 0
                              ? static_cast<const Tarnix::ArrayOf<ContactPoint2D>*>(points)->Data()[0].m_Normal.y
                              : 0.0f;
    // Only IDs and numbers are kept, so the record stays valid once the collision object and its
    // arrays are gone or refilled.
    s_Collisions.push_back({ collision->m_Collider, collision->m_OtherCollider, collision->m_ContactCount, normalY });
}

void ContactScript::OnTriggerEnter2D(TrelmEngine::Behaviour* other)
{
    // A wrapper can be non-null while its native pointer is null, so both are tested and either
    // case ends as 0.
    const ::Object* native = other != nullptr ? static_cast<const ::Object*>(other->GetNativePointer()) : nullptr;
    // One entry is pushed per message even without an object, so the vector's size is the number
    // of messages.
    s_Triggers.push_back(native != nullptr ? native->GetInstanceID() : 0);
}

void RegisterPhysics2DTestScripts()
{
    using namespace TrelmEngine::RegistrationHelpers;
    Tarnix::Image* module = Tarnix::Image::Create("TrelmEngine.Physics2DModule.dll");
    // The three vectors take 24 bytes, the two floats 8 and the collider 4, which makes the 36
    // bytes the header asserts.
    Tarnix::ClassBuilder<RaycastHit2D>(module, "TrelmEngine", "RaycastHit2D", kValueType)
        .Field("m_Centroid", &RaycastHit2D::m_Centroid, Tarnix::FieldAttributes::Private)
        .Field("m_Point", &RaycastHit2D::m_Point, Tarnix::FieldAttributes::Private)
        .Field("m_Normal", &RaycastHit2D::m_Normal, Tarnix::FieldAttributes::Private)
        .Field("m_Distance", &RaycastHit2D::m_Distance, Tarnix::FieldAttributes::Private)
        .Field("m_Fraction", &RaycastHit2D::m_Fraction, Tarnix::FieldAttributes::Private)
        .Field("m_Collider", &RaycastHit2D::m_Collider, Tarnix::FieldAttributes::Private);
    // Here 24 bytes of vectors, 12 of floats and 20 of integers make 56. m_Enabled is a full
    // int32_t, not a bool, and changing it would shift the size.
    Tarnix::ClassBuilder<ContactPoint2D>(module, "TrelmEngine", "ContactPoint2D", kValueType)
        .Field("m_Point", &ContactPoint2D::m_Point, Tarnix::FieldAttributes::Private)
        .Field("m_Normal", &ContactPoint2D::m_Normal, Tarnix::FieldAttributes::Private)
        .Field("m_RelativeVelocity", &ContactPoint2D::m_RelativeVelocity, Tarnix::FieldAttributes::Private)
        .Field("m_Separation", &ContactPoint2D::m_Separation, Tarnix::FieldAttributes::Private)
        .Field("m_NormalImpulse", &ContactPoint2D::m_NormalImpulse, Tarnix::FieldAttributes::Private)
        .Field("m_TangentImpulse", &ContactPoint2D::m_TangentImpulse, Tarnix::FieldAttributes::Private)
        .Field("m_Collider", &ContactPoint2D::m_Collider, Tarnix::FieldAttributes::Private)
        .Field("m_OtherCollider", &ContactPoint2D::m_OtherCollider, Tarnix::FieldAttributes::Private)
        .Field("m_Rigidbody", &ContactPoint2D::m_Rigidbody, Tarnix::FieldAttributes::Private)
        .Field("m_OtherRigidbody", &ContactPoint2D::m_OtherRigidbody, Tarnix::FieldAttributes::Private)
        .Field("m_Enabled", &ContactPoint2D::m_Enabled, Tarnix::FieldAttributes::Private);
    // The two contact members are declared as plain Tarnix::Array pointers, which say nothing of
    // their elements, so FieldAs states the array class explicitly.
    Tarnix::ClassBuilder<Collision2D>(module, "TrelmEngine", "Collision2D", Tarnix::TypeAttributes::Public)
        .Field("m_Collider", &Collision2D::m_Collider, Tarnix::FieldAttributes::Private)
        .Field("m_OtherCollider", &Collision2D::m_OtherCollider, Tarnix::FieldAttributes::Private)
        .Field("m_Rigidbody", &Collision2D::m_Rigidbody, Tarnix::FieldAttributes::Private)
        .Field("m_OtherRigidbody", &Collision2D::m_OtherRigidbody, Tarnix::FieldAttributes::Private)
        .Field("m_RelativeVelocity", &Collision2D::m_RelativeVelocity, Tarnix::FieldAttributes::Private)
        .Field("m_Enabled", &Collision2D::m_Enabled, Tarnix::FieldAttributes::Private)
        .Field("m_ContactCount", &Collision2D::m_ContactCount, Tarnix::FieldAttributes::Private)
        .FieldAs("m_ReusedContacts", &Collision2D::m_ReusedContacts, Tarnix::GetClassType(Tarnix::ArrayOf<ContactPoint2D>::StaticClass()))
        .FieldAs("m_LegacyContacts", &Collision2D::m_LegacyContacts, Tarnix::GetClassType(Tarnix::ArrayOf<ContactPoint2D>::StaticClass()));
    // This image is looked up, not created here, so it is expected to exist before this function
    // runs.
    Tarnix::ClassBuilder<ContactScript>(Tarnix::Image::Find(Tarnix::kGameImageFileName), "Game", "ContactScript")
        .Method("OnCollisionEnter2D", &ContactScript::OnCollisionEnter2D)
        .Method("OnTriggerEnter2D", &ContactScript::OnTriggerEnter2D);
}
} // namespace Physics2DTest
