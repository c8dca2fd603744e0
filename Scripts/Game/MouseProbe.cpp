/*
 * Reports the mouse messages an object receives and can lay a GUI window over the scene that takes
 * presses for itself. Start and OnGUI do the set-up, each doing nothing where its part is not
 * wanted, and DrawWindow runs as the window's callback from the delegate OnGUI makes. Reports go
 * through Print, so they share one form.
 */
#include "Scripts/Game/MouseProbe.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/IMGUI/Event.h"
#include "Scripts/Engine/IMGUI/GUI.h"
#include "Scripts/Game/GameNames.h"

#include <cstdio>

namespace Game
{
namespace TE = TrelmEngine;

namespace
{
// Tells this window from others in the same GUI, so another window shown beside it needs another
// number.
constexpr int32_t kWindowID = 7;
constexpr int32_t kMouseDown = 0;
} // namespace

void MouseProbe::Print(const char* what)
{
    const std::string name = Tarnix::Utf8Of(GetGameObject()->GetName());
    std::printf("mouse: %d %s %s\n", int(TE::Time::GetFrameCount()), name.c_str(), what);
    std::fflush(stdout);
}

void MouseProbe::Start()
{
    // An object without a camera is skipped, so the same behaviour serves cameras and plain
    // objects.
    if (TE::Camera* camera = GetComponent<TE::Camera>(); TE::Object::op_Implicit(camera))
        camera->SetEventMask(cameraEventMask);
}

void MouseProbe::OnGUI()
{
    // Written as a negation so that a width that is not a number counts as no window, as zero
    // does.
    if (!(window.width > 0.0f))
        return;
    // The delegate is made on the first pass that shows the window and kept for later ones. The
    // method is looked up by its registered name and parameter count, so DrawWindow must stay
    // registered with one parameter. The collector's store keeps it informed of the new reference.
    if (m_Function == nullptr)
        Tarnix::Collector::StoreReference(&m_Function, Tarnix::Delegate::Create(TE::GUI::WindowFunction::StaticClass(), this,
                                                                                StaticClass()->FindOwnMethod("DrawWindow", 1)));
    // The returned rectangle replaces the field, so a window moved by this call is shown at its
    // new place in the next pass.
    window = TE::GUI::ShowWindow(kWindowID, window, static_cast<TE::GUI::WindowFunction*>(m_Function), Tarnix::String::New("Mouse"));
}

// For a window at (50, 20), a press at (60, 30) on the screen is seen here at (10, 10), which is
// why the test rectangle starts at zero.
void MouseProbe::DrawWindow(int32_t)
{
    TE::Event* current = TE::Event::GetCurrent();
    if (current == nullptr || current->GetType() != kMouseDown)
        return;
    // Inside the window its own coordinates start at its upper left corner.
    if (!TE::Rect{0.0f, 0.0f, window.width, window.height}.Contains(current->GetMousePosition()))
        return;
    current->Use();
    Print("window used");
}

void RegisterMouseProbe(Tarnix::Image* game)
{
    typedef MouseProbe M;
    Tarnix::ClassBuilder<M>(game, GameNames::kNamespace, GameNames::kMouseProbeClass)
        .Field("cameraEventMask", &M::cameraEventMask)
        .Field("window", &M::window)
        .Field("m_Function", &M::m_Function)
        .Method("OnMouseDown", &M::OnMouseDown, Tarnix::MethodAttributes::Private)
        .Method("OnMouseUpAsButton", &M::OnMouseUpAsButton, Tarnix::MethodAttributes::Private)
        .Method("OnMouseUp", &M::OnMouseUp, Tarnix::MethodAttributes::Private)
        .Method("OnMouseDrag", &M::OnMouseDrag, Tarnix::MethodAttributes::Private)
        .Method("OnMouseOver", &M::OnMouseOver, Tarnix::MethodAttributes::Private)
        .Method("OnMouseExit", &M::OnMouseExit, Tarnix::MethodAttributes::Private)
        .Method("OnMouseEnter", &M::OnMouseEnter, Tarnix::MethodAttributes::Private)
        .Method("Start", &M::Start, Tarnix::MethodAttributes::Private)
        .Method("OnGUI", &M::OnGUI, Tarnix::MethodAttributes::Private)
        .Method("DrawWindow", &M::DrawWindow);
}
} // namespace Game
