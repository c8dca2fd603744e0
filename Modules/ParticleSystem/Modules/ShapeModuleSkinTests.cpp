// The skinned shape source: particles placed on the renderer's pose (bones weighted by the skin
// records, blend shapes first) in the emitter's frame, and skin records from stored data that
// name bones the renderer lacks or ranges past the packed list read nothing beyond them.
#include "Modules/ParticleSystem/Modules/ShapeMeshSkin.h"
#include "Modules/ParticleSystem/Modules/ShapeModule.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Modules/ParticleModuleTestBench.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/System/ParticleSystemState.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Renderer/SkinnedMeshRenderer.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ShapeModuleSkinTestsDetail
{
    // A snapshot of boneCount bones, bone k translated by (10 (k + 1), 0, 0), over the records
    // given (the variable form's list in a shared data block of its own).
    MeshSkinningData* MakeSnapshot(int32_t boneCount, int32_t vertexCount, int32_t bonesPerVertex, const void* records,
                                   const std::vector<uint32_t>& variable = {})
    {
        // The second argument is the number of blend shapes, none here. The three counts are then
        // set by hand, since Apply is tested on a snapshot filled without a renderer.
        MeshSkinningData* data = MeshSkinningData::Create(boneCount, 0);
        data->boneCount = boneCount;
        data->vertexCount = vertexCount;
        data->bonesPerVertex = bonesPerVertex;
        for (int32_t k = 0; k < boneCount; ++k)
        {
            data->skinMatrices[k] = Matrix4x4f::identity;
            data->skinMatrices[k].SetTranslate(Vector3f(10.0f * float(k + 1), 0.0f, 0.0f));
        }
        // The block owns the variable list, because the argument it is copied from may be a
        // temporary that dies with the call.
        data->sharedData = TRELM_NEW(SharedMeshData, kMemParticles)(kMemParticles);
        for (uint32_t entry : variable)
            data->sharedData->variableBoneCountWeights.push_back(entry);
        // The pointer is taken only after the last push_back, as growing the list could move its
        // storage. For the fixed forms it points at the caller's own array, which has to outlive
        // the snapshot.
        data->boneWeights = bonesPerVertex == kVariableBonesPerVertex ? data->sharedData->variableBoneCountWeights.data() : records;
        return data;
    }

    uint32_t Influence(uint32_t bone, float weight)
    {
        // The weight goes in the upper 16 bits as 0 to 65535, the bone in the lower 16.
        // Influence(2, 0.5f) rounds 32767.5 up to 32768 and gives 0x80000002. The weight has to
        // lie in 0 to 1 and the bone below 65536, or one half would spill into the other.
        return (uint32_t(weight * 65535.0f + 0.5f) << 16) | bone;
    }

    // A skinned renderer over a three-vertex triangle (0, 0, 0), (1, 0, 0), (0, 1, 0) of one
    // bone each, with bones at the given places, and a shape module emitting from it in loop
    // order into white particles.
    struct SkinnedShapeBench
    {
        GameObject* gameObject = CreateObjectFromCode<GameObject>();
        SkinnedMeshRenderer* renderer = nullptr;
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        std::vector<GameObject*> bones;
        ParticleBuffer* buffer = TRELM_NEW(ParticleBuffer, kMemParticles)(kMemParticles);
        ShapeModule shape{kMemParticles};
        ParticleSystemReadOnlyState settings{kMemParticles};
        ParticleSystemState state;
        Matrix3x3f emitter;

        SkinnedShapeBench(const std::vector<Vector3f>& bonePlaces, const int32_t vertexBones[3])
        {
            GameObjectUtility::AddComponent(*gameObject, Transform::GetTypeStatic());
            gameObject->SetActive(true);
            renderer = static_cast<SkinnedMeshRenderer*>(GameObjectUtility::AddComponent(*gameObject, SkinnedMeshRenderer::GetTypeStatic()));
            const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
            mesh->SetVertices(positions, 3);
            const uint32_t triangle[3] = {0, 1, 2};
            mesh->SetSubMeshCount(1, false);
            EXPECT_TRUE(mesh->SetIndices(triangle, 3, 0, kPrimitiveTriangles, 0, 0));
            // The zero fill leaves the other three influences of each record at weight 0, so each
            // vertex follows exactly one bone.
            BoneWeights4 weights[3] = {};
            for (int v = 0; v < 3; ++v)
                weights[v].weight[0] = 1.0f, weights[v].boneIndex[0] = vertexBones[v];
            mesh->SetBoneWeightsRaw(weights, 3);
            // With identity bind poses a bone moves its vertices by its own placement: vertex 1 at
            // (1, 0, 0) on a bone at (0, 3, 0) lands at (1, 3, 0).
            std::vector<Matrix4x4f> poses(bonePlaces.size(), Matrix4x4f::identity);
            mesh->SetBindPoses(poses.data(), poses.size());
            mesh->SetIsReadable(true);
            // The name is part of the warning text one test compares in full.
            mesh->SetName("Body");
            renderer->SetMesh(PPtr<Mesh>(mesh));
            std::vector<PPtr<Transform>> boneTransforms;
            for (const Vector3f& place : bonePlaces)
            {
                GameObject* bone = CreateObjectFromCode<GameObject>();
                Transform* transform = static_cast<Transform*>(GameObjectUtility::AddComponent(*bone, Transform::GetTypeStatic()));
                transform->SetLocalPosition(place);
                bones.push_back(bone);
                boneTransforms.push_back(PPtr<Transform>(transform));
            }
            // The order of this list is what the bone indices in the weights refer to.
            renderer->SetBones(boneTransforms.data(), boneTransforms.size());

            emitter.SetIdentity();
            settings.randomSeed = 777;
            shape.ResetRandomAndPhases(settings);
            shape.enabled = true;
            shape.type = kShapeSkinnedMeshRenderer;
            shape.placementMode = kMeshPlacementVertex;
            // Loop mode walks the vertices in order, so particle i sits on vertex i and the tests
            // can compare by index.
            shape.m_MeshSpawn.mode = kMultiModeLoop;
            // The module holds the renderer by instance ID, not by pointer, so a destroyed
            // renderer just fails to resolve.
            shape.m_SkinnedMeshRenderer = renderer->GetInstanceID();
        }
        // The mesh data is let go before the objects it came from are destroyed. The game object
        // may already be null, when a test has destroyed it itself; the bones and the mesh are
        // separate objects and are destroyed here in either case.
        ~SkinnedShapeBench()
        {
            shape.ReleaseMeshData();
            for (GameObject* bone : bones)
                GameObjectUtility::DestroyObjectFully(bone);
            if (gameObject != nullptr)
                GameObjectUtility::DestroyObjectFully(gameObject);
            Object::DestroyObject(mesh);
            ParticleBuffer::Release(buffer);
        }
        // A copy would destroy the same objects a second time.
        SkinnedShapeBench(const SkinnedShapeBench&) = delete;
        SkinnedShapeBench& operator=(const SkinnedShapeBench&) = delete;

        // n particles from vertex 0 on, as one batch.
        void Emit(size_t n)
        {
            // Clears what an earlier Emit left. The pose test depends on it: slot 0 holds (7, 0,
            // -2) from the emission before and has to read zero once nothing is placed.
            ResetForPlacement(*buffer, n);
            // Start goes on from this counter, so without the reset a second Emit would not begin
            // at vertex 0.
            shape.m_MeshEmitCounter = 0;
            // Acquired anew for each batch with the frame as it is now, so a test changes the
            // bones or emitterToWorld first and then calls Emit. Start has to run between the
            // acquire and the release.
            shape.AcquireMeshData(0, state.frame);
            shape.Start(settings, state, *buffer, ShapeEmissionBatch{}, emitter, 0, true, n);
            shape.ReleaseMeshData();
        }

        Vector3f Position(size_t i) const { return Vector3f(buffer->position.x[i], buffer->position.y[i], buffer->position.z[i]); }
    };
}
using namespace ShapeModuleSkinTestsDetail;

