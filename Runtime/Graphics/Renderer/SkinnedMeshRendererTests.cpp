// The skinned mesh renderer's inputs: bind poses and blend shapes of its mesh, the bones per
// vertex of its, the quality level's and the mesh's settings, the root bone in memory or the
// renderer's own transform, and a binding refused for bone hashes that do not match the bind
// poses or without an animator.
#include "Runtime/Graphics/Renderer/SkinnedMeshRenderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestClassIDs.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

void RegisterSkinnedMeshRendererTestTypes()
{
    // The player registers no type of its own for the class: the tests make one.
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<SkinnedMeshRenderer>("SkinnedMeshRenderer", "", "Tests", TestClassIDs::kGraphics + 4));
}

namespace SkinnedMeshRendererTestsDetail
{
    struct Skinned
    {
        GameObject* gameObject = nullptr;
        SkinnedMeshRenderer* renderer = nullptr;
        Mesh* mesh = nullptr;

        Skinned()
        {
            gameObject = CreateObjectFromCode<GameObject>();
            GameObjectUtility::AddComponent(*gameObject, Transform::GetTypeStatic());
            gameObject->SetActive(true);
            renderer = static_cast<SkinnedMeshRenderer*>(GameObjectUtility::AddComponent(*gameObject, SkinnedMeshRenderer::GetTypeStatic()));
            mesh = CreateObjectFromCode<Mesh>();
            const Vector3f positions[3] = { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0) };
            mesh->SetVertices(positions, 3);
            BoneWeights4 weights[3] = {};
            for (BoneWeights4& w : weights)
                w.weight[0] = 1.0f;
            mesh->SetBoneWeightsRaw(weights, 3);
            const Matrix4x4f poses[2] = { Matrix4x4f::identity, Matrix4x4f::identity };
            mesh->SetBindPoses(poses, 2);
            renderer->SetMesh(PPtr<Mesh>(mesh));
        }
        ~Skinned()
        {
            GameObjectUtility::DestroyObjectFully(gameObject);
            Object::DestroyObject(mesh);
        }
    };
}

using namespace SkinnedMeshRendererTestsDetail;

TEST(SkinnedMeshRendererTests, MeshInputsAndBonesPerVertex)
{
    Skinned skinned;
    EXPECT_EQ(0, skinned.renderer->GetBindposeCount());
    ASSERT_EQ(skinned.mesh, skinned.renderer->GetMesh());
    EXPECT_EQ(2, skinned.renderer->GetBindposeCount());
    EXPECT_EQ(kRendererSkinnedMesh, skinned.renderer->GetRendererType());

    // The mesh holds four-bone weights: its most is 4.
    SkinnedMeshRenderer::SetQualityLevelBones(2);
    skinned.renderer->SetQuality(3);
    EXPECT_EQ(2, skinned.renderer->GetBonesPerVertex(true));
    EXPECT_EQ(4, skinned.renderer->GetBonesPerVertex(false));
    skinned.renderer->SetQuality(1);
    EXPECT_EQ(1, skinned.renderer->GetBonesPerVertex(true));
    SkinnedMeshRenderer::SetQualityLevelBones(4);

    // Blend shapes: none in effect until a weight is.
    skinned.mesh->GetWritableBlendShapeData().channels.resize_initialized(3);
    const float weights[3] = { 0.0f, 0.5f, 0.0f };
    EXPECT_EQ(0, skinned.renderer->GetActiveBlendShapeCount());
    skinned.renderer->SetBlendShapeWeights(weights, 3);
    EXPECT_EQ(2, skinned.renderer->GetActiveBlendShapeCount());
}

TEST(SkinnedMeshRendererTests, TheRootBoneInMemoryElseTheRenderersOwnTransform)
{
    Skinned skinned;
    Transform* own = skinned.gameObject->GetTransformPtr();
    EXPECT_EQ(own, skinned.renderer->GetActualRootBone());
    GameObject& bone = *CreateObjectFromCode<GameObject>();
    Transform* boneTransform = static_cast<Transform*>(GameObjectUtility::AddComponent(bone, Transform::GetTypeStatic()));
    skinned.renderer->SetRootBone(PPtr<Transform>(boneTransform));
    EXPECT_EQ(boneTransform, skinned.renderer->GetActualRootBone());
    // A reference to nothing in memory is not loaded for this.
    PPtr<Transform> absent;
    absent.SetInstanceID(123456);
    skinned.renderer->SetRootBone(absent);
    EXPECT_EQ(own, skinned.renderer->GetActualRootBone());
    GameObjectUtility::DestroyObjectFully(&bone);
}

