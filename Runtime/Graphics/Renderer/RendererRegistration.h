#pragma once
// Registers the renderer classes with the type manager. Before the type indices are built.

void RegisterRendererTypes();
