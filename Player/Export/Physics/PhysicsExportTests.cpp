// The 3-D physics internal calls, resolved by their full signatures as script code resolves
// them: the scene queries over a stack of widget boxes, the default scene, the refusal of an
// array of another element size, and the null "this" of every instance call.
#include "Player/Export/Physics/PhysicsExport.h"

#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// A named namespace: the batched build puts this file beside the 2-D calls' tests.
namespace PhysicsExportTesting
{
using ExportTest::RaisedBy;
using ExportTest::Resolve;

const char* const kRaycastTest = "TrelmEngine.PhysicsScene::Internal_RaycastTest_Injected(TrelmEngine.PhysicsScene&,TrelmEngine.Ray&,System.Single,System.Int32,TrelmEngine.QueryTriggerInteraction)";
const char* const kRaycast = "TrelmEngine.PhysicsScene::Internal_Raycast_Injected(TrelmEngine.PhysicsScene&,TrelmEngine.Ray&,System.Single,TrelmEngine.RaycastHit&,System.Int32,TrelmEngine.QueryTriggerInteraction)";
const char* const kRaycastNonAlloc = "TrelmEngine.PhysicsScene::Internal_RaycastNonAlloc_Injected(TrelmEngine.PhysicsScene&,TrelmEngine.Ray&,TrelmEngine.RaycastHit[],System.Single,System.Int32,TrelmEngine.QueryTriggerInteraction)";
const char* const kDefaultScene = "TrelmEngine.Physics::get_defaultPhysicsScene_Injected(TrelmEngine.PhysicsScene&)";
const char* const kRaycastAll = "TrelmEngine.Physics::Internal_RaycastAll_Injected(TrelmEngine.PhysicsScene&,TrelmEngine.Ray&,System.Single,System.Int32,TrelmEngine.QueryTriggerInteraction)";

typedef unsigned char RaycastTestCall(const int32_t*, const Ray*, float, int32_t, int32_t);
typedef unsigned char RaycastCall(const int32_t*, const Ray*, float, RaycastHit*, int32_t, int32_t);
typedef int32_t RaycastNonAllocCall(const int32_t*, const Ray*, ScriptingArrayPtr, float, int32_t, int32_t);
typedef void DefaultSceneCall(int32_t*);
typedef ScriptingArrayPtr RaycastAllCall(const int32_t*, const Ray*, float, int32_t, int32_t);
typedef void BoolSetCall(ScriptingObjectPtr, unsigned char);
typedef unsigned char BoolGetCall(ScriptingObjectPtr);
typedef void FloatSetCall(ScriptingObjectPtr, float);
typedef void VectorCall(ScriptingObjectPtr, Vector3f*);
typedef void BoundsCall(ScriptingObjectPtr, float*);
typedef void ObjectSetCall(ScriptingObjectPtr, ScriptingObjectPtr);
typedef void ColliderRaycastCall(ScriptingObjectPtr, const Ray*, float, unsigned char*, RaycastHit*);

struct PhysicsExportTests : ExportTest::Fixture
{
    int32_t Scene()
    {
        int32_t handle = -1;
        Resolve<DefaultSceneCall>(kDefaultScene)(&handle);
        return handle;
    }
    const Ray m_Touch = Ray(Vector3f(0.0f, 0.0f, -10.0f), Vector3f(0.0f, 0.0f, 1.0f));
};

TEST_F(PhysicsExportTests, TheQueriesFindTheWidgetUnderATouch)
{
    const int32_t scene = Scene();
    EXPECT_EQ(PhysicsManager::GetDefaultPhysicsSceneHandle(), scene);
    GameObject& widget = NewGameObject("Widget");
    widget.SetLayer(5);
    BoxCollider& box = *static_cast<BoxCollider*>(GameObjectUtility::AddComponent(widget, BoxCollider::GetTypeStatic()));
    EXPECT_TRUE(Resolve<RaycastTestCall>(kRaycastTest)(&scene, &m_Touch, 100.0f, 1 << 5, 2));
    EXPECT_FALSE(Resolve<RaycastTestCall>(kRaycastTest)(&scene, &m_Touch, 100.0f, ~(1 << 5), 2));
    RaycastHit hit = {};
    ASSERT_TRUE(Resolve<RaycastCall>(kRaycast)(&scene, &m_Touch, 100.0f, &hit, -1, 2));
    EXPECT_EQ(box.GetInstanceID(), hit.collider);
    EXPECT_EQ(9.5f, hit.distance);
    const int32_t nowhere = 4711;
    EXPECT_FALSE(Resolve<RaycastCall>(kRaycast)(&nowhere, &m_Touch, 100.0f, &hit, -1, 2));

    // The hits come in an array of the module's hit class; an array of other elements is refused
    // before anything is written into it.
    ScriptingArrayPtr all = Resolve<RaycastAllCall>(kRaycastAll)(&scene, &m_Touch, 100.0f, -1, 2);
    ASSERT_NE(nullptr, all);
    ASSERT_EQ(1, int(Scripting::GetArrayLength(all)));
    EXPECT_EQ(box.GetInstanceID(), static_cast<RaycastHit*>(Scripting::GetArrayElementAddress(all, 0, int(sizeof(RaycastHit))))->collider);
    ScriptingArrayPtr ints = Scripting::NewArray(GetMonoManager()->GetCommonClasses().int32, 4, 50);
    const std::string raised = RaisedBy([&] { Resolve<RaycastNonAllocCall>(kRaycastNonAlloc)(&scene, &m_Touch, ints, 100.0f, -1, 2); });
    EXPECT_EQ(0u, raised.find("System.ArgumentException")) << raised;
    EXPECT_EQ(0, *static_cast<int32_t*>(Scripting::GetArrayElementAddress(ints, 0, 4)));
}

TEST_F(PhysicsExportTests, InstanceCallsOnANullTargetRaise)
{
    Vector3f vector(1.0f, 2.0f, 3.0f);
    float bounds[6] = {};
    unsigned char found = 7;
    RaycastHit hit = {};
    const std::vector<std::pair<const char*, std::function<void(ScriptingObjectPtr)>>> calls = {
        {"get_enabled", [&](ScriptingObjectPtr self) { Resolve<BoolGetCall>("TrelmEngine.Collider::get_enabled()")(self); }},
        {"set_enabled", [&](ScriptingObjectPtr self) { Resolve<BoolSetCall>("TrelmEngine.Collider::set_enabled(System.Boolean)")(self, 1); }},
        {"get_isTrigger", [&](ScriptingObjectPtr self) { Resolve<BoolGetCall>("TrelmEngine.Collider::get_isTrigger()")(self); }},
        {"set_isTrigger", [&](ScriptingObjectPtr self) { Resolve<BoolSetCall>("TrelmEngine.Collider::set_isTrigger(System.Boolean)")(self, 1); }},
        {"get_bounds", [&](ScriptingObjectPtr self) { Resolve<BoundsCall>("TrelmEngine.Collider::get_bounds_Injected(TrelmEngine.Bounds&)")(self, bounds); }},
        {"set_sharedMaterial", [&](ScriptingObjectPtr self) { Resolve<ObjectSetCall>("TrelmEngine.Collider::set_sharedMaterial(TrelmEngine.PhysicMaterial)")(self, nullptr); }},
        {"Raycast", [&](ScriptingObjectPtr self) {
             Resolve<ColliderRaycastCall>("TrelmEngine.Collider::Raycast_Injected(TrelmEngine.Ray&,System.Single,System.Boolean&,TrelmEngine.RaycastHit&)")(self, &m_Touch, 1.0f, &found, &hit);
         }},
        {"CapsuleCollider::set_radius", [&](ScriptingObjectPtr self) { Resolve<FloatSetCall>("TrelmEngine.CapsuleCollider::set_radius(System.Single)")(self, 1.0f); }},
        {"CapsuleCollider::set_height", [&](ScriptingObjectPtr self) { Resolve<FloatSetCall>("TrelmEngine.CapsuleCollider::set_height(System.Single)")(self, 1.0f); }},
        {"BoxCollider::get_center", [&](ScriptingObjectPtr self) { Resolve<VectorCall>("TrelmEngine.BoxCollider::get_center_Injected(TrelmEngine.Vector3&)")(self, &vector); }},
        {"BoxCollider::set_center", [&](ScriptingObjectPtr self) { Resolve<VectorCall>("TrelmEngine.BoxCollider::set_center_Injected(TrelmEngine.Vector3&)")(self, &vector); }},
        {"BoxCollider::get_size", [&](ScriptingObjectPtr self) { Resolve<VectorCall>("TrelmEngine.BoxCollider::get_size_Injected(TrelmEngine.Vector3&)")(self, &vector); }},
        {"BoxCollider::set_size", [&](ScriptingObjectPtr self) { Resolve<VectorCall>("TrelmEngine.BoxCollider::set_size_Injected(TrelmEngine.Vector3&)")(self, &vector); }},
        {"SphereCollider::set_radius", [&](ScriptingObjectPtr self) { Resolve<FloatSetCall>("TrelmEngine.SphereCollider::set_radius(System.Single)")(self, 1.0f); }},
    };
    for (const auto& [name, call] : calls)
    {
        EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&, &call = call] { call(nullptr); })) << name;
        EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), vector) << name << ": nothing written";
        EXPECT_EQ(7, found) << name;
    }
}
}
