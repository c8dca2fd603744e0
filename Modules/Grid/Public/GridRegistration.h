#pragma once
// The grid module's classes: GridLayout (abstract) and Grid, module "Grid". Before the type
// numbering.

void RegisterGridTypes();
