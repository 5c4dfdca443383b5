#include "platform/audio_worker.h"

#include "platform/web/audio_worker_step.h"

// The page has one thread, and the tab's audio callbacks run on it whenever
// the editor waits: they take the job's steps, so no worker thread is needed
// and the page works from any static web server.

namespace {

bool (*job_step)() = nullptr;

}  // namespace

void step_audio_worker() {
    if (job_step != nullptr && !job_step()) job_step = nullptr;
}

void audio_start_worker(bool (*step)()) {
    job_step = step;
    step_audio_worker();
}

void audio_nudge_worker() { step_audio_worker(); }

void audio_wait_for_worker() {
    while (job_step != nullptr) step_audio_worker();
}
