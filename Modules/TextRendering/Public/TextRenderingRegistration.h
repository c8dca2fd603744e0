#pragma once
// The text rendering module's classes: Font (128, module "TextRendering") with the dynamic
// fonts' start and stop as its class hooks. Before the type numbering.

void RegisterTextRenderingTypes();
