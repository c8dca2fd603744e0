#pragma once
// An avatar made from code for a game object's hierarchy: its human description, whether it is
// configured as a humanoid, and the runtime constant built from both. Users (animators) are told
// "OnDidModifyAvatar" when the constant is rebuilt. Only the name is stored: the constant is
// always built at run time.

#include "Modules/Animation/HumanDescription.h"
#include "Modules/Animation/orvane/memory/HeapAllocator.h"
#include "Runtime/BaseClasses/DependentsList.h"
#include "Runtime/BaseClasses/NamedObject.h"

class GameObject;

namespace orvane
{
struct AvatarConstant;
}

class Avatar : public NamedObject
{
    TRELM_DECLARE_OBJECT_CLASS(Avatar, NamedObject)
public:
    explicit Avatar(MemLabelId label);
    static void RegisterClass();

    // A new avatar named after the game object, built for its hierarchy; not valid when the build
    // failed (the error says why).
    static Avatar* CreateFromGameObject(GameObject& gameObject, const HumanDescription& description, bool humanoid);
    // The constant built again for the game object's hierarchy as it is now; the users are told.
    void Rebuild(GameObject& gameObject);

    // Null when the avatar is not built.
    const orvane::AvatarConstant* GetAvatarConstant() const { return m_Constant; }
    bool IsValid() const { return m_Constant != nullptr; }
    // Built with a human whose skeleton has nodes.
    bool IsHuman() const;
    // Configured as a humanoid (whether or not the build succeeded).
    bool IsHumanoid() const { return m_Humanoid; }
    const HumanDescription& GetHumanDescription() const { return m_HumanDescription; }

    DependentsList& GetUsers() { return m_Users; }

protected:
    ~Avatar() override;
    void CleanupOnUnregister() override;

private:
    void ReleaseConstant();

    HumanDescription m_HumanDescription;
    bool m_Humanoid = false;
    orvane::memory::HeapAllocator m_Allocator{ kMemAnimation };
    orvane::AvatarConstant* m_Constant = nullptr;
    DependentsList m_Users;
};
