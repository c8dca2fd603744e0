#pragma once
// A fixture for tests over scene hierarchies: Make creates one named transform (each root is
// destroyed with everything under it when the test ends), BuildAvatar builds a hierarchy's avatar
// constant through the recording allocator, which must hold nothing once the test is over.

#include "Modules/Animation/AvatarBuilder.h"
#include "Modules/Animation/HumanDescription.h"
#include "Modules/Animation/orvane/RecordingAllocatorTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <vector>

// zlib's CRC-32 of a path (0 for the root's empty path): the reference for the path hashes.
inline uint32_t ZlibPathHash(const char* path)
{
    return *path == 0 ? 0u : uint32_t(crc32(0, reinterpret_cast<const Bytef*>(path), uInt(std::strlen(path))));
}

class SceneHierarchyTest : public ::testing::Test
{
protected:
    ~SceneHierarchyTest() override
    {
        for (int32_t id : m_Made)
            if (Object* object = Object::IDToPointer(id))
                GameObjectUtility::DestroyObjectFully(object);
        EXPECT_EQ(0, m_Allocator.live);
    }

    Transform& Make(const char* name, Transform* parent = nullptr, Vector3f position = Vector3f(0, 0, 0))
    {
        GameObject* gameObject = CreateObjectFromCode<GameObject>();
        gameObject->SetName(name);
        GameObjectUtility::AddComponent(*gameObject, Transform::GetTypeStatic());
        Transform& transform = *gameObject->GetTransformPtr();
        if (parent != nullptr)
            transform.SetParent(parent, false);
        else
            m_Made.push_back(gameObject->GetInstanceID());
        transform.SetLocalPosition(position);
        gameObject->Activate();
        return transform;
    }

    orvane::AvatarConstant* BuildAvatar(Transform& root, const HumanDescription& description, bool humanoid)
    {
        dynamic_array<NamedTransform> transforms(kMemTempAlloc);
        AvatarBuilder::CollectTransforms(root, transforms);
        return AvatarBuilder::BuildAvatarConstant(transforms, root.GetGameObject(), description, humanoid, m_Allocator);
    }

    RecordingAllocator m_Allocator;
    std::vector<int32_t> m_Made;
};
