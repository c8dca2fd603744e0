/*
 * Records what 2-D collision and trigger messages carry, so that binding tests can check it, and
 * registers the script class. Both handlers append to static vectors that all instances share and
 * that nothing here clears.
 */
#include "Player/Export/Physics2D/ContactTestScripts.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Runtime/BaseClasses/Object.h"
#include "Scripts/Engine/Physics2D/Physics2DValues.h"

namespace Physics2DTest
{
void ContactScript::OnCollisionEnter2D(TrelmEngine::Collision2D* collision)
{
    if (collision == nullptr)
    {
        // A count of -1 marks a null argument, distinct from a real collision with 0 contacts.
        s_Collisions.push_back({ 0, 0, -1, 0.0f });
        return;
    }
    // The legacy array wins when both are set; normalY stays 0 without an array or contacts.
    const Tarnix::Array* points = collision->m_LegacyContacts != nullptr ? collision->m_LegacyContacts : collision->m_ReusedContacts;
    const float normalY = points != nullptr && collision->m_ContactCount > 0
                              ? static_cast<const Tarnix::ArrayOf<TrelmEngine::ContactPoint2D>*>(points)->Data()[0].m_Normal.y
                              : 0.0f;
    s_Collisions.push_back({ collision->m_Collider, collision->m_OtherCollider, collision->m_ContactCount, normalY });
}

void ContactScript::OnTriggerEnter2D(TrelmEngine::Behaviour* other)
{
    const ::Object* native = other != nullptr ? static_cast<const ::Object*>(other->GetNativePointer()) : nullptr;
    // 0 also when other has no native object.
    s_Triggers.push_back(native != nullptr ? native->GetInstanceID() : 0);
}

void RegisterContactTestScript()
{
    Tarnix::ClassBuilder<ContactScript>(Tarnix::Image::Find(Tarnix::kGameImageFileName), "Game", "ContactScript")
        .Method("OnCollisionEnter2D", &ContactScript::OnCollisionEnter2D)
        .Method("OnTriggerEnter2D", &ContactScript::OnTriggerEnter2D);
}
} // namespace Physics2DTest
