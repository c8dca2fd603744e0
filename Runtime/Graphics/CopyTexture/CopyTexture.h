#pragma once
// Copies between textures of one layout on the graphics device, keeping the CPU copies of
// readable textures in step where both sides have one: the whole texture, every mip level of
// one element, one element and level, and a rectangle of one. An element is a cube face, a
// cube-array face (6 x cube + face), an array slice or a depth slice of a 3-D texture. Every
// refusal logs one message naming the values and answers false before anything is copied.
// Main thread; the device copies run in order with other rendering.

class Texture;

bool CopyTexture(Texture* src, Texture* dst);
bool CopyTexture(Texture* src, int srcElement, Texture* dst, int dstElement);
bool CopyTexture(Texture* src, int srcElement, int srcMip, Texture* dst, int dstElement, int dstMip);
bool CopyTexture(Texture* src, int srcElement, int srcMip, int srcX, int srcY, int srcWidth, int srcHeight, Texture* dst, int dstElement, int dstMip, int dstX,
                 int dstY);

// Element srcElement of src drawn into a temporary render texture of dst's format, then copied
// into element dstElement of dst (every level when dst has mips). Sources are 2-D textures and
// cube maps (into a cube map, or a cube-map array where face srcElement is drawn). Needs a device
// that copies from render textures; dst may not be a render texture. The temporary always goes
// back to the pool.
bool ConvertTexture(Texture* src, int srcElement, Texture* dst, int dstElement);
