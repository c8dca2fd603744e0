#pragma once
// The base module's registration routine: the message parameter types first, then the base
// module's classes with module "Core". Engine start-up, main thread, before
// TypeManager::BuildTypeIndices. Object itself is registered by Object::StaticInitialize.

void RegisterCoreModuleTypes();
