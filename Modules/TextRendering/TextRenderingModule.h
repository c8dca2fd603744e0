#pragma once
// The text rendering module's classes: Font (128, module "TextRendering") with the dynamic
// fonts' start and stop (FreeType) as its class hooks, and TextMesh (102), registered before the
// type numbering; and its interface (ITextRendering), published while the module is loaded, with
// the text-mesh cache aged once a frame and flushed when a font texture is rebuilt (every text
// mesh then laid out again), a scene load is integrated, the graphics layer resets its resources
// (after every font texture is reset) or the module unloads.

#include "Runtime/Interfaces/ModuleDescriptor.h"

// Its row of the module table: the classes.
extern const ModuleDescriptor kTextRenderingModule;

struct ModuleFrame;

void RegisterTextRenderingTypes();
void LoadTextRenderingModule();
void UnloadTextRenderingModule();
// The frame's collection of the text meshes not asked for within their age.
void CollectTextMeshes(const ModuleFrame& frame);
