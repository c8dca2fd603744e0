/*
 * Keeps one shared list of clipping providers, created on first use, and has Cull call
 * ApplyClipping on each entry through the script interface. IntersectMaskRects uses none of that
 * state: it reduces a list of canvas rects to their common area and reports whether any is left.
 */
#include "Scripts/Engine/UI/ClippingRegistry.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/InterfaceOperation.h"

#include <algorithm>

namespace CanvasUI
{
namespace TE = TrelmEngine;

namespace
{
const InterfaceOperation kApplyClipping{&IClippingProvider::StaticClass, "ApplyClipping", 0};
}

IndexedList<Tarnix::Object*>* ClippingRegistry::Providers()
{
    if (s_Providers == nullptr)
        Tarnix::Collector::StoreReference(&s_Providers, IndexedList<Tarnix::Object*>::New());
    return s_Providers;
}

void ClippingRegistry::Register(Tarnix::Object* provider)
{
    if (provider != nullptr)
        Providers()->AddUnique(provider);
}

void ClippingRegistry::Unregister(Tarnix::Object* provider)
{
    Providers()->Remove(provider);
}

void ClippingRegistry::Cull()
{
    IndexedList<Tarnix::Object*>* providers = Providers();
    // Count is read again on each pass, so the index stays within the list even if an
    // ApplyClipping call registers or unregisters a provider.
    for (int32_t i = 0; i < providers->Count(); ++i)
        kApplyClipping.Call(providers->GetItem(i));
}

TE::Rect ClippingRegistry::IntersectMaskRects(Tarnix::List<TE::Rect>* canvasRects, bool& valid)
{
    valid = false;
    if (canvasRects == nullptr || canvasRects->Count() == 0)
        return TE::Rect::GetZero();
    const TE::Rect& first = (*canvasRects)[0];
    float xMin = first.x, yMin = first.y, xMax = first.x + first.width, yMax = first.y + first.height;
    for (int32_t i = 1; i < canvasRects->Count(); ++i)
    {
        const TE::Rect& r = (*canvasRects)[i];
        xMin = std::max(xMin, r.x);
        yMin = std::max(yMin, r.y);
        xMax = std::min(xMax, r.x + r.width);
        yMax = std::min(yMax, r.y + r.height);
    }
    // Rects given as x, y, width, height: (0, 0, 10, 10) and (4, 2, 10, 10) leave x 4 to 10 and y
    // 2 to 10, so the result is (4, 2, 6, 8). Disjoint rects leave a minimum above its maximum,
    // which this test catches before a negative size can be built.
    valid = xMin < xMax && yMin < yMax;
    return valid ? TE::Rect{xMin, yMin, xMax - xMin, yMax - yMin} : TE::Rect::GetZero();
}

void RegisterClippingRegistry(Tarnix::Image* image)
{
    Tarnix::ClassBuilder<IClippingProvider>(image, kNamespace, "IClippingProvider").AbstractMethod<void()>("ApplyClipping");
}
} // namespace CanvasUI
