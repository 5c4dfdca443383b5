#pragma once
// Where the sound driver's job runs. A job is a step that moves what it can
// between the device's ring and a file without waiting, and answers whether
// the job goes on. On the desktop the steps run on a thread of their own, one
// a millisecond while the ring is full or draining; in the browser, whose
// page has one thread, the audio device's callbacks run a step each time they
// have moved their bytes.

// One job at a time; where there is no thread, its first step runs at once.
void audio_start_worker(bool (*step)());
// A step now where the worker has no thread: after a device's callback has
// moved its bytes, and after a stop, so that it takes effect at once.
// Nothing on the desktop, whose thread steps by itself.
void audio_nudge_worker();
// Until the last job's steps have ended: only once it is done or stopped.
void audio_wait_for_worker();
