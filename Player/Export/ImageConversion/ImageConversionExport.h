#pragma once
// The internal calls of TrelmEngine.ImageConversion: a texture encoded as JPEG into a new byte
// array, and PNG or JPEG bytes loaded into a texture and uploaded. Main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetImageConversionBindings();
