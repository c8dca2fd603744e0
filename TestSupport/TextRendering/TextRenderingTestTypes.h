#pragma once
// The classes a font test program registers at start-up: the font (its hooks start FreeType),
// texture, material, mesh and mesh filter classes and the miscellaneous ones they need.

void RegisterTextRenderingTestTypes();
