#pragma once
// Registers the frame-manager classes of this area (module "Core"). Engine start-up, main
// thread, after RegisterCoreModuleTypes and before TypeManager::BuildTypeIndices.

void RegisterGameCodeTypes();
