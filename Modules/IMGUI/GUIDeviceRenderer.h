#pragma once
// The IGUIRenderer that draws on the graphics device: the clip level's viewport and projection
// become the device's (view and world identity) and the GUI matrices that snap quads to pixels;
// the clip-texture matrix becomes the pass context's global "trelm_GUIClipTextureMatrix"; each
// quad is a GUI texture draw with its GUI material (textureID 0: the GUI's white texture). With
// no device, a missing texture or a material whose shader is not loaded, a call draws nothing.
// The player installs it while its device runs. Main thread.

class IGUIRenderer;

IGUIRenderer& GetGUIDeviceRenderer();