TEST(ShapeModuleSkinTests, SkinMatricesWeighTheBonesEachRecordNames)
{
    // Ten bones at x 10, 20, ..., 100; vertices at the origin, so x is the skin's translation
    // and an unskinned vertex stays at 0. Bones at or past 10 (stored data) add nothing.
    const BoneWeights4 four[4] = {{{0.5f, 0.5f, 0, 0}, {1, 2, 0, 0}},
                                  {{1, 0, 0, 0}, {3, 0, 0, 0}},
                                  {{0.5f, 0.5f, 0, 0}, {40, 1, 0, 0}},
                                  {{1, 0, 0, 0}, {-7, 0, 0, 0}}};
    // Vertex 0 gives 0.25 x 10 + 0.75 x 50 = 40. Vertex 2 names bone 10, the first index past the
    // ten, and vertex 3 names bone 2 twice, which has to add up to a full 30.
    const BoneWeights2 two[4] = {{{0.25f, 0.75f}, {0, 4}}, {{1, 0}, {9, 0}}, {{1, 0}, {10, 0}}, {{0.5f, 0.5f}, {2, 2}}};
    const int32_t one[4] = {1, 9, 40, 0};
    const int32_t oneInRange[4] = {1, 9, 0, 2};
    struct Case
    {
        const char* name;
        MeshSkinningData* snapshot;
        float x[4];
        bool outOfRange;
    };
    // For the four-bone records vertex 0 gives 0.5 x 20 + 0.5 x 30 = 25, and vertex 2 keeps only
    // its half of bone 1, 10, as the rest is not reweighted. A variable list opens with five
    // offsets, the range of vertex v running from entry v to entry v + 1: 6 to 8 is 0.5 x 30 + 0.5
    // x 50 = 40, and 9 to 9 is empty. In the last list 6 to 900 runs past the end and 900 to 6
    // runs backwards; both add nothing.
    const Case cases[] = {
        {"four bones, one term past the bones, one record only past them", MakeSnapshot(10, 4, 4, four), {25, 40, 10, 0}, true},
        {"two bones, bone 10 of 10", MakeSnapshot(10, 4, 2, two), {40, 100, 0, 30}, true},
        {"one bone, bone 40 of 10", MakeSnapshot(10, 4, 1, one), {20, 100, 0, 10}, true},
        {"one bone, all in range", MakeSnapshot(10, 4, 1, oneInRange), {20, 100, 10, 30}, false},
        {"variable: bone 40 of 10 and a vertex without influences",
         MakeSnapshot(10, 4, kVariableBonesPerVertex, nullptr, {5, 6, 8, 9, 9, Influence(1, 1), Influence(2, 0.5f), Influence(4, 0.5f), Influence(40, 1)}),
         {20, 40, 0, 0}, true},
        {"variable: ranges past the list", MakeSnapshot(10, 4, kVariableBonesPerVertex, nullptr, {5, 6, 900, 6, 6, Influence(3, 1)}), {40, 0, 0, 0}, true},
    };
    for (const Case& c : cases)
    {
        // A new skin for each case, so the out-of-range flag of one cannot show up in the next.
        ShapeMeshSkin skin(kMemParticles);
        skin.Hold(c.snapshot);
        const uint32_t vertices[4] = {0, 1, 2, 3};
        Vector3f positions[4], normals[4];
        for (int lane = 0; lane < 4; ++lane)
            positions[lane] = Vector3f(0, 0, 0), normals[lane] = Vector3f(0, 0, 1);
        skin.Apply(vertices, positions, normals);
        for (int lane = 0; lane < 4; ++lane)
        {
            // The tolerance covers the packed weights: 32768 / 65535 is about 0.5000076, which
            // makes the 40 of the variable case about 40.0006.
            EXPECT_NEAR(c.x[lane], positions[lane].x, 1e-3f) << c.name << ", vertex " << lane;
            EXPECT_EQ(0.0f, positions[lane].y) << c.name << ", vertex " << lane;
        }
        EXPECT_EQ(c.outOfRange, skin.HasRecordsOutOfRange()) << c.name;
    }
}

