#pragma once
// The upload pipeline's step with the current quality level's time slice and ring settings
// (the defaults without quality settings); the device runs it on the render thread. Nothing
// without a device. Main thread: the player loop's frame and the preload manager's steps.
void RunAsyncUploadTimeSlice();
