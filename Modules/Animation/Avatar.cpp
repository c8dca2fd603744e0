/*
 * Builds an animation constant from a game object's hierarchy and a human description, and owns it
 * until rebuild, unregistration or destruction. Creation stores the description and humanoid flag
 * so that a later rebuild needs only a game object. Build and release both go through m_Allocator,
 * so the two must stay paired.
 */
#include "Modules/Animation/Avatar.h"

#include "Modules/Animation/AnimationClassIDs.h"
#include "Modules/Animation/AvatarBuilder.h"
#include "Modules/Animation/orvane/AvatarConstant.h"
#include "Modules/Animation/orvane/AvatarRecords.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"

TRELM_IMPLEMENT_OBJECT_CLASS(Avatar)

Avatar::Avatar(MemLabelId label) : NamedObject(label), m_Users(this) {}

Avatar::~Avatar()
{
    ReleaseConstant();
}

void Avatar::RegisterClass()
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<Avatar>("Avatar", "", "Animation", AnimationClassIDs::kAvatar));
}

Avatar* Avatar::CreateFromGameObject(GameObject& gameObject, const HumanDescription& description, bool humanoid)
{
    Avatar* avatar = CreateObjectFromCode<Avatar>();
    avatar->SetName(gameObject.GetName());
    avatar->m_HumanDescription = description;
    avatar->m_Humanoid = humanoid;
    avatar->m_Constant = AvatarBuilder::BuildAvatarFromDescription(avatar->GetName(), description, humanoid, gameObject, avatar->m_Allocator);
    return avatar;
}

void Avatar::Rebuild(GameObject& gameObject)
{
    // The old constant is gone before the new one is built, so pointers to it taken earlier dangle
    // from here on.
    ReleaseConstant();
    m_Constant = AvatarBuilder::BuildAvatarFromDescription(GetName(), m_HumanDescription, m_Humanoid, gameObject, m_Allocator);
    // Sent last, so users that react by reading the avatar find the new constant.
    m_Users.SendMessageToAll(EngineMessages::kOnDidModifyAvatarMessage, nullptr);
}

bool Avatar::IsHuman() const
{
    // An avatar without a constant counts as not human, whatever m_Humanoid says.
    return m_Constant != nullptr && orvane::AvatarIsHuman(*m_Constant);
}

void Avatar::CleanupOnUnregister()
{
    // Unlike Rebuild, this sends users no message about the constant going away.
    m_Users.Clear();
    ReleaseConstant();
    Super::CleanupOnUnregister();
}

void Avatar::ReleaseConstant()
{
    orvane::DestroyAvatarConstant(m_Constant, m_Allocator);
    // The destructor may release again after CleanupOnUnregister; the null keeps it from
    // destroying the same constant twice.
    m_Constant = nullptr;
}
