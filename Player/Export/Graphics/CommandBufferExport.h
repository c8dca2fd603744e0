#pragma once
// The internal calls of TrelmEngine.Rendering.CommandBuffer over the native buffer the script
// object's first field holds (one reference of its count): made, named, recorded into and
// released. A null receiver or a released buffer raises NullReferenceException; a null mesh or
// material of a draw ArgumentNullException; the recording refuses bad values with its own errors.
// Main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetCommandBufferBindings();
