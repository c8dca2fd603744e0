#include "Modules/Grid/GridModule.h"

#include "Modules/Grid/Public/Grid.h"
#include "Runtime/BaseClasses/ObjectFactory.h"

const ModuleDescriptor kGridModule = {.name = "Grid", .registerTypes = &RegisterGridTypes};

void RegisterGridTypes()
{
    TypeManager& types = GetTypeManager();
    types.RegisterType(MakeObjectTypeRegistration<GridLayout>("GridLayout", "", "Grid", 1742807556, kTypeIsAbstract));
    types.RegisterType(MakeObjectTypeRegistration<Grid>("Grid", "", "Grid", 156049354));
}
