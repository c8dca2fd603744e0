/*
 * Puts one transform in another's place by editing the father and children links directly. Both
 * trees give up their storage before the links change, and storage is built again once the links
 * and local values are final. Scene root membership is adjusted along the way.
 */
#include "Runtime/Transform/TransformMerge.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/SceneManager/TrelmScene.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>

void MergeTransformInto(Transform& source, Transform& destination, bool copyLocalValues)
{
    if (&source == &destination)
        return;
    // Broken data may hang one under the other; destination must not become its own child.
    if (destination.m_Father == &source)
        destination.DetachFromParent();

    Transform* const sourceRoot = &source.GetRoot();
    Transform* const destinationRoot = &destination.GetRoot();
    // Kept as IDs because the roots may be destroyed by the time the last loop needs them.
    const int32_t sourceRootID = sourceRoot->GetInstanceID();
    const int32_t destinationRootID = destinationRoot->GetInstanceID();
    sourceRoot->ReleaseHierarchy();
    destinationRoot->ReleaseHierarchy();
    const Quaternionf rotation = source.m_LocalRotation;
    const Vector3f position = source.m_LocalPosition;
    const Vector3f scale = source.m_LocalScale;

    TrelmScene* const sourceScene = sourceRoot->GetRootSceneHandle();
    if (sourceScene != destinationRoot->GetRootSceneHandle())
    {
        destination.UnlinkSceneRoot();
        // Only a transform without a father is listed as a scene root, and a persistent one is not
        // linked to the scene.
        if (sourceScene != nullptr && destination.m_Father == nullptr && !destination.IsPersistent())
            destination.LinkSceneRoot(*sourceScene);
    }

    if (Transform* father = source.m_Father)
    {
        dynamic_array<Transform*>& siblings = father->m_Children;
        auto entry = std::find(siblings.begin(), siblings.end(), &source);
        source.m_Father = nullptr;
        if (destination.m_Father != nullptr)
        {
            if (entry != siblings.end())
                siblings.erase(entry);
        }
        else
        {
            // Overwriting the entry keeps the sibling order: [X, source, Y] becomes [X,
            // destination, Y].
            if (entry != siblings.end())
                *entry = &destination;
            else
                siblings.push_back(&destination);
            destination.UnlinkSceneRoot();
            destination.m_Father = father;
        }
    }

    for (Transform* child : source.m_Children)
    {
        // Keeps destination from becoming its own child and a child it already lists from being
        // listed twice.
        if (child == &destination || destination.FindChildEntry(child) < destination.m_Children.size())
            continue;
        child->m_Father = &destination;
        destination.m_Children.push_back(child);
    }
    source.m_Children.clear_dealloc();

    // The fresh storage takes the serialized copies, so the copied values go there first.
    if (copyLocalValues)
    {
        destination.SetSerializedValues(rotation, position, scale);
        if (destination.IsDerivedFrom(UI::RectTransform::GetTypeStatic()))
            static_cast<UI::RectTransform&>(destination).StoreAnchoredPosition(Vector2f(position.x, position.y));
    }
    // Building storage notifies the storage-moved systems, which may destroy what they see.
    destination.BuildHierarchy();
    // The build above may already have covered one or both roots, and both IDs may name the same
    // one; a root that has storage is skipped.
    for (int32_t rootID : { sourceRootID, destinationRootID })
    {
        Object* root = Object::IDToPointer(rootID);
        if (root != nullptr && static_cast<Transform*>(root)->GetHierarchy() == nullptr)
            static_cast<Transform*>(root)->BuildHierarchy();
    }
}
