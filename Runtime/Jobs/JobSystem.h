#pragma once
// Set-up and teardown of the global job queue, its record pools, the background job queue and
// the global batch dispatcher. Main thread, in this order:
//   InitializeJobSystem (engine start-up) ... ShutdownJobSystem ... CleanupJobSystem.

class JobQueue;
class JobBatchDispatcher;

// CreateJobQueue("Job", "Worker", -1), CreateBackgroundJobQueue, CreateGlobalBatchDispatcher.
void InitializeJobSystem();
// Kicks the global batch dispatcher, lets the background workers drain their queue, then stops
// the global workers after their current job. Global jobs scheduled later run on the threads
// that wait for them.
void ShutdownJobSystem();
// Destroys the global batch dispatcher, the background job queue and the global queue.
void CleanupJobSystem();

// workerCount -1: the host's processor count minus 1. Clamped to 1 .. 128.
void CreateJobQueue(const char* namePrefix, const char* nameSuffix, int workerCount);
// Deletes the global queue, then frees every pooled record.
void DestroyJobQueue();
// clamp(requested, or processors - 1 when -1, 0 .. 128), at least 1.
int ComputeJobWorkerCount(int requested, int processorCount);

JobQueue* GetJobQueue();
JobBatchDispatcher* GetGlobalBatchDispatcher();
void CreateGlobalBatchDispatcher();
void DestroyGlobalBatchDispatcher();
