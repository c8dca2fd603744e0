/*
 * Maintains the two sets of links a controller has: to the objects using it and to the clips it
 * plays. A concrete controller supplies the clips, RegisterClipUsers links to them, and the
 * clean-up tells the users before it cuts everything.
 */
#include "Modules/Animation/RuntimeAnimatorController.h"

#include "Modules/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/ObjectFactory.h"

TRELM_IMPLEMENT_ABSTRACT_OBJECT_CLASS(RuntimeAnimatorController)

namespace
{
constexpr int32_t kRuntimeAnimatorControllerClassID = 93;
}

RuntimeAnimatorController::RuntimeAnimatorController(MemLabelId label)
    : NamedObject(label)
    , m_Users(this)
    , m_ClipUsers(this)
{
}

void RuntimeAnimatorController::RegisterClass()
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<RuntimeAnimatorController>(
        "RuntimeAnimatorController", "", "Animation", kRuntimeAnimatorControllerClassID, kTypeIsAbstract));
}

void RuntimeAnimatorController::CleanupOnUnregister()
{
    // Users hear of it while their links still stand, so each can find what it unbinds.
    m_Users.SendMessageToAll(EngineMessages::kOnDidModifyAnimatorControllerMessage, nullptr);
    // From here on users can no longer be reached through the lists, so the message above has to
    // come first.
    m_ClipUsers.Clear();
    m_Users.Clear();
    m_Handles.NotifyDestroyed();
    Super::CleanupOnUnregister();
}

void RuntimeAnimatorController::RegisterClipUsers()
{
    const dynamic_array<PPtr<AnimationClip>> clips = GetAnimationClips();
    // Old links go first, so a repeated call replaces them instead of adding to them.
    m_ClipUsers.Clear();
    m_ClipUsers.Reserve(clips.size());
    for (const PPtr<AnimationClip>& reference : clips)
        if (AnimationClip* clip = reference.Get())
            clip->RegisterUser(m_ClipUsers);
}
