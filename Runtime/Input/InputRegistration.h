#pragma once
// Registers the time and input managers (module "Core"). Engine start-up, main thread, after
// RegisterCoreModuleTypes and before TypeManager::BuildTypeIndices.

void RegisterInputTypes();