TEST(SkinnedMeshRendererTests, BindingRefusesBonesThatDoNotMatchTheBindPosesAndNeedsAnAnimator)
{
    Skinned skinned;
    {
        TestLogCapture log;
        skinned.renderer->BindAnimator();
        EXPECT_EQ(std::vector<std::string>{ "Bones do not match bindpose." }, log.Errors());
        ASSERT_EQ(1u, log.InstanceIDs().size());
        EXPECT_EQ(skinned.mesh->GetInstanceID(), log.InstanceIDs()[0]);
    }
    EXPECT_EQ(nullptr, skinned.renderer->GetBoundAnimator());
    const uint32_t hashes[2] = { 11, 12 };
    skinned.mesh->SetBoneNameHashes(hashes, 2);
    TestLogCapture log;
    skinned.renderer->BindAnimator();
    // No animator anywhere up the hierarchy: unbound, and no request.
    EXPECT_EQ(nullptr, skinned.renderer->GetBoundAnimator());
    EXPECT_TRUE(skinned.renderer->GetSkeletonIndices().empty());
    alignas(16) Matrix4x4f out[2];
    EXPECT_EQ(nullptr, skinned.renderer->CreateAnimatorSkinMatricesRequest(out, 2, false, 1));
    EXPECT_TRUE(log.Errors().empty());
}

TEST(SkinnedMeshRendererTests, SkinningDataTakesTheBonesWorldMatricesTimesTheBindPoses)
{
    Skinned skinned;
    ASSERT_NE(nullptr, skinned.renderer->GetMesh());
    GameObject* bones[2];
    PPtr<Transform> boneTransforms[2];
    const Vector3f places[2] = { Vector3f(1, 0, 0), Vector3f(0, 2, 0) };
    for (int i = 0; i < 2; ++i)
    {
        bones[i] = CreateObjectFromCode<GameObject>();
        Transform* transform = static_cast<Transform*>(GameObjectUtility::AddComponent(*bones[i], Transform::GetTypeStatic()));
        transform->SetLocalPosition(places[i]);
        boneTransforms[i] = PPtr<Transform>(transform);
    }
    // The second bind pose moves the vertex 3 along x first.
    Matrix4x4f poses[2] = { Matrix4x4f::identity, Matrix4x4f::identity };
    poses[1].SetTranslate(Vector3f(3, 0, 0));
    skinned.mesh->SetBindPoses(poses, 2);
    skinned.renderer->SetBones(boneTransforms, 2);
    skinned.mesh->GetWritableBlendShapeData().channels.resize_initialized(2);
    const float weights[2] = { 0.25f, 0.0f };
    skinned.renderer->SetBlendShapeWeights(weights, 2);

    Matrix4x4f reference;
    reference.SetTranslate(Vector3f(0, 0, 5));
    MeshSkinningData* data = skinned.renderer->CreateSkinningData(reference);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(2, data->boneCount);
    EXPECT_EQ(3, data->vertexCount);
    EXPECT_EQ(4, data->bonesPerVertex);
    EXPECT_NE(nullptr, data->boneWeights);
    EXPECT_EQ(Vector3f(1, 0, 5), data->skinMatrices[0].GetPosition());
    EXPECT_EQ(Vector3f(3, 2, 5), data->skinMatrices[1].GetPosition());
    ASSERT_EQ(1, data->blendShapeCount);
    EXPECT_EQ(0.25f, data->blendShapeWeights[0]);
    MeshSkinningData::Release(data);
    for (GameObject* bone : bones)
        GameObjectUtility::DestroyObjectFully(bone);
}

namespace SkinnedMeshRendererTestsDetail
{
    Transform& MakeTransform(const char* name, const Vector3f& local, Transform* parent)
    {
        GameObject& gameObject = GameObjectUtility::CreateGameObjectWithComponents(name, "Transform", nullptr);
        Transform& transform = *gameObject.GetTransformPtr();
        if (parent != nullptr)
            transform.SetParent(parent, false);
        transform.SetLocalPosition(local);
        return transform;
    }

