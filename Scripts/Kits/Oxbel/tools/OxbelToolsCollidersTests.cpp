// Widget colliders and the camera for a layer: the box kind by the layer's event camera (a 2-D
// trigger box under the 2-D raycast modes, a 3-D one through the physics seam otherwise, none
// beside another 3-D collider), the fitting rules (whole rectangle, drawn part, the widgets
// below at zero depth), when boxes are written, and the event cameras looked at first. The seam
// and the event-camera link are test doubles.
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Platform/Tarnix/Collector.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/core/PhysicsCalls.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestScripts.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"

#include <map>
#include <string>
#include <vector>

namespace OxbelToolsCollidersTest
{
using namespace Oxbel;
using OxbelTest::QuadTestWidget;

namespace
{
// A 3-D collider of the seam's double, by its object's instance id; the object's transform
// stands for it.
struct Collider3D
{
    // What isBox answers; false makes the entry stand for a collider of another shape.
    bool box = true;
    // No fit expected in these tests contains a nine, so nines that remain show a box that was not
    // written.
    TE::Vector3 center{9, 9, 9}, size{9, 9, 9};
    bool trigger = false;
    // Each of the two setters adds one, so a complete refit adds two.
    int32_t writes = 0;
};
// Being a std::map, it keeps references to its entries valid while others are inserted, which the
// tests use when they hold on to a box.
std::map<int32_t, Collider3D> s_Colliders;
// The event camera of the link's double: its camera (in static storage, which the collector
// scans) and raycast mode.
TE::Camera* s_EventCamera = nullptr;
// The mode handed out with s_EventCamera; it has no effect while that is null.
int32_t s_EventMode = -1;

// Indexing creates an entry for an unknown id, so questions about presence must go through count
// instead.
Collider3D& Of(TE::Component* c)
{
    return s_Colliders[c->GetGameObject()->GetInstanceID()];
}
} // namespace

// Replaces the physics table and the event-camera link with doubles that work on the statics
// above. The lambdas capture nothing, so a test steers them by changing s_Colliders, s_EventCamera
// and s_EventMode. Both tables are shared with the code under test and outlive the fixture, which
// is why they are saved in SetUp and put back in TearDown.
class OxbelToolsCollidersTests : public OxbelTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // Must be copied before the first entry is replaced, or TearDown would put the doubles
        // back.
        m_SavedCalls = GetPhysicsCalls();
        m_SavedLinks = GetKitLinks();
        PhysicsCalls& calls = GetPhysicsCalls();
        // Reports a collider only for ids in the map, so a new object has none until addBox or a
        // test enters one.
        calls.colliderOf = [](TE::GameObject* g) -> TE::Component* { return s_Colliders.count(g->GetInstanceID()) ? g->GetTransform() : nullptr; };
        calls.isBox = [](TE::Component* c) { return Of(c).box; };
        calls.boxCenter = [](TE::Component* c) { return Of(c).center; };
        calls.setBoxCenter = [](TE::Component* c, TE::Vector3 v) { Of(c).center = v, ++Of(c).writes; };
        calls.boxSize = [](TE::Component* c) { return Of(c).size; };
        calls.setBoxSize = [](TE::Component* c, TE::Vector3 v) { Of(c).size = v, ++Of(c).writes; };
        // Starts from a fresh entry: nines for center and size, no trigger, no writes. The trigger
        // flag and the fit seen later therefore come from the code under test.
        calls.addBox = [](TE::GameObject* g) -> TE::Component* {
            s_Colliders[g->GetInstanceID()] = Collider3D{};
            return g->GetTransform();
        };
        calls.setTrigger = [](TE::Component* c, bool trigger) { Of(c).trigger = trigger; };
        // Answers only for layers in the camera's culling mask, with the layer wrapped to 32 bits.
        // On a null answer the mode is left untouched, so the caller's starting value survives.
        GetKitLinks().eventCameraForLayer = [](int32_t layer, int32_t* mode) -> TE::Camera* {
            if (s_EventCamera == nullptr || (s_EventCamera->GetCullingMask() & (1 << (layer & 31))) == 0)
                return nullptr;
            *mode = s_EventMode;
            return s_EventCamera;
        };
        // Made after the base SetUp; Quad puts its widgets under it.
        panel = NewPanel("Panel");
    }
    void TearDown() override
    {
        GetPhysicsCalls() = m_SavedCalls;
        GetKitLinks() = m_SavedLinks;
        s_Colliders.clear();
        // Lets go of the camera before the base fixture takes its objects down, so the static does
        // not carry it into the next test.
        Tarnix::Collector::StoreReference(&s_EventCamera, static_cast<TE::Camera*>(nullptr));
        s_EventMode = -1;
        WidgetFixture::TearDown();
    }
    // The native object is made first and its id noted in the fixture's gameObjects; the scripting
    // camera is then reached through the wrapper.
    TE::Camera* NewCamera(const char* name, int32_t mask, bool enabled)
    {
        GameObject& object = GameObjectUtility::CreateGameObject(name, true, "Transform", "Camera", nullptr);
        gameObjects.push_back(object.GetInstanceID());
        auto* camera = static_cast<TE::GameObject*>(Scripting::ScriptingWrapperFor(&object))->GetComponent<TE::Camera>();
        camera->SetCullingMask(mask);
        camera->SetEnabled(enabled);
        return camera;
    }
    // A quad directly under the panel, at depth 0 and with a material of its own.
    QuadTestWidget* Quad(const char* name, int32_t width, int32_t height)
    {
        QuadTestWidget* quad = NewQuad(name, panel->GetGameObject(), 0, NewMaterial("M"));
        quad->SetDimensions(width, height);
        return quad;
    }
    // Flattens center and size into one list, so that one comparison covers all numbers and a
    // failure prints them.
    static std::vector<float> Values(TE::Vector3 center, TE::Vector3 size) { return {center.x, center.y, center.z, size.x, size.y, size.z}; }
    // Offset first, then size, in the order x, y.
    static std::vector<float> Values(TE::BoxCollider2D* box) { return {box->GetOffset().x, box->GetOffset().y, box->GetSize().x, box->GetSize().y}; }

    UIPanel* panel = nullptr;

