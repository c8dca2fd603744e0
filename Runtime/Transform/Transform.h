#pragma once
// Transform: the component that hangs game objects into a hierarchy (component 0 of every
// consistent game object). This holds the parent/children relation that activation walks:
// each transform keeps its parent and its ordered child list. Position, rotation, scale and
// the per-root hierarchy storage are not part of it yet.
//
// Main thread only.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

class Transform : public Component
{
    TRELM_DECLARE_OBJECT_CLASS(Transform, Component)
public:
    explicit Transform(MemLabelId label);

    Transform* GetParent() const { return m_Father; }
    size_t GetChildrenCount() const { return m_Children.size(); }
    // Unchecked index.
    Transform& GetChild(size_t index) const { return *m_Children[index]; }

    // Moves this transform to the end of parent's children (null: becomes a root), then lets
    // the game object re-evaluate its activation. Refuses (false) a parent inside its own
    // sub-hierarchy.
    bool SetParent(Transform* parent);
    // Takes old's place in its parent's child list and adopts old's children; old is left
    // without parent and children. Used when a game object's transform is replaced.
    void TakeOverHierarchyFrom(Transform& old);

protected:
    // Leaves the parent's child list; children become roots.
    ~Transform() override;

private:
    void DetachFromParent();

    Transform* m_Father;
    dynamic_array<Transform*> m_Children;
};