    // Skin matrix k against the bone's own world matrix (reference identity, bind poses
    // identity).
    void ExpectSkinMatchesBones(Skinned& skinned, Transform* const* bones, int count, const char* what)
    {
        MeshSkinningData* data = skinned.renderer->CreateSkinningData(Matrix4x4f::identity);
        ASSERT_NE(nullptr, data) << what;
        for (int k = 0; k < count; ++k)
        {
            Matrix4x4f world;
            bones[k]->GetLocalToWorldMatrix(world);
            for (int i = 0; i < 16; ++i)
                EXPECT_NEAR(world[i], data->skinMatrices[k][i], 1e-5f) << what << " bone " << k << " element " << i;
        }
        MeshSkinningData::Release(data);
    }
}

TEST(SkinnedMeshRendererTests, BonesOfOneHierarchyTakeAManagerSlotCheckedBeforeEachUse)
{
    Skinned skinned;
    ASSERT_NE(nullptr, skinned.renderer->GetMesh());
    // Skeleton -> hip -> (spine, leg): the bones are the leg and the spine; the hip only an
    // ancestor.
    Transform& skeleton = MakeTransform("Skeleton", Vector3f(1, 0, 0), nullptr);
    Transform& hip = MakeTransform("Hip", Vector3f(0, 1, 0), &skeleton);
    Transform& spine = MakeTransform("Spine", Vector3f(0, 0, 2), &hip);
    Transform& leg = MakeTransform("Leg", Vector3f(0, -1, 0), &hip);
    hip.SetLocalRotation(Quaternionf(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)));
    Transform* bones[2] = {&leg, &spine};
    const PPtr<Transform> ids[2] = {PPtr<Transform>(&leg), PPtr<Transform>(&spine)};
    skinned.renderer->SetBones(ids, 2);
    const int32_t slot = skinned.renderer->GetManagerSlot();
    ASSERT_GE(slot, 0);
    const SkinnedMeshBoneCache* cache = GetSkinnedMeshRendererManager().GetCache(slot);
    ASSERT_NE(nullptr, cache);
    EXPECT_EQ(5u, cache->transformCount) << "the root entry, the skeleton, the hip and the two bones";
    EXPECT_EQ(skeleton.GetInstanceID(), cache->key);
    ExpectSkinMatchesBones(skinned, bones, 2, "cached");

    // Local values are read live; a bone moved into another hierarchy rebuilds (here: no cache,
    // the bones span two hierarchies) before the next use.
    leg.SetLocalPosition(Vector3f(0, -2, 0));
    ExpectSkinMatchesBones(skinned, bones, 2, "moved");
    Transform& other = MakeTransform("Other", Vector3f(5, 5, 5), nullptr);
    leg.SetParent(&other, true);
    ExpectSkinMatchesBones(skinned, bones, 2, "split over two hierarchies");
    EXPECT_EQ(-1, skinned.renderer->GetManagerSlot());
    // Back under one root: a slot again.
    leg.SetParent(&spine, true);
    ExpectSkinMatchesBones(skinned, bones, 2, "together again");
    EXPECT_GE(skinned.renderer->GetManagerSlot(), 0);

    // Leaving the scene hands the slot back.
    skinned.renderer->SetEnabled(false);
    EXPECT_EQ(-1, skinned.renderer->GetManagerSlot());
    skinned.renderer->SetEnabled(true);
    EXPECT_GE(skinned.renderer->GetManagerSlot(), 0);
    // A bone destroyed: the cache no longer matches, the missing bone gets the identity.
    GameObjectUtility::DestroyObjectFully(&other.GetGameObject());
    GameObjectUtility::DestroyObjectFully(&leg.GetGameObject());
    MeshSkinningData* data = skinned.renderer->CreateSkinningData(Matrix4x4f::identity);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(-1, skinned.renderer->GetManagerSlot());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(Matrix4x4f::identity[i], data->skinMatrices[0][i]) << i;
    MeshSkinningData::Release(data);
    GameObjectUtility::DestroyObjectFully(&skeleton.GetGameObject());
}
