#pragma once
// The text rendering module's classes: Font (128, module "TextRendering") with the dynamic
// fonts' start and stop (FreeType) as its class hooks. Before the type numbering.

#include "Runtime/Interfaces/ModuleDescriptor.h"

// Its row of the module table: the classes.
extern const ModuleDescriptor kTextRenderingModule;

void RegisterTextRenderingTypes();
