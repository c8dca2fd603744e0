#pragma once
// The checks and the element copy that the copy forms and the conversion share. Each refusal
// logs its message and answers false.

class Texture;

namespace CopyTextureDetail
{
    // Both present, render textures created.
    bool ValidateObjects(Texture* src, Texture* dst);
    // ValidateObjects, then mips and elements in range and not one element of one texture.
    bool ValidateElements(Texture* src, int srcElement, int srcMip, Texture* dst, int dstElement, int dstMip);
    // One level of one element on the device.
    void DeviceCopyElement(Texture& src, int srcElement, int srcMip, Texture& dst, int dstElement, int dstMip);
}
