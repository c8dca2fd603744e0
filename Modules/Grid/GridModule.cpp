/*
 * Describes the grid module as one constant row: its name, its rank, the component pairs that tie
 * its classes to Transform, and the function that registers its types when called through the row.
 */
#include "Modules/Grid/GridModule.h"

#include "Modules/Grid/Public/Grid.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Misc/ComponentRequirement.h"

#include <iterator>

namespace
{
    const ComponentRequirementPair kGridPairs[] = { { "Grid", "Transform" }, { "Grid", "Transform" }, { "GridLayout", "Transform" } };
}

const ModuleDescriptor kGridModule = {.name = "Grid",
                                      .linkedRank = 3,
                                      .requirements = kGridPairs,
                                      .requirementCount = std::size(kGridPairs),
                                      .registerTypes = &RegisterGridTypes};

void RegisterGridTypes()
{
    TypeManager& types = GetTypeManager();
    // Flagged abstract, unlike Grid, which the layout tests create directly from code.
    types.RegisterType(MakeObjectTypeRegistration<GridLayout>("GridLayout", "", "Grid", 1742807556, kTypeIsAbstract));
    types.RegisterType(MakeObjectTypeRegistration<Grid>("Grid", "", "Grid", 156049354));
}
