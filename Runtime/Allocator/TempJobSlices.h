#pragma once
// For a thread about to sleep (a job worker): it leaves its open slice in each of the memory
// manager's job allocators, so that the block it last took memory from can be reused while it
// sleeps (a slice keeps its block from being reset). Its next allocation opens a new slice.
void LeaveTempJobSlices();
