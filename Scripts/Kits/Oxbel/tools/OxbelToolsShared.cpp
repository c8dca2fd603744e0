// OxbelTools' shared widgets: named widgets made once on one panel in front of every other, and
// the callback type that hears of each new one.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/LayerMask.h"
#include "Scripts/Kits/Oxbel/core/ObjectList.h"
#include "Scripts/Kits/Oxbel/events/EventTexts.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIRoot.h"
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"

namespace Oxbel
{
namespace
{
// The panel's depth puts the shared widgets in front of the panels a game makes.
constexpr int32_t kSharedPanelDepth = 100000;

// The first enabled root drawn by an orthographic event camera: a child panel of it; else a new
// 2-D UI's panel.
UIPanel* MakeSharedPanel()
{
    UIRoot::StaticClass()->EnsureInitialized();
    for (int32_t i = 0; UIRoot::activeRoots != nullptr && i < UIRoot::activeRoots->size; ++i)
    {
        UIRoot* root = ItemOf<UIRoot>(UIRoot::activeRoots, i);
        if (!IsLive(root))
            continue;
        UICamera* events = UICamera::FindCameraForLayer(root->GetGameObject()->GetLayer());
        TE::Camera* camera = IsLive(events) ? events->GetCachedCamera() : nullptr;
        if (IsLive(camera) && camera->GetOrthographic())
            return OxbelTools::AddChild<UIPanel>(root->GetGameObject());
    }
    return OxbelTools::CreateUI(false, TE::LayerMask::NameToLayer(Tarnix::String::New(EventTexts::kUILayer)));
}
} // namespace

UIWidget* OxbelTools::GetSharedWidget(Tarnix::String* name, Tarnix::Class* klass, Tarnix::MulticastDelegate* callback)
{
    using Tarnix::Collector;
    StaticClass()->EnsureInitialized();
    TE::Object* kept = nullptr;
    if (sharedWidgets->TryGetValue(name, kept) && IsLive(kept))
        return kept->GetClass()->HasParent(klass) ? static_cast<UIWidget*>(kept) : nullptr;
    if (!IsLive(sharedPanel))
    {
        UIPanel* panel = MakeSharedPanel();
        if (!IsLive(panel))
            return nullptr;
        panel->SetDepth(kSharedPanelDepth);
        panel->GetGameObject()->SetName(Tarnix::String::New(EventTexts::kOverlayPanelName));
        Collector::StoreReference(&sharedPanel, panel);
        Collector::StoreReference(&sharedRoot, panel->GetGameObject());
    }
    UIWidget* widget = AddWidget(sharedRoot, klass, 2147483647);
    if (widget == nullptr)
        return nullptr;
    widget->GetGameObject()->SetName(name);
    sharedWidgets->Set(name, widget);
    if (callback != nullptr)
    {
        void* arguments[] = {static_cast<Tarnix::Object*>(widget)};
        callback->Invoke(arguments, nullptr);
        // The callback may have destroyed what it was handed.
        if (!IsLive(widget))
            return nullptr;
    }
    return widget;
}

} // namespace Oxbel
