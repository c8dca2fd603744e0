#pragma once
// Trelm::Component: the base of everything that attaches to a game object (transforms,
// renderers, colliders, behaviours, scripts). A component belongs to at most one game object;
// m_GameObject is null while it is detached. Main thread only.

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Serialize/SerializeDeclaration.h"

class GameObject;
class MessageIdentifier;

namespace Trelm
{
class Component : public EditorExtension
{
    TRELM_DECLARE_OBJECT_CLASS(Component, EditorExtension)
    TRELM_DECLARE_SERIALIZE(Component)
public:
    explicit Component(MemLabelId label) : EditorExtension(label), m_GameObject(nullptr) {}

    // --- Virtual operations appended to Object's, in slot order ---------------------------
    // Bits of the game object's supported-message mask this component wants.
    virtual uint32_t GetSupportedMessages() { return 0; }
    // The OR over all components of the game object changed to mask.
    virtual void SupportedMessagesDidChange(uint32_t mask) { (void)mask; }
    // The game object's destroy policy starts; the component is about to be removed.
    virtual void WillDestroyComponent() {}
    // The game object left the active hierarchy; operation says why (0 plain, 2 destroy).
    virtual void Deactivate(int operation) { (void)operation; }
    // True for behaviours.
    virtual bool IsBehaviour() const { return false; }
    virtual bool GetEnabled() const { return true; }
    // Components without an enabled flag log a warning and change nothing.
    virtual void SetEnabled(bool enabled);

    // Re-attaches a component that its game object does not list.
    void CheckConsistency() override;

    // The game object's name when attached, else the class name.
    const char* GetName() const override;
    // Renames the game object; nothing when detached.
    void SetName(const char* name) override;

    GameObject* GetGameObjectPtr() const { return m_GameObject; }
    GameObject& GetGameObject() const { return *m_GameObject; }
    bool IsActive() const;

    // data: the message's parameter (see its identifier), or null.
    // Forwards to the game object; nothing when detached.
    void SendMessageAny(const MessageIdentifier& message, void* data);
    // Delivers to this component alone when its class handles the message.
    void HandleMessageIfSupported(const MessageIdentifier& message, void* data);

    // The game object's instance ID (0 when detached), for the unused-object collector.
    int32_t CollectGameObjectReference() const;

protected:
    ~Component() override {}

private:
    friend class ::GameObject;

    GameObject* m_GameObject;
};
}

using Trelm::Component;
