// Mouse messages to scene objects over real cameras, colliders and legacy GUI elements: the order
// of the messages of a press, a release and a move, a pass after the GUI used the mouse, cameras
// that take no part, the GUI layer's channel, and destruction of the hit object or the camera from
// inside each of the seven messages.
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Player/Export/ExportTestSupport.h"
#include "Player/Export/Scripting/GameObjectExport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/GUILayer.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Transform/Transform.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/SendMouseEvents.h"
#include "Scripts/Engine/Core/SendMouseEventsTestScripts.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Input/TestPlatformCalls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace SendMouseEventsTesting
{
namespace TE = TrelmEngine;
using Lines = std::vector<std::string>;
constexpr int32_t kLeftButton = 323;

class SendMouseEventsTests : public ExportTest::Fixture
{
protected:
    SendMouseEventsTests()
    {
        m_Platform.screenWidth = 640;
        m_Platform.screenHeight = 480;
    }
    void SetUp() override
    {
        ExportTest::Fixture::SetUp();
        RegisterMouseRecorder();
        MouseRecorder::s_Received.clear();
        MouseRecorder::s_Hook = nullptr;
        m_Input = CreateObjectFromCode<InputManager>();
        SetManagerBySlot(ManagerContext::kInputManager, m_Input);
        // The hits of an earlier test's objects go.
        TE::SendMouseEvents::InitializeType();
        MouseTestElement::s_Rect = Rectf(40.0f, 30.0f, 60.0f, 40.0f);
        m_Camera = MakeCamera("Camera");
        m_A = &MakeCube("A", Vector3f(-2.0f, 0.0f, 0.0f));
        m_B = &MakeCube("B", Vector3f(2.0f, 0.0f, 0.0f));
    }
    void TearDown() override
    {
        MouseRecorder::s_Hook = nullptr;
        ExportTest::Fixture::TearDown();
        SetManagerBySlot(ManagerContext::kInputManager, nullptr);
        Object::DestroyObject(m_Input);
        for (int32_t id : m_Textures)
            Object::DestroyObject(Object::IDToPointer(id));
        TE::SendMouseEvents::InitializeType();
    }

    TE::Camera* MakeCamera(const char* name)
    {
        GameObject& object = GameObjectUtility::CreateGameObject(name, true, "Transform", "Camera", nullptr);
        Track(&object);
        object.GetTransformPtr()->SetPosition(Vector3f(0.0f, 0.0f, -10.0f));
        return static_cast<TE::Camera*>(WrapperOf(object.FindComponentByExactType(::Camera::GetTypeStatic())));
    }
    GameObject& MakeCube(const char* name, const Vector3f& position)
    {
        // Placed before its collider is made: the collider's pose is read when it is made.
        GameObject& cube = GameObjectUtility::CreateGameObject(name, true, "Transform", nullptr);
        Track(&cube);
        cube.GetTransformPtr()->SetPosition(position);
        GameObjectUtility::AddComponent(cube, ::BoxCollider::GetTypeStatic());
        EXPECT_NE(nullptr, AddComponentWithScriptType(cube, Scripting::GetClassTypeObject(MouseRecorder::StaticClass())));
        return cube;
    }
    static ::Camera& Native(TE::Camera* camera) { return *static_cast<::Camera*>(camera->GetNativePointer()); }
    static void AddGUILayer(TE::Camera* camera)
    {
        EXPECT_NE(nullptr, GameObjectUtility::AddComponent(Native(camera).GetGameObject(), ::GUILayer::GetTypeStatic()));
    }
    // A GUI element over MouseTestElement::s_Rect that records its messages.
    GameObject& MakeElement(const char* name)
    {
        GameObject& object = GameObjectUtility::CreateGameObject(name, true, "Transform", "MouseTestElement", nullptr);
        Track(&object);
        EXPECT_NE(nullptr, AddComponentWithScriptType(object, Scripting::GetClassTypeObject(MouseRecorder::StaticClass())));
        return object;
    }
    // The pointer over the object's position, through the first camera.
    TE::Vector3 Over(GameObject& object)
    {
        const Vector3f p = object.GetTransformPtr()->GetPosition();
        return m_Camera->WorldToScreenPoint(TE::Vector3{p.x, p.y, p.z});
    }
    // One frame's pass with the pointer there and the left button in that state; what it sent.
    Lines Pass(TE::Vector3 pointer, bool held)
    {
        MouseRecorder::s_Received.clear();
        m_Input->SetMousePosition(pointer.x, pointer.y);
        m_Input->SetKeyState(kLeftButton, held);
        TE::SendMouseEvents::DoSendMouseEvents(1);
        m_Input->InputEndFrame();
        return MouseRecorder::s_Received;
    }

    TestPlatformCalls m_Platform;
    InputManager* m_Input = nullptr;
    TE::Camera* m_Camera = nullptr;
    GameObject* m_A = nullptr;
    GameObject* m_B = nullptr;
    std::vector<int32_t> m_Textures;
    const TE::Vector3 m_Nowhere{5.0f, 470.0f, 0.0f};
    // Inside the element's rect, away from the cubes.
    const TE::Vector3 m_OverElement{50.0f, 40.0f, 0.0f};
};

TEST_F(SendMouseEventsTests, APressAndReleaseOverOneObjectIsAClick)
{
    EXPECT_EQ((Lines{"A OnMouseEnter", "A OnMouseOver"}), Pass(Over(*m_A), false));
    EXPECT_EQ((Lines{"A OnMouseDown", "A OnMouseOver"}), Pass(Over(*m_A), true));
    EXPECT_EQ((Lines{"A OnMouseDrag", "A OnMouseOver"}), Pass(Over(*m_A), true));
    EXPECT_EQ((Lines{"A OnMouseUpAsButton", "A OnMouseUp", "A OnMouseOver"}), Pass(Over(*m_A), false));

    // Released over another object: only up, to the object pressed; the drag follows the press.
    EXPECT_EQ((Lines{"A OnMouseDown", "A OnMouseOver"}), Pass(Over(*m_A), true));
    EXPECT_EQ((Lines{"A OnMouseDrag", "A OnMouseExit", "B OnMouseEnter", "B OnMouseOver"}), Pass(Over(*m_B), true));
    EXPECT_EQ((Lines{"A OnMouseUp", "B OnMouseOver"}), Pass(Over(*m_B), false));
}

TEST_F(SendMouseEventsTests, MovingFromOneObjectToAnotherExitsThenEntersInOnePass)
{
    Pass(Over(*m_A), false);
    EXPECT_EQ((Lines{"A OnMouseExit", "B OnMouseEnter", "B OnMouseOver"}), Pass(Over(*m_B), false));
    EXPECT_EQ((Lines{"B OnMouseExit"}), Pass(m_Nowhere, false));
    EXPECT_EQ(Lines{}, Pass(m_Nowhere, false));
}

// A 2-D collider in front of a cube: the cube's channel is sent before the sprite's.
TEST_F(SendMouseEventsTests, TheTwoDimensionalChannelComesAfterThePhysicsOne)
{
    GameObject& sprite = GameObjectUtility::CreateGameObject("S", true, "Transform", nullptr);
    Track(&sprite);
    sprite.GetTransformPtr()->SetPosition(Vector3f(-2.0f, 0.0f, -1.0f));
    GameObjectUtility::AddComponent(sprite, ::BoxCollider2D::GetTypeStatic());
    ASSERT_NE(nullptr, AddComponentWithScriptType(sprite, Scripting::GetClassTypeObject(MouseRecorder::StaticClass())));
    EXPECT_EQ((Lines{"A OnMouseEnter", "A OnMouseOver", "S OnMouseEnter", "S OnMouseOver"}), Pass(Over(*m_A), false));
    EXPECT_EQ((Lines{"A OnMouseDown", "A OnMouseOver", "S OnMouseDown", "S OnMouseOver"}), Pass(Over(*m_A), true));
    EXPECT_EQ((Lines{"A OnMouseUp", "A OnMouseExit", "S OnMouseUp", "S OnMouseExit"}), Pass(m_Nowhere, false));
}

TEST_F(SendMouseEventsTests, APassAfterTheGUIUsedTheMouseHitsNothing)
{
    Pass(Over(*m_A), false);
    Pass(Over(*m_A), true);
    TE::SendMouseEvents::SetMouseMoved();
    EXPECT_EQ((Lines{"A OnMouseDrag", "A OnMouseExit"}), Pass(Over(*m_A), true)) << "the held button still drags";
    EXPECT_EQ((Lines{"A OnMouseDrag", "A OnMouseEnter", "A OnMouseOver"}), Pass(Over(*m_A), true)) << "one pass only";
}

TEST_F(SendMouseEventsTests, CamerasWithoutEventsOrIntoATextureTakeNoPart)
{
    m_Camera->SetEventMask(0);
    EXPECT_EQ(Lines{}, Pass(Over(*m_A), false)) << "event mask 0: no physics channel";
    m_Camera->SetEventMask(-1);
    EXPECT_EQ((Lines{"A OnMouseEnter", "A OnMouseOver"}), Pass(Over(*m_A), false));

    // A second camera aimed elsewhere, drawn later, finds nothing and clears the channel unless
    // it renders into a texture.
    TE::Camera* second = MakeCamera("Second");
    static_cast<::Camera*>(second->GetNativePointer())->SetDepth(1.0f);
    static_cast<::Camera*>(second->GetNativePointer())->GetGameObject().GetTransformPtr()->SetPosition(Vector3f(100.0f, 0.0f, -10.0f));
    EXPECT_EQ((Lines{"A OnMouseExit"}), Pass(Over(*m_A), false)) << "the later camera erased the channel";
    RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
    m_Textures.push_back(texture->GetInstanceID());
    // Larger than the screen: the pointer lies in its pixel rectangle.
    texture->SetWidth(1024);
    texture->SetHeight(1024);
    static_cast<::Camera*>(second->GetNativePointer())->SetTargetTexture(texture);
    EXPECT_EQ((Lines{"A OnMouseEnter", "A OnMouseOver"}), Pass(Over(*m_A), false)) << "a camera into a texture is skipped";
    TE::SendMouseEvents::DoSendMouseEvents(0);
    EXPECT_EQ((Lines{"A OnMouseEnter", "A OnMouseOver", "A OnMouseExit"}), MouseRecorder::s_Received) << "unless the engine asks for it";
}

TEST_F(SendMouseEventsTests, AGUIElementUnderThePointerGetsTheMessagesBeforeThePhysicsChannels)
{
    MakeElement("G");
    EXPECT_EQ(Lines{}, Pass(m_OverElement, false)) << "no GUI layer on the camera";
    AddGUILayer(m_Camera);
    m_Camera->SetEventMask(0);
    EXPECT_EQ((Lines{"G OnMouseEnter", "G OnMouseOver"}), Pass(m_OverElement, false)) << "event mask 0 still takes part";
    m_Camera->SetEventMask(-1);
    EXPECT_EQ((Lines{"G OnMouseDown", "G OnMouseOver"}), Pass(m_OverElement, true));
    EXPECT_EQ((Lines{"G OnMouseUpAsButton", "G OnMouseUp", "G OnMouseOver"}), Pass(m_OverElement, false));
    EXPECT_EQ((Lines{"G OnMouseExit"}), Pass(m_Nowhere, false)) << "not under the pointer";

    // Over the whole screen the element comes before the cube under it.
    MouseTestElement::s_Rect = Rectf(0.0f, 0.0f, 640.0f, 480.0f);
    EXPECT_EQ((Lines{"G OnMouseEnter", "G OnMouseOver", "A OnMouseEnter", "A OnMouseOver"}), Pass(Over(*m_A), false));
}

// A later camera without a GUI layer keeps the earlier camera's element; one whose layer finds
// nothing empties the channel; one whose layer finds it takes the hit over.
TEST_F(SendMouseEventsTests, ALaterCameraWithoutAGUILayerLeavesTheHit)
{
    MakeElement("G");
    AddGUILayer(m_Camera);
    TE::Camera* second = MakeCamera("Second");
    Native(second).SetDepth(1.0f);
    EXPECT_EQ((Lines{"G OnMouseEnter", "G OnMouseOver"}), Pass(m_OverElement, false));
    Native(second).SetCullingMask(0);
    AddGUILayer(second);
    EXPECT_EQ((Lines{"G OnMouseExit"}), Pass(m_OverElement, false));
    Native(second).SetCullingMask(~0u);
    EXPECT_EQ((Lines{"G OnMouseEnter", "G OnMouseOver"}), Pass(m_OverElement, false));
    EXPECT_EQ((Lines{"G OnMouseOver"}), Pass(m_OverElement, false));
    Native(m_Camera).SetCullingMask(0);
    EXPECT_EQ((Lines{"G OnMouseOver"}), Pass(m_OverElement, false)) << "the later camera's hit stands";
}

TEST_F(SendMouseEventsTests, TheGUIHitTestOfANullCameraRaisesAndLeavesTheHit)
{
    GameObject& element = MakeElement("G");
    TE::SendMouseEvents::HitInfo hit{static_cast<TE::GameObject*>(WrapperOf(&element)), m_Camera};
    const std::string raised = ExportTest::RaisedBy([&] { TE::SendMouseEvents::HitTestLegacyGUI(nullptr, m_OverElement, hit); });
    EXPECT_EQ(0u, raised.find("System.NullReferenceException")) << raised;
    EXPECT_EQ(WrapperOf(&element), hit.target);
    EXPECT_EQ(m_Camera, hit.camera);
}

// Each message in turn destroys its object, or the camera: nothing is sent to what is gone, in
// that pass or later, and nothing is logged.
struct Destruction
{
    const char* message;
    bool camera;
};

class SendMouseEventsDestructionTests : public SendMouseEventsTests, public testing::WithParamInterface<Destruction>
{
};

TEST_P(SendMouseEventsDestructionTests, AMessageMayDestroyItsObjectOrTheCamera)
{
    const Destruction destruction = GetParam();
    const TE::Vector3 overA = Over(*m_A), overB = Over(*m_B);
    // Every message reaches A first: enter and over, down, drag, up-as-button and up, exit; then
    // B is pressed, dragged over A and released there.
    const struct
    {
        TE::Vector3 pointer;
        bool held;
    } steps[] = {{overA, false}, {overA, true}, {overA, true}, {overA, false}, {overB, false},
                 {overB, true},  {overA, true}, {overA, false}, {m_Nowhere, false}};
    TestLogCapture log;
    Lines sent;
    size_t mark = 0;
    bool destroyed = false;
    MouseRecorder::s_Hook = [&](MouseRecorder& recorder, const std::string& received) {
        if (received != destruction.message || destroyed)
            return;
        destroyed = true;
        mark = sent.size() + MouseRecorder::s_Received.size();
        TE::Object::DestroyImmediate(destruction.camera ? static_cast<TE::Object*>(m_Camera->GetGameObject()) : recorder.GetGameObject());
    };
    for (const auto& step : steps)
    {
        const Lines pass = Pass(step.pointer, step.held);
        sent.insert(sent.end(), pass.begin(), pass.end());
    }
    ASSERT_TRUE(destroyed) << "the message was sent";
    const Lines after(sent.begin() + std::ptrdiff_t(mark), sent.end());
    if (destruction.camera)
        EXPECT_EQ(Lines{}, after) << "no camera, no hits";
    else
        for (const std::string& line : after)
            EXPECT_NE(0u, line.rfind("A ", 0)) << "sent to A after it went: " << line;
    if (!destruction.camera)
        EXPECT_NE(after.end(), std::find(after.begin(), after.end(), "B OnMouseUp")) << "B goes on";
    EXPECT_EQ(0u, log.Count()) << (log.Count() > 0 ? log.Messages()[0] : "");
}

INSTANTIATE_TEST_SUITE_P(EachMessage, SendMouseEventsDestructionTests,
                         testing::Values(Destruction{"OnMouseEnter", false}, Destruction{"OnMouseOver", false}, Destruction{"OnMouseDown", false},
                                         Destruction{"OnMouseDrag", false}, Destruction{"OnMouseUpAsButton", false}, Destruction{"OnMouseUp", false},
                                         Destruction{"OnMouseExit", false}, Destruction{"OnMouseEnter", true}, Destruction{"OnMouseOver", true},
                                         Destruction{"OnMouseDown", true}, Destruction{"OnMouseDrag", true}, Destruction{"OnMouseUpAsButton", true},
                                         Destruction{"OnMouseUp", true}, Destruction{"OnMouseExit", true}),
                         [](const testing::TestParamInfo<Destruction>& info) {
                             return std::string(info.param.message) + (info.param.camera ? "DestroysTheCamera" : "DestroysItsObject");
                         });

// The same for a GUI element hit through the camera's GUI layer.
class SendMouseEventsGUIDestructionTests : public SendMouseEventsTests, public testing::WithParamInterface<Destruction>
{
};

TEST_P(SendMouseEventsGUIDestructionTests, AMessageMayDestroyTheElementsObjectOrTheCamera)
{
    const Destruction destruction = GetParam();
    // G lies above H (the greater z): G is hit until it goes, then H.
    MakeElement("G").GetTransformPtr()->SetLocalPosition(Vector3f(0.0f, 0.0f, 1.0f));
    MakeElement("H");
    AddGUILayer(m_Camera);
    TestLogCapture log;
    bool destroyed = false;
    MouseRecorder::s_Hook = [&](MouseRecorder& recorder, const std::string& received) {
        if (received != destruction.message || destroyed)
            return;
        destroyed = true;
        TE::Object::DestroyImmediate(destruction.camera ? static_cast<TE::Object*>(m_Camera->GetGameObject()) : recorder.GetGameObject());
    };
    // Enter and over, down, drag, up-as-button and up, exit.
    const struct
    {
        TE::Vector3 pointer;
        bool held;
    } steps[] = {{m_OverElement, false}, {m_OverElement, true}, {m_OverElement, true}, {m_OverElement, false}, {m_Nowhere, false}};
    Lines sent;
    for (const auto& step : steps)
    {
        const Lines pass = Pass(step.pointer, step.held);
        sent.insert(sent.end(), pass.begin(), pass.end());
        if (destroyed)
            break;
    }
    ASSERT_TRUE(destroyed) << "the message was sent";
    const size_t mark = std::find(sent.begin(), sent.end(), std::string("G ") + destruction.message) - sent.begin();
    ASSERT_LT(mark, sent.size()) << testing::PrintToString(sent);
    for (size_t i = mark + 1; i < sent.size(); ++i)
        EXPECT_NE(0u, sent[i].rfind("G ", 0)) << "sent to G after it went: " << sent[i];

    const Lines next = Pass(m_OverElement, false);
    if (destruction.camera)
        EXPECT_EQ(Lines{}, next) << "no camera, no hits";
    else
        EXPECT_NE(next.end(), std::find(next.begin(), next.end(), "H OnMouseOver")) << "the other element is hit now";
    EXPECT_EQ(0u, log.Count()) << (log.Count() > 0 ? log.Messages()[0] : "");
}

INSTANTIATE_TEST_SUITE_P(EachMessage, SendMouseEventsGUIDestructionTests,
                         testing::Values(Destruction{"OnMouseEnter", false}, Destruction{"OnMouseOver", false}, Destruction{"OnMouseDown", false},
                                         Destruction{"OnMouseDrag", false}, Destruction{"OnMouseUpAsButton", false}, Destruction{"OnMouseUp", false},
                                         Destruction{"OnMouseExit", false}, Destruction{"OnMouseEnter", true}, Destruction{"OnMouseDown", true},
                                         Destruction{"OnMouseUp", true}),
                         [](const testing::TestParamInfo<Destruction>& info) {
                             return std::string(info.param.message) + (info.param.camera ? "DestroysTheCamera" : "DestroysItsObject");
                         });
} // namespace SendMouseEventsTesting
