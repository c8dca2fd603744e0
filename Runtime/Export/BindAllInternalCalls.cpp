// The one list of the areas that bind internal calls.
//
// To add an area: write its Bind_<Class>_<Method> functions and its table of (full signature,
// function) rows in its own file under Runtime/Export/<Area>/ (or Modules/<Module>/ScriptBindings/),
// with a Get<Area>Bindings() answering the table and a Register<Area>Bindings() binding it; then
// add its line to kAreas below and its Part's signatures to the registration check
// (InternalCallRegistrationTests.cpp).
#include "Runtime/Export/BindAllInternalCalls.h"

#include "Runtime/Export/Input/InputExport.h"
#include "Runtime/Export/InternalCallBindings.h"
#include "Runtime/Export/Resources/ResourcesExport.h"
#include "Runtime/Export/SceneManager/AsyncOperationExport.h"
#include "Runtime/Export/SceneManager/SceneManagerExport.h"
#include "Runtime/Export/Scripting/GameObjectExport.h"
#include "Runtime/Export/Scripting/MonoBehaviourExport.h"
#include "Runtime/Export/Transform/TransformExport.h"

namespace
{
    struct InternalCallArea
    {
        bool (*registerBindings)();
        const InternalCallBindingTable& (*getBindings)();
    };

    const InternalCallArea kAreas[] = {
        {&RegisterGameObjectBindings, &GetGameObjectBindings},
        {&RegisterSceneManagerBindings, &GetSceneManagerBindings},
        {&RegisterAsyncOperationBindings, &GetAsyncOperationBindings},
        {&RegisterResourcesBindings, &GetResourcesBindings},
        {&RegisterTransformBindings, &GetTransformBindings},
        {&RegisterMonoBehaviourBindings, &GetMonoBehaviourBindings},
        {&RegisterInputBindings, &GetInputBindings},
    };
}

bool BindAllInternalCalls()
{
    bool allBound = true;
    for (const InternalCallArea& area : kAreas)
        allBound = area.registerBindings() && allBound;
    return allBound;
}

size_t GetInternalCallAreaCount()
{
    return sizeof(kAreas) / sizeof(kAreas[0]);
}

const InternalCallBindingTable& GetInternalCallArea(size_t index)
{
    return kAreas[index].getBindings();
}
