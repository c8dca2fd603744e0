/*
 * Ties the input system to the engine's module table. Loading builds the interface object and
 * publishes it, and the update cells then drive NativeInputSystem once per call until unloading
 * withdraws the object. One static pointer both owns the object and tells whether the module is
 * loaded, so load, unload and the updates all test it first.
 */
#include "Player/Input/InputModule.h"

#include "Player/Input/InputModuleInterfaceImpl.h"
#include "Player/Input/NativeInputSystem.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

#include <iterator>
#include <new>

namespace
{
    InputModuleInterfaceImpl* s_Interface = nullptr;

    void UpdateInFrame(uint32_t updateType, const ModuleFrame& frame)
    {
        if (s_Interface == nullptr)
            return;
        // Focus is stored before the update so that a focus query made during it answers for this
        // frame, not the previous one.
        NativeInputSystem::SetPlayerFocused(frame.playerFocused);
        NativeInputSystem::Update(updateType);
    }

    void FixedUpdateCell(const ModuleFrame& frame) { UpdateInFrame(kNativeInputUpdateFixed, frame); }
    void DynamicUpdateCell(const ModuleFrame& frame) { UpdateInFrame(kNativeInputUpdateDynamic, frame); }
    // Not listed in kCells: it is hooked to the descriptor's frameStarted instead.
    void BeforeRenderCell(const ModuleFrame& frame) { UpdateInFrame(kNativeInputUpdateBeforeRender, frame); }

    const ModuleCell kCells[] = {
        {"FixedUpdate/NewInputFixedUpdate", &FixedUpdateCell},
        {"PreUpdate/NewInputUpdate", &DynamicUpdateCell},
    };

    const void* InterfaceSlot() { return GetIInput(); }
}

const ModuleDescriptor kInputModule = {.name = "Input",
                                       .linkedRank = 18,
                                       .load = &InitializeInputModule,
                                       .unload = &CleanupInputModule,
                                       .interfaceSlot = &InterfaceSlot,
                                       .cells = kCells,
                                       .cellCount = std::size(kCells),
                                       .frameStarted = &BeforeRenderCell};

void InitializeInputModule()
{
    if (s_Interface != nullptr)
        return;
    // Memory and construction are separate steps here, so cleanup has to run the destructor itself
    // and free under the same kMemInput label.
    void* memory = TRELM_MALLOC_ALIGNED(kMemInput, sizeof(InputModuleInterfaceImpl), 16);
    s_Interface = new (memory) InputModuleInterfaceImpl();
    SetIInput(s_Interface);
}

void CleanupInputModule()
{
    if (s_Interface == nullptr)
        return;
    // The slot is emptied before the object dies, so GetIInput does not hand out a destroyed
    // interface.
    SetIInput(nullptr);
    s_Interface->~InputModuleInterfaceImpl();
    TRELM_FREE(kMemInput, s_Interface);
    s_Interface = nullptr;
}
