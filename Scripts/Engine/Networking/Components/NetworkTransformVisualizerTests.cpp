// The transform visualiser's visual object: made at set-up from the prefab, following the
// received target (position, body velocity, rotation, the 2-D angle when both bodies exist) from
// the first fixed step, left alone and then removed on the owning client, absent without a prefab;
// its lines on the recording device: none before a record or on the owner, the white line to the
// target alone while the target rotation is the identity, the two rotation lines besides.
#include "Platform/Tarnix/Collector.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/GpuPrograms/ProgramDeviceTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Scripts/Engine/Core/Material.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Networking/Components/NetworkTransform.h"
#include "Scripts/Engine/Networking/Components/NetworkTransformVisualizer.h"
#include "Scripts/Engine/Networking/Components/SessionTestSupport.h"
#include "Scripts/Engine/Networking/Components/SyncTexts.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Peers/ClientPeer.h"
#include "Scripts/Engine/Physics/PhysicsComponents.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace NetworkTransformVisualizerTest
{
using namespace TrelmEngine;
using namespace TrelmEngine::Networking;

// Fixture that builds a receiving client's object by hand, without a connection. Tests write the
// target fields of the watched transform directly and call the component's callbacks themselves,
// so each step happens exactly when the test asks for it.
class Visualizers : public NetworkingTest::SessionTest
{
protected:
    void TearDown() override
    {
        // Watching switches this static flag on, so it is reset here to keep a running client from
        // leaking into the next test.
        ClientPeer::SetRunning(false);
        SessionTest::TearDown();
    }
    // A client's copy of a body with a visualiser whose prefab has a body of its own.
    NetworkTransformVisualizer* Watching(bool both)
    {
        // FixedUpdate returns early unless a server is active or a client is running, so the tests
        // that step the visual depend on this flag.
        ClientPeer::SetRunning(true);
        NetworkIdentity* identity = NewNetworked("watched", 0);
        GameObject* object = identity->GetGameObject();
        // A start away from the origin lets the tests tell the spawn position (4, 0, 0) from the
        // untouched target (0, 0, 0).
        object->GetTransform()->SetPosition(Vector3{4, 0, 0});
        object->AddComponent<Rigidbody>()->SetUseGravity(false);
        NetworkTransform* transform = object->AddComponent<NetworkTransform>();
        transform->motionSource = MotionSource::Body3D;
        // One object takes one kind of body: the 2-D one lives beside it.
        if (both)
            Tarnix::Collector::StoreReference(&transform->body2D, NewWrapped("flat body")->AddComponent<Rigidbody2D>());
        NetworkTransformVisualizer* visualizer = object->AddComponent<NetworkTransformVisualizer>();
        GameObject* prefab = NewWrapped("visual prefab");
        // The visual needs its own body for the velocity check. Gravity is off so that it cannot
        // alter the velocity the visualiser sets.
        prefab->AddComponent<Rigidbody>()->SetUseGravity(false);
        // The prefab must be in place before OnClientStarted, because SetUp gives up at once
        // without one.
        visualizer->SetVisualPrefab(prefab);
        // The roles are marked before the callback and before any step, since FixedUpdate also
        // asks which side the component runs on.
        identity->MarkRoles(true, false);
        visualizer->OnClientStarted();
        // The visual comes from Instantiate inside the component and not from the fixture's
        // helpers, so its id is added to the fixture's list by hand.
        if (visualizer->visualObject != nullptr)
            gameObjects.push_back(visualizer->visualObject->GetInstanceID());
        return visualizer;
    }
};

// Walks the visual through three places: (4, 0, 0) when made, (0, 0, 0) after a step with no
// target written, and (2, 1, 0) once one is. The missing shader costs a single warning and does
// not stop the visual from being made.
TEST_F(Visualizers, TheVisualFollowsTheTargetFromTheFirstStep)
{
    NetworkTransformVisualizer* visualizer = Watching(false);
    GameObject* visual = visualizer->visualObject;
    ASSERT_NE(nullptr, visual);
    EXPECT_EQ((Vector3{4, 0, 0}), visual->GetTransform()->GetPosition()) << "made where the object stands";
    EXPECT_EQ((std::vector<std::string>{SyncTexts::kVisualizerNoShader}), Warnings()) << "no line shader in this build's data";

    visualizer->FixedUpdate();
    EXPECT_EQ((Vector3{0, 0, 0}), visual->GetTransform()->GetPosition()) << "before any record the target is the origin";

    NetworkTransform* watched = visualizer->watchedTransform;
    watched->targetPosition = Vector3{2, 1, 0};
    watched->targetVelocity = Vector3{0, 3, 0};
    watched->targetRotation = Quaternion::Euler(0, 45, 0);
    visualizer->FixedUpdate();
    EXPECT_EQ((Vector3{2, 1, 0}), visual->GetTransform()->GetPosition());
    EXPECT_EQ((Vector3{0, 3, 0}), visual->GetComponent<Rigidbody>()->GetVelocity());
    EXPECT_TRUE(visual->GetTransform()->GetRotation() == Quaternion::Euler(0, 45, 0));
}

// The two targets disagree on purpose: 45 degrees about y for the 3-D body, 30 degrees about z for
// the 2-D one. FixedUpdate assigns the 2-D rotation last, so only the 30 degrees remain.
TEST_F(Visualizers, WithBothBodiesTheTwoDAngleTurnsTheVisual)
{
    NetworkTransformVisualizer* visualizer = Watching(true);
    visualizer->watchedTransform->targetRotation = Quaternion::Euler(0, 45, 0);
    visualizer->watchedTransform->targetAngle2D = 30;
    visualizer->FixedUpdate();
    EXPECT_TRUE(visualizer->visualObject->GetTransform()->GetRotation() == Quaternion::Euler(0, 0, 30));
}

// Covers two separate steps. With both authority flags set, FixedUpdate returns before copying, so
// the visual stays at (4, 0, 0) and does not jump to (9, 9, 9); only the OnAuthorityGained call
// then removes it and clears the field.
TEST_F(Visualizers, TheOwnerLeavesItsVisualAndThenLosesIt)
{
    NetworkTransformVisualizer* visualizer = Watching(false);
    NetworkIdentity* identity = visualizer->GetIdentity();
    identity->ownerAuthority = true;
    identity->holdsAuthority = true;
    visualizer->watchedTransform->targetPosition = Vector3{9, 9, 9};
    visualizer->FixedUpdate();
    EXPECT_EQ((Vector3{4, 0, 0}), visualizer->visualObject->GetTransform()->GetPosition());
    visualizer->OnAuthorityGained();
    EXPECT_EQ(nullptr, visualizer->visualObject);
}

// The empty warning list shows that SetUp stopped before CreateLineMaterial, which would have
// warned about the shader. The step afterwards must cope with both references being unset.
TEST_F(Visualizers, WithoutAPrefabThereIsNoVisual)
{
    NetworkTransformVisualizer* bare = NewNetworked("bare", 0)->GetGameObject()->AddComponent<NetworkTransformVisualizer>();
    bare->OnClientStarted();
    bare->FixedUpdate();
    EXPECT_EQ(nullptr, bare->visualObject);
    EXPECT_TRUE(Warnings().empty()) << "nothing was set up";
}
// A line shader of one pass on the recording device, installed as the visualisers' material.
class VisualizerLines : public Visualizers
{
protected:
    // The device and the pass context are in place before the shader is built. The material goes
    // into the static field before any test calls Watching, so CreateLineMaterial finds it,
    // returns early and looks up no shader.
    void SetUp() override
    {
        Visualizers::SetUp();
        InstallDynamicVBO();
        SetGfxDevice(&m_Device);
        ShaderPassContext::CreateGlobal();
        m_Shader = CreateObjectFromCode<::Shader>();
        SerializedShader& parsed = *m_Shader->GetParsedForm();
        parsed.m_Name = NetworkTransformVisualizer::kLineShaderName;
        SerializedPass& pass = parsed.m_SubShaders.emplace_back().m_Passes.emplace_back();
        // Bits 1 and 2 are set (2 + 4 = 6), matching the two program slots that get a sub-program
        // below.
        pass.m_ProgramMask = 0x6;
        pass.m_Programs[1].m_SubPrograms.emplace_back();
        pass.m_Programs[2].m_SubPrograms.emplace_back();
        // The parsed form must be complete by now, as the shader is built from it.
        m_Shader->EnsureBuilt();
        m_Material = ::Material::CreateMaterial(*m_Shader, 0);
        Tarnix::Collector::Store(&NetworkTransformVisualizer::s_LineMaterial,
                                 static_cast<TrelmEngine::Material*>(static_cast<Tarnix::Object*>(Scripting::ScriptingWrapperFor(m_Material))));
    }
    void TearDown() override
    {
        // The static field outlives the fixture, so it is cleared before the material behind it is
        // destroyed. Otherwise a later visualiser would start with a reference to a dead material.
        Tarnix::Collector::Store(&NetworkTransformVisualizer::s_LineMaterial, static_cast<TrelmEngine::Material*>(nullptr));
        ::Object::DestroyObject(m_Material);
        ::Object::DestroyObject(m_Shader);
        ShaderPassContext::DestroyGlobal();
        // The buffers are released through the device, so this comes before the device is taken
        // away.
        ReleaseAllDynamicBuffers(m_Device);
        SetGfxDevice(nullptr);
        Visualizers::TearDown();
    }
    // The line draws one render made; each must be a line of two vertices.
    size_t LinesDrawn(NetworkTransformVisualizer* visualizer)
    {
        // Earlier calls are dropped so that the count covers this render alone. The log capture
        // also starts here, which keeps set-up messages out of the check.
        m_Device.ClearCalls();
        TestLogCapture log;
        visualizer->OnRenderObject();
        EXPECT_EQ(std::vector<std::string>(), log.Messages()) << "the pass was set before each line";
        for (const auto& draw : m_Device.GetDraws())
        {
            EXPECT_EQ(kPrimitiveLines, draw.ranges[0].topology);
            EXPECT_EQ(2u, draw.ranges[0].vertexCount);
        }
        return m_Device.GetDraws().size();
    }

    ProgramTestDevice m_Device;
    ::Shader* m_Shader = nullptr;
    ::Material* m_Material = nullptr;
};

// Counts run 0, 1, 3, 0. A lastTargetTime of 0 stops everything; any other value, here 1.5, allows
// the white line; a 45 degree target adds the yellow and green ones; and owner authority held
// locally stops them all again.
TEST_F(VisualizerLines, TheLinesFollowTheRecordAndTheTargetRotation)
{
    NetworkTransformVisualizer* visualizer = Watching(false);
    NetworkTransform* watched = visualizer->watchedTransform;
    EXPECT_EQ(0u, LinesDrawn(visualizer)) << "no record yet";
    watched->lastTargetTime = 1.5f;
    watched->targetPosition = Vector3{2, 1, 0};
    watched->targetRotation = Quaternion::GetIdentity();
    EXPECT_EQ(1u, LinesDrawn(visualizer)) << "the white line to the target alone";
    watched->targetRotation = Quaternion::Euler(0, 45, 0);
    EXPECT_EQ(3u, LinesDrawn(visualizer)) << "the current and the target rotation";
    NetworkIdentity* identity = visualizer->GetIdentity();
    identity->ownerAuthority = true;
    identity->holdsAuthority = true;
    EXPECT_EQ(0u, LinesDrawn(visualizer)) << "the owner sees its own motion";
}

// With an angle of 0 the 2-D body replaces the 45 degree rotation by the identity, so
// DrawRotationLines returns early and one line is left. At 30 degrees the rotation lines join it,
// making three.
TEST_F(VisualizerLines, WithBothBodiesTheTwoDAngleDecidesTheRotationLines)
{
    NetworkTransformVisualizer* visualizer = Watching(true);
    NetworkTransform* watched = visualizer->watchedTransform;
    watched->lastTargetTime = 1.0f;
    watched->targetRotation = Quaternion::Euler(0, 45, 0);
    watched->targetAngle2D = 0;
    EXPECT_EQ(1u, LinesDrawn(visualizer)) << "a 2-D angle of 0 is the identity, whatever the 3-D rotation";
    watched->targetAngle2D = 30;
    EXPECT_EQ(3u, LinesDrawn(visualizer));
}
} // namespace NetworkTransformVisualizerTest
