// TrelmEngine.GUILayer through its internal call on a camera of the engine over a 1136 x 640 test
// screen: the layer's wrapper is the script class; without elements (no GUI element class is
// registered in the player) the hit test answers null for any third component, without a word;
// a test element is found at its pixels and comes back as its GUIElement wrapper, the third
// component ignored; a destroyed layer raises.
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/GUIElement.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/GUILayer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Scripts/Engine/Core/GUILayer.h"
#include "TestSupport/Core/TestClassIDs.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Input/TestPlatformCalls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TE = TrelmEngine;

// A GUI element covering a fixed rectangle of pixels; it draws nothing.
class GUILayerTestElement final : public GUIElement
{
    TRELM_DECLARE_OBJECT_CLASS(GUILayerTestElement, GUIElement)
public:
    explicit GUILayerTestElement(MemLabelId label) : GUIElement(label) {}
    void RenderGUIElement(const Rectf&, ShaderPassContext&) override {}
    Rectf GetScreenRect(const Rectf&) override { return Rectf(100, 50, 20, 10); }

protected:
    ~GUILayerTestElement() override {}
};
TRELM_IMPLEMENT_OBJECT_CLASS(GUILayerTestElement)

void ExportTest::RegisterGUILayerTestElement()
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<GUILayerTestElement>("GUILayerTestElement", "", "Tests", TestClassIDs::kExport + 1));
}

namespace
{
    class GUILayerExportTests : public ExportTest::Fixture
    {
    protected:
        GUILayerExportTests()
        {
            m_Platform.screenWidth = 1136;
            m_Platform.screenHeight = 640;
        }

        // A camera's game object with a GUI layer; the layer's wrapper.
        TE::GUILayer* MakeLayer()
        {
            GameObject& object = GameObjectUtility::CreateGameObject("Camera", true, "Transform", "Camera", nullptr);
            Track(&object);
            object.GetTransformPtr()->SetPosition(Vector3f(0, 0, -10));
            m_Layer = static_cast<GUILayer*>(GameObjectUtility::AddComponent(object, GUILayer::GetTypeStatic()));
            return m_Layer != nullptr ? static_cast<TE::GUILayer*>(WrapperOf(m_Layer)) : nullptr;
        }

        TestPlatformCalls m_Platform;
        GUILayer* m_Layer = nullptr;
    };
}

TEST_F(GUILayerExportTests, TheHitTestFindsNoElementWhateverTheDepth)
{
    TE::GUILayer* layer = MakeLayer();
    ASSERT_NE(nullptr, layer);
    EXPECT_EQ(TE::GUILayer::StaticClass(), layer->GetClass());
    TestLogCapture log;
    for (float z : {0.0f, -5.0f, 1e6f})
    {
        TE::GUIElement* hit = reinterpret_cast<TE::GUIElement*>(1);
        EXPECT_EQ("", ExportTest::RaisedBy([&] { hit = layer->HitTest(TE::Vector3{568.0f, 320.0f, z}); }));
        EXPECT_EQ(nullptr, hit) << z;
    }
    for (TE::Vector2 position : {TE::Vector2{0.0f, 0.0f}, TE::Vector2{-1.0f, 10.0f}, TE::Vector2{1136.0f, 640.0f}})
        EXPECT_EQ(nullptr, layer->HitTest(position)) << position.x << ", " << position.y;
    EXPECT_EQ(std::vector<std::string>(), log.Messages());
}

TEST_F(GUILayerExportTests, AnElementUnderThePositionComesBackAsItsWrapper)
{
    TE::GUILayer* layer = MakeLayer();
    ASSERT_NE(nullptr, layer);
    GameObject& object = GameObjectUtility::CreateGameObject("Element", true, "Transform", "GUILayerTestElement", nullptr);
    Track(&object);
    Object* element = object.FindComponentByExactType(GUILayerTestElement::GetTypeStatic());
    ASSERT_NE(nullptr, element);
    TestLogCapture log;
    for (float z : {0.0f, -100.0f, 50.0f})
    {
        EXPECT_EQ(WrapperOf(element), layer->HitTest(TE::Vector3{105.0f, 55.0f, z})) << z;
    }
    EXPECT_EQ(WrapperOf(element), layer->HitTest(TE::Vector2{100.0f, 50.0f})) << "the rect's lower left corner is inside";
    EXPECT_EQ(nullptr, layer->HitTest(TE::Vector2{120.0f, 55.0f})) << "its right edge is not";
    EXPECT_EQ(nullptr, layer->HitTest(TE::Vector2{105.0f, 60.0f})) << "nor its top";
    EXPECT_EQ(std::vector<std::string>(), log.Messages());
}

TEST_F(GUILayerExportTests, ADestroyedLayerRaises)
{
    TE::GUILayer* layer = MakeLayer();
    ASSERT_NE(nullptr, layer);
    GameObjectUtility::DestroyObjectFully(m_Layer);
    const std::string raised = ExportTest::RaisedBy([&] { layer->HitTest(TE::Vector2{1.0f, 1.0f}); });
    EXPECT_EQ(0u, raised.find("System.NullReferenceException")) << raised;
}
