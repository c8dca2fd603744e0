#pragma once
// Registers the graphics classes with the type manager. Before the type indices are built.

void RegisterGraphicsTypes();
