#pragma once
// What the render-texture layer does when the graphics device is made and destroyed: the GPU
// fence pool (made only when the capabilities report fences) and the back buffer as the first
// active target; and what a device making a surface to be allocated with the VR device gets from
// it (the texture the loaded VR device hands over). Installed once before the device is made;
// main thread.

void InstallRenderTextureDeviceLifetime();