TEST(ShapeModuleSkinTests, ParticlesStartOnTheRenderersPoseInTheEmittersFrame)
{
    const int32_t vertexBones[3] = {0, 1, 1};
    SkinnedShapeBench bench({Vector3f(0, 0, 5), Vector3f(0, 3, 0)}, vertexBones);
    TestLogCapture log;
    bench.Emit(3);
    EXPECT_EQ(Vector3f(0, 0, 5), bench.Position(0));
    EXPECT_EQ(Vector3f(1, 3, 0), bench.Position(1));
    EXPECT_EQ(Vector3f(0, 4, 0), bench.Position(2));

    // An emitter at (0, 0, 2) in the world: the pose is taken into its frame.
    bench.state.frame.emitterToWorld.SetTranslate(Vector3f(0, 0, 2));
    // The bone is at z 5 in the world and the emitter at z 2, which leaves 3 in the emitter's
    // frame.
    bench.Emit(1);
    EXPECT_EQ(Vector3f(0, 0, 3), bench.Position(0));
    // The bone moved: the next acquisition sees the new pose.
    bench.bones[0]->GetTransformPtr()->SetLocalPosition(Vector3f(7, 0, 0));
    bench.Emit(1);
    EXPECT_EQ(Vector3f(7, 0, -2), bench.Position(0));
    EXPECT_TRUE(log.Messages().empty());

    // The renderer gone: nothing resolves, nothing is placed.
    GameObjectUtility::DestroyObjectFully(bench.gameObject);
    // Keeps the bench's destructor from destroying the object again.
    bench.gameObject = nullptr;
    bench.Emit(1);
    EXPECT_EQ(Vector3f(0, 0, 0), bench.Position(0));
}

