#pragma once
// The clipping providers (rect masks) and their once-a-rebuild cull: every registered provider
// applies its clipping, in registration order as changed by removals. Main thread.
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/UI/IndexedList.h"

namespace Tarnix
{
class Image;
}

namespace CanvasUI
{
// One operation: ApplyClipping().
struct IClippingProvider
{
    TARNIX_INTERFACE(IClippingProvider)
};

class ClippingRegistry
{
public:
    // A null provider is ignored; a provider is held once.
    static void Register(Tarnix::Object* provider);
    static void Unregister(Tarnix::Object* provider);
    static void Cull();
    // The intersection of the masks' canvas rects: x and y minima the largest, maxima the
    // smallest. valid when the result has area (touching rects have none); else the zero rect.
    // No rects: invalid.
    static TrelmEngine::Rect IntersectMaskRects(Tarnix::List<TrelmEngine::Rect>* canvasRects, bool& valid);
    static IndexedList<Tarnix::Object*>* Providers();

private:
    static inline IndexedList<Tarnix::Object*>* s_Providers = nullptr;
};

void RegisterClippingRegistry(Tarnix::Image* image);
} // namespace CanvasUI
