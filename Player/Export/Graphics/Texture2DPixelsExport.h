#pragma once
// The pixel calls of TrelmEngine.Texture2D: single pixels, rectangles of colours and bilinear
// samples of the CPU copy, the read-back of the active render target into it, and the upload
// (Apply). A null or destroyed texture raises NullReferenceException; every other failure is
// logged by the pixel access and leaves the pixels as they were. Main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetTexture2DPixelsBindings();
