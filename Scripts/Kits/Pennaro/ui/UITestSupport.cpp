/*
 * Drives the touch UI through simulated frames and records its casts and signals in order. World
 * rectangles answer the casts in place of physics, while listeners and receivers append to the
 * same recorded list. A test makes cameras and items, places them, sets mouse or touch input and
 * then calls Frame, which moves the clock and runs the manager between the input's processing and
 * its end of frame. SetUp and TearDown both reset the UI's statics, the rectangles and the hook,
 * since these outlive a single test.
 */
#include "Scripts/Kits/Pennaro/ui/UITestSupport.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/NativeTouch.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Ray.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/ui/UICastCalls.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIAudioManager.h"
#include "Scripts/Kits/Pennaro/ui/pnroUICamera.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIClock.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIItem.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIManager.h"
#include "Scripts/Kits/Pennaro/PennaroPhysicsBinding.h"

#include <cstring>

namespace PennaroTest
{
namespace
{
constexpr int32_t kMouseButton0 = 323;
constexpr float kScreenWidth = 200.0f;
constexpr float kScreenHeight = 100.0f;

// One object that casts find inside a world rectangle.
struct Placed
{
    // Kept as an id rather than a pointer, so each cast looks the object up again and passes over
    // one that is no longer alive.
    int32_t objectId;
    float minX, minY, maxX, maxY;
};

std::vector<Placed>& PlacedObjects()
{
    static std::vector<Placed> s_Placed;
    return s_Placed;
}

TE::Component* FindPlaced(float x, float y, int32_t layerMask)
{
    // The first match in placing order wins and depth is not compared, so where rectangles overlap
    // the object meant to be hit must be placed first.
    for (const Placed& placed : PlacedObjects())
    {
        auto* object = static_cast<TE::GameObject*>(Scripting::ScriptingWrapperFor(::Object::IDToPointer(placed.objectId)));
        // Liveness is tested before the layer is read. An object on layer 5 matches mask 32 (1 <<
        // 5) but not mask 16.
        if (!Alive(object) || (layerMask & (1 << object->GetLayer())) == 0)
            continue;
        // The upper edges are excluded, so of two neighbours covering 0 to 10 and 10 to 20, x = 10
        // hits only the second.
        if (x >= placed.minX && x < placed.maxX && y >= placed.minY && y < placed.maxY)
            return object->GetTransform();
    }
    return nullptr;
}

TE::Component* TestRaycast(const TE::Ray& ray, float maxDistance, int32_t layerMask)
{
    // The distance is recorded, cut to a whole number (12.7 gives 12), but it does not limit what
    // is hit.
    Recorded().push_back("cast 3-D mask " + std::to_string(layerMask) + " distance " + std::to_string(static_cast<int>(maxDistance)));
    // Only the ray's origin counts, which fits rays running straight along z, as from the
    // unrotated orthographic cameras NewUICamera makes.
    return FindPlaced(ray.m_Origin.x, ray.m_Origin.y, layerMask);
}

TE::Component* TestOverlapPoint(const TE::Vector2& point, int32_t layerMask)
{
    Recorded().push_back("cast 2-D mask " + std::to_string(layerMask));
    return FindPlaced(point.x, point.y, layerMask);
}

const Pennaro::UICastCalls kTestCasts = {&TestRaycast, &TestOverlapPoint};

void DestroyHolder(TE::MonoBehaviour* component)
{
    // The whole game object goes, not just the component, so nothing else on it reaches the next
    // test.
    if (Alive(component))
        GameObjectUtility::DestroyObjectFully(static_cast<::Object*>(component->GetGameObject()->GetNativePointer()));
}

// The UI's class-wide state back to its start.
void ClearUIState()
{
    using namespace Pennaro;
    // The statics are used directly below, so the class is initialized explicitly first.
    pnroUIManager::StaticClass()->EnsureInitialized();
    DestroyHolder(pnroUIManager::sharedManager);
    Tarnix::Collector::StoreReference(&pnroUIManager::sharedManager, nullptr);
    pnroUIManager::registeredCameras->Clear();
    pnroUIAudioManager::StaticClass()->EnsureInitialized();
    DestroyHolder(pnroUIAudioManager::activeManager);
    Tarnix::Collector::StoreReference(&pnroUIAudioManager::activeManager, nullptr);
    pnroUIClock::lastRealTime = 0.0;
    pnroUIClock::frameSeconds = 1.0f / 60.0f;
}

void Record(const std::string& what)
{
    Recorded().push_back(what);
    if (s_UIHook)
    {
        // The hook is moved out and cleared before it runs: it may cause further records, which
        // must not run it again, and it may set a new hook, which must survive.
        std::function<void()> hook = std::move(s_UIHook);
        s_UIHook = nullptr;
        hook();
    }
}

std::string NameOf(TE::Object* object)
{
    return Alive(object) ? Pennaro::Utf8(object->GetName()) : "none";
}
} // namespace

void UIListener::Signal()
{
    Record(Pennaro::Utf8(tag));
}

void UIListener::ItemSignal(Pennaro::pnroUIItem* item)
{
    Record(Pennaro::Utf8(tag) + " " + NameOf(item));
}

void UIListener::Wheel(float value)
{
    // std::to_string writes six decimals and four characters are kept: 0.1 becomes "0.10", while
    // -0.1 becomes "-0.1".
    Record(Pennaro::Utf8(tag) + " " + std::to_string(value).substr(0, 4));
}

void UIReceiver::OnUIItemSignal(Pennaro::pnroUIItem* item)
{
    Record(NameOf(this) + " OnUIItemSignal " + NameOf(item));
}

void UIReceiver::Tapped(Pennaro::pnroUIItem* item)
{
    Record(NameOf(this) + " Tapped " + NameOf(item));
}

Tarnix::Object* NewUIListener(Tarnix::Class* delegateClass, const std::string& tag, const char* method, int parameters)
{
    auto* listener = static_cast<UIListener*>(UIListener::StaticClass()->NewObject());
    Tarnix::Collector::StoreReference(&listener->tag, Pennaro::Text(tag));
    // The method is found by its registered name and parameter count, so RegisterUITestScripts
    // must have run and both must match its entries.
    return Tarnix::Delegate::Create(delegateClass, listener, UIListener::StaticClass()->FindOwnMethod(method, parameters));
}

void RegisterUITestScripts(Tarnix::Image* game)
{
    using namespace Tarnix;
    ClassBuilder<UIListener>(game, "Game", "UIListener")
        .Field("tag", &UIListener::tag)
        .Method("Signal", &UIListener::Signal)
        .Method("ItemSignal", &UIListener::ItemSignal)
        .Method("Wheel", &UIListener::Wheel);
    ClassBuilder<UIReceiver>(game, "Game", "UIReceiver")
        .Method("OnUIItemSignal", &UIReceiver::OnUIItemSignal)
        .Method("Tapped", &UIReceiver::Tapped);
}

Pennaro::pnroTouchRecord Touch(int32_t finger, int32_t stage, float x, float y)
{
    // Value initialization leaves the pointer offset and frame seconds at zero, as in a record
    // made from a real touch.
    Pennaro::pnroTouchRecord record{};
    record.stage = static_cast<TE::TouchPhase>(stage);
    record.pointerId = finger;
    record.screenPos = TE::Vector2{x, y};
    return record;
}

void UIFixture::SetUp()
{
    KitCameraFixture::SetUp();
    Screen(static_cast<int>(kScreenWidth), static_cast<int>(kScreenHeight));
    platform.clock = 100.0;
    time = CreateObjectFromCode<TimeManager>();
    SetManagerBySlot(ManagerContext::kTimeManager, time);
    ClearUIState();
    PlacedObjects().clear();
    Take();
    s_UIHook = nullptr;
    Pennaro::SetUICastCalls(&kTestCasts);
    // Two frames in: the frames a test runs are measured ones.
    *platform.clock += 0.02;
    time->Update();
    *platform.clock += 0.02;
    time->Update();
}

void UIFixture::TearDown()
{
    // Back to the calls the kit registered.
    Pennaro::InstallPennaroPhysicsBinding();
    s_UIHook = nullptr;
    ClearUIState();
    PlacedObjects().clear();
    Take();
    // The slot is emptied before the time manager is destroyed, so nothing can reach the dead
    // object through it.
    SetManagerBySlot(ManagerContext::kTimeManager, nullptr);
    ::Object::DestroyObject(time);
    KitCameraFixture::TearDown();
}

Pennaro::pnroUICamera* UIFixture::NewUICamera(const char* name, float x, float depth, int32_t kind)
{
    TE::Camera* camera = NewEngineCamera(name);
    camera->SetOrthographic(true);
    // The size is half the visible height: 50 shows 100 units over 100 pixels, and the 2:1 screen
    // then shows 200 units across 200 pixels.
    camera->SetOrthographicSize(kScreenHeight / 2.0f);
    camera->SetDepth(depth);
    camera->GetTransform()->SetPosition(TE::Vector3{x, 0.0f, -10.0f});
    TE::GameObject* object = camera->GetGameObject();
    // The object is inactive while the component is added, so the ray cast kind is already set
    // when activation enables the component.
    object->SetActive(false);
    auto* ui = object->AddComponent<Pennaro::pnroUICamera>();
    ui->rayCastKind = static_cast<Pennaro::pnroRayCastKind>(kind);
    object->SetActive(true);
    return ui;
}

Pennaro::pnroUIItem* UIFixture::NewItem(const char* name, TE::GameObject* parent)
{
    TE::GameObject* object = NewWrapped(name);
    // The parent is set before the component is added, so the item starts in its final place in
    // the hierarchy.
    if (parent != nullptr)
        object->GetTransform()->SetParent(parent->GetTransform());
    auto* item = object->AddComponent<Pennaro::pnroUIItem>();
    const std::string tag = name;
    item->add_PressStarted(Listen<Pennaro::pnroUISignal>(tag + " press-start", "Signal", 0));
    item->add_PressEnded(Listen<Pennaro::pnroUISignal>(tag + " press-end", "Signal", 0));
    item->add_Tapped(Listen<Pennaro::pnroUISignal>(tag + " tap", "Signal", 0));
    item->add_TouchEnded(Listen<Pennaro::pnroUISignal>(tag + " touch-end", "Signal", 0));
    item->add_PointerEntered(Listen<Pennaro::pnroUISignal>(tag + " enter", "Signal", 0));
    item->add_PointerLeft(Listen<Pennaro::pnroUISignal>(tag + " leave", "Signal", 0));
    return item;
}

void UIFixture::Place(TE::GameObject* object, Pennaro::pnroUICamera* camera, float x, float y, float width, float height)
{
    const TE::Vector3 centre = camera->GetTransform()->GetPosition();
    // Converts from the screen's lower left corner to world units: with the camera at (300, 0), x
    // = 20 gives 300 - 100 + 20 = 220 and y = 10 gives 0 - 50 + 10 = -40. The result is fixed
    // here; moving the camera or object later does not move the rectangle.
    const float left = centre.x - kScreenWidth / 2.0f + x;
    const float bottom = centre.y - kScreenHeight / 2.0f + y;
    PlacedObjects().push_back(Placed{object->GetInstanceID(), left, bottom, left + width, bottom + height});
}

Pennaro::pnroUIManager* UIFixture::Manager()
{
    return Pennaro::pnroUIManager::Shared();
}

void UIFixture::Frame(double seconds)
{
    *platform.clock += seconds;
    // Time and input are brought up to date before the manager runs, so it sees this frame's
    // values.
    time->Update();
    input->ProcessInput();
    // SharedIfPresent is used rather than Shared, so running a frame does not itself make a
    // manager.
    if (Pennaro::pnroUIManager* manager = Pennaro::pnroUIManager::SharedIfPresent(); Alive(manager))
        manager->Update();
    // The input's frame ends last, after the manager has read it.
    input->InputEndFrame();
}

void UIFixture::Mouse(float x, float y)
{
    input->SetMousePosition(x, y);
}

void UIFixture::MouseButton(bool down)
{
    input->SetKeyState(kMouseButton0, down);
}

void UIFixture::Touches(const std::vector<Pennaro::pnroTouchRecord>& touches)
{
    // The list given is the complete set: a finger left out of it is no longer down for the
    // platform.
    platform.touches.clear();
    for (const Pennaro::pnroTouchRecord& record : touches)
    {
        NativeTouch touch;
        // Fields not filled in below must be zero rather than leftover stack contents.
        std::memset(&touch, 0, sizeof(touch));
        touch.fingerId = record.pointerId;
        touch.phase = static_cast<int32_t>(record.stage);
        touch.position[0] = record.screenPos.x;
        touch.position[1] = record.screenPos.y;
        platform.touches.push_back(touch);
    }
}
} // namespace PennaroTest
