#pragma once
// What the render-texture layer does when the graphics device is made and destroyed: the GPU
// fence pool (made only when the capabilities report fences) and the back buffer as the first
// active target. Installed once before the device is made; main thread.

void InstallRenderTextureDeviceLifetime();
