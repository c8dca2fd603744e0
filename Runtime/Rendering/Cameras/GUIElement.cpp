/*
 * Keeps the instance IDs of the GUI elements in use, behind a queue of changes: elements append to
 * the queue as they come and go, and a reader applies it before copying the set out. The set
 * itself therefore changes just when the queue is applied. Since IDs are held and not pointers,
 * code that reads them must look each object up again.
 */
#include "Runtime/Rendering/Cameras/GUIElement.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/ObjectFactory.h"

#include <set>
#include <utility>

TRELM_IMPLEMENT_ABSTRACT_OBJECT_CLASS(GUIElement)

namespace GUIElementDetail
{
    struct Registry
    {
        std::set<int32_t, std::less<int32_t>, stl_allocator<int32_t, kMemRendererId>> elements;
        // (add, instance ID), in the order asked.
        dynamic_array<std::pair<bool, int32_t>> pending{kMemRenderer};
    };

    Registry* s_Registry = nullptr;

    // Without a registry the change is dropped, not saved for one created later.
    void Queue(bool add, int32_t id)
    {
        if (s_Registry != nullptr)
            s_Registry->pending.push_back(std::make_pair(add, id));
    }
}

void GUIElement::RegisterClass(const char* module)
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<GUIElement>("GUIElement", "", module, kClassID, kTypeIsAbstract));
}

void GUIElement::AddToManager()
{
    GUIElementDetail::Queue(true, GetInstanceID());
}

void GUIElement::RemoveFromManager()
{
    GUIElementDetail::Queue(false, GetInstanceID());
}

void ApplyPendingGUIElements()
{
    GUIElementDetail::Registry* registry = GUIElementDetail::s_Registry;
    if (registry == nullptr)
        return;
    // Replayed in order, so the last change for an ID wins: remove then add leaves it in, add then
    // remove leaves it out. Adding an ID twice or removing an absent one does nothing.
    for (const std::pair<bool, int32_t>& change : registry->pending)
    {
        if (change.first)
            registry->elements.insert(change.second);
        else
            registry->elements.erase(change.second);
    }
    registry->pending.clear();
}

void GetRegisteredGUIElements(dynamic_array<int32_t>& ids)
{
    ids.clear();
    ApplyPendingGUIElements();
    if (GUIElementDetail::Registry* registry = GUIElementDetail::s_Registry)
        for (int32_t id : registry->elements)
            ids.push_back(id);
}

void CreateGUIElementRegistry()
{
    if (GUIElementDetail::s_Registry == nullptr)
        GUIElementDetail::s_Registry = TRELM_NEW(GUIElementDetail::Registry, kMemRenderer)();
}

void DestroyGUIElementRegistry()
{
    if (GUIElementDetail::s_Registry != nullptr)
        TRELM_DELETE(GUIElementDetail::s_Registry, kMemRenderer);
    // Null again, so later changes are dropped and a new registry can be created.
    GUIElementDetail::s_Registry = nullptr;
}

bool HasGUIElementRegistry()
{
    return GUIElementDetail::s_Registry != nullptr;
}
