/*
 * Builds a delegate for the component's method and swaps the static hook's handler list for one
 * with or without it.
 */
#include "Scripts/Kits/Oxbel/layout/ScreenResizeListener.h"

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"

namespace Oxbel
{
void ListenToScreenSize(TrelmEngine::MonoBehaviour* component, Tarnix::Class* klass, const char* method, bool listen)
{
    UICamera::StaticClass()->EnsureInitialized();
    auto* handler = static_cast<UICameraScreenResizeHook*>(
        Tarnix::Delegate::Create(UICameraScreenResizeHook::StaticClass(), component, klass->FindOwnMethod(method, 0)));
    // Delegates compare equal by target and method, so a new one removes an earlier subscription.
    // Removing before combining keeps repeated calls to one entry.
    Tarnix::MulticastDelegate* hooks = Tarnix::MulticastDelegate::Remove(UICamera::onScreenResize, handler);
    if (listen)
        hooks = Tarnix::MulticastDelegate::Combine(hooks, handler);
    Tarnix::Collector::StoreReference(&UICamera::onScreenResize, static_cast<UICameraScreenResizeHook*>(hooks));
}
} // namespace Oxbel