private:
    PhysicsCalls m_SavedCalls;
    KitLinks m_SavedLinks;
};

TEST_F(OxbelToolsCollidersTests, TheLayersEventCameraChoosesTheBoxKindAndTheWidgetKeepsItFitted)
{
    // No event camera: a 3-D trigger box over the whole rectangle.
    QuadTestWidget* plain = Quad("plain", 100, 50);
    // s_EventCamera is still null, so the mode stays -1 and the 3-D branch is taken.
    OxbelTools::AddWidgetCollider(plain->GetGameObject());
    // Indexing would create the entry if no box had been added; its nines and missing trigger
    // would then fail the checks below.
    const Collider3D& box = s_Colliders[plain->GetGameObject()->GetInstanceID()];
    EXPECT_TRUE(box.trigger);
    EXPECT_EQ((std::vector<float>{0, 0, 0, 100, 50, 0}), Values(box.center, box.size));
    EXPECT_TRUE(plain->autoResizeBoxCollider);
    EXPECT_FALSE(IsLive(plain->GetComponent<TE::BoxCollider2D>()));

    // An event camera testing 2-D points on the widget's layer: a 2-D trigger box.
    Tarnix::Collector::StoreReference(&s_EventCamera, NewCamera("UI camera", 1 << 0, true));
    s_EventMode = int32_t(RaycastMode::UI2D);
    QuadTestWidget* flat = Quad("flat", 100, 50);
    OxbelTools::AddWidgetCollider(flat->GetGameObject());
    auto* box2D = flat->GetComponent<TE::BoxCollider2D>();
    ASSERT_TRUE(IsLive(box2D));
    // The trigger flag is read from the native collider behind the scripting component.
    auto* native = dynamic_cast<::Collider2D*>(::Object::IDToPointer(box2D->GetInstanceID()));
    ASSERT_NE(nullptr, native);
    EXPECT_TRUE(native->GetIsTrigger());
    EXPECT_EQ((std::vector<float>{0, 0, 100, 50}), Values(box2D));
    // Nothing was entered through the seam, so the widget has the 2-D box alone.
    EXPECT_EQ(0u, s_Colliders.count(flat->GetGameObject()->GetInstanceID()));
    // The widget refits it when its drawn part changes.
    flat->SetDrawRegion({0, 0, 0.5f, 1});
    // The width runs from -50 to 50 and only its left half is drawn: -50 to 0 has its center at
    // -25 and a width of 50.
    EXPECT_EQ((std::vector<float>{-25, 0, 50, 50}), Values(box2D));

    // A 3-D camera mode gives a 3-D box; another 3-D collider already there keeps it alone.
    s_EventMode = int32_t(RaycastMode::World3D);
    QuadTestWidget* deep = Quad("deep", 10, 10);
    OxbelTools::AddWidgetCollider(deep->GetGameObject());
    EXPECT_EQ(1u, s_Colliders.count(deep->GetGameObject()->GetInstanceID()));
    QuadTestWidget* sphere = Quad("sphere", 10, 10);
    // Indexing enters the collider, and clearing box makes it one that BoxColliderOf does not take
    // for a box.
    s_Colliders[sphere->GetGameObject()->GetInstanceID()].box = false;
    OxbelTools::AddWidgetCollider(sphere->GetGameObject());
    // The nines are intact, so neither setter was called on the other collider.
    EXPECT_EQ((std::vector<float>{9, 9, 9, 9, 9, 9}), Values(s_Colliders[sphere->GetGameObject()->GetInstanceID()].center,
                                                             s_Colliders[sphere->GetGameObject()->GetInstanceID()].size));
    EXPECT_FALSE(IsLive(sphere->GetComponent<TE::BoxCollider2D>()));
    // The function returned before it reached the line that sets the flag.
    EXPECT_FALSE(sphere->autoResizeBoxCollider);

    // A null object is passed over without an error or a warning, as the two checks below confirm.
    OxbelTools::AddWidgetCollider(nullptr);
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(OxbelToolsCollidersTests, AnObjectWithoutAWidgetCoversTheWidgetsBelowAtZeroDepth)
{
    TE::GameObject* group = NewWrapped("group");
    group->GetTransform()->SetParent(panel->GetTransform(), false);
    // Moves the group off its parent's origin: a box measured in the parent's space would have its
    // center at 60, not 50.
    group->GetTransform()->SetLocalPosition({10, 0, 0});
    for (int32_t i = 0; i < 2; ++i)
    {
        QuadTestWidget* quad = NewQuad("child", group, 0, NewMaterial("M"));
        quad->SetDimensions(20, 10);
        // The children stand at x 0 and 100, both at z 7.
        quad->GetTransform()->SetLocalPosition({i * 100.0f, 0, 7});
    }
    OxbelTools::AddWidgetCollider(group);
    const Collider3D& box = s_Colliders[group->GetInstanceID()];
    // The 20 wide children reach from -10 to 110, which gives center 50 and width 120. The z of 7
    // stays in the center while the size has none.
    EXPECT_EQ((std::vector<float>{50, 0, 7, 120, 10, 0}), Values(box.center, box.size));

    // Refitting from the object writes every time; a widget's box only when it changes.
    const int32_t writes = box.writes;
    OxbelTools::UpdateWidgetCollider(group);
    // One write for the center and one for the size, though neither value changed.
    EXPECT_EQ(writes + 2, s_Colliders[group->GetInstanceID()].writes);
    QuadTestWidget* quad = Quad("quad", 30, 30);
    OxbelTools::AddWidgetCollider(quad->GetGameObject());
    const int32_t quadWrites = s_Colliders[quad->GetGameObject()->GetInstanceID()].writes;
    // Goes through the overload for a widget, which compares before it writes.
    OxbelTools::UpdateWidgetCollider(quad);
    EXPECT_EQ(quadWrites, s_Colliders[quad->GetGameObject()->GetInstanceID()].writes);
    quad->SetDimensions(40, 30);
    // No update was called for here: AddWidgetCollider had set autoResizeBoxCollider, so
    // SetDimensions refitted the box.
    EXPECT_EQ((std::vector<float>{0, 0, 0, 40, 30, 0}),
              Values(s_Colliders[quad->GetGameObject()->GetInstanceID()].center, s_Colliders[quad->GetGameObject()->GetInstanceID()].size));
}

TEST_F(OxbelToolsCollidersTests, WithoutThreeDPhysicsAWidgetOutsideTwoDEventCamerasGetsNoBoxAndAWarning)
{
    // An empty table stands for a program without 3-D physics; TearDown puts the saved one back.
    GetPhysicsCalls() = PhysicsCalls{};
    QuadTestWidget* quad = Quad("quad", 10, 10);
    OxbelTools::AddWidgetCollider(quad->GetGameObject());
    EXPECT_FALSE(IsLive(quad->GetComponent<TE::BoxCollider2D>()));
    // The warning path returns before the flag is set, so the widget does not try to keep a
    // missing box fitted.
    EXPECT_FALSE(quad->autoResizeBoxCollider);
    // An assertion rather than an expectation, because the next line reads the first warning.
    ASSERT_EQ(1u, Warnings().size());
    EXPECT_NE(std::string::npos, Warnings()[0].find("No 3-D physics")) << Warnings()[0];
}

TEST_F(OxbelToolsCollidersTests, EventCamerasComeFirstEnabledOrNotAndLayersWrapAtThirtyTwo)
{
    // Draws layer 5 only and is disabled.
    TE::Camera* eventCamera = NewCamera("event camera", 1 << 5, false);
    Tarnix::Collector::StoreReference(&s_EventCamera, eventCamera);
    s_EventMode = int32_t(RaycastMode::UI2D);
    // Also draws layer 5, so the answers below depend on which kind of camera is asked first.
    TE::Camera* other = NewCamera("other", (1 << 5) | (1 << 6), true);
    EXPECT_EQ(eventCamera, OxbelTools::FindCameraForLayer(5)) << "a disabled event camera before an enabled one";
    // 37 & 31 is 5, so both layers select the same bit of the culling mask.
    EXPECT_EQ(eventCamera, OxbelTools::FindCameraForLayer(37)) << "layer 37 is layer 5's bit";
    EXPECT_EQ(other, OxbelTools::FindCameraForLayer(6)) << "no event camera draws 6";
    // With this one off nothing is left for layer 6, as the event camera's mask lacks that bit.
    other->SetEnabled(false);
    EXPECT_EQ(nullptr, OxbelTools::FindCameraForLayer(6)) << "a disabled camera of all cameras is never the answer";
}
} // namespace OxbelToolsCollidersTest