TEST(ShapeModuleSkinTests, SkinNamingABonePastTheRenderersWarnsAndReadsNoFurther)
{
    // Vertex 2 names bone 40 of the renderer's 10.
    const int32_t vertexBones[3] = {0, 1, 40};
    std::vector<Vector3f> places;
    for (int k = 0; k < 10; ++k)
        places.push_back(Vector3f(0, 0, float(k + 1)));
    SkinnedShapeBench bench(places, vertexBones);
    TestLogCapture log;
    bench.Emit(3);
    EXPECT_EQ(Vector3f(0, 0, 1), bench.Position(0));
    EXPECT_EQ(Vector3f(1, 0, 2), bench.Position(1));
    EXPECT_EQ(Vector3f(0, 1, 0), bench.Position(2)) << "unskinned";
    // Comparing the whole list also checks that the warning comes once for the batch and that
    // nothing else is logged.
    EXPECT_EQ(std::vector<std::string>{"Mesh Body has skin weights on bones its renderer does not have: the particle system shape module ignores them"},
              log.Messages());
}

TEST(ShapeModuleSkinTests, BlendShapesMoveTheVerticesBeforeTheBones)
{
    // One bone scaling by 2; a blend shape moving vertex 0 by (0, 1, 0) at full weight 100,
    // here at 50. Shape first: (1, 0.5, 0) x 2; bones first would give (2, 0.5, 0).
    BlendShapeData shapes;
    BlendShapeVertex delta;
    delta.index = 0;
    delta.vertex = Vector3f(0, 1, 0);
    delta.normal = Vector3f(1, 0, 0);
    // The shape holds only vertex 0, so the other lanes show what the bone does alone.
    shapes.vertices.push_back(delta);
    MeshBlendShape shape;
    shape.vertexCount = 1;
    shape.hasNormals = true;
    shapes.shapes.push_back(shape);
    MeshBlendShapeChannel channel;
    channel.frameCount = 1;
    shapes.channels.push_back(channel);
    shapes.fullWeights.push_back(100.0f);

    const int32_t bones[4] = {0, 0, 0, 0};
    // Room for one bone and one blend shape weight.
    MeshSkinningData* snapshot = MeshSkinningData::Create(1, 1);
    snapshot->boneCount = 1;
    snapshot->vertexCount = 4;
    snapshot->bonesPerVertex = 1;
    snapshot->boneWeights = bones;
    snapshot->skinMatrices[0] = Matrix4x4f::identity;
    snapshot->skinMatrices[0].SetScale(Vector3f(2, 2, 2));
    snapshot->blendShapeCount = 1;
    snapshot->blendShapeWeights[0] = 50.0f;
    // The snapshot points at locals of this test. They are declared before the skin that holds it,
    // so they are destroyed after it.
    snapshot->blendShapeData = &shapes;

    ShapeMeshSkin skin(kMemParticles);
    skin.Hold(snapshot);
    const uint32_t vertices[4] = {0, 1, 2, 3};
    Vector3f positions[4], normals[4];
    // All lanes start alike, so a difference between lanes 0 and 1 can only come from the blend
    // shape.
    for (int lane = 0; lane < 4; ++lane)
        positions[lane] = Vector3f(1, 0, 0), normals[lane] = Vector3f(0, 0, 1);
    skin.Apply(vertices, positions, normals);
    EXPECT_EQ(Vector3f(2, 1, 0), positions[0]);
    // Half of the normal delta gives (0.5, 0, 1), and the scale of 2 makes it (1, 0, 2).
    EXPECT_EQ(Vector3f(1, 0, 2), normals[0]) << "moved by the shape, scaled by the bone, not renormalised";
    EXPECT_EQ(Vector3f(2, 0, 0), positions[1]) << "a vertex the shape does not hold";
    EXPECT_EQ(Vector3f(0, 0, 2), normals[1]);
}
