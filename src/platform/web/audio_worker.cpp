#include "platform/audio_worker.h"

// The page has one thread, and the tab's audio callbacks run on it whenever
// the editor waits: each nudges the job a step, so no worker thread is needed
// and the page works from any static web server.

namespace {

bool (*job_step)() = nullptr;

}  // namespace

void audio_nudge_worker() {
    if (job_step != nullptr && !job_step()) job_step = nullptr;
}

void audio_start_worker(bool (*step)()) {
    job_step = step;
    audio_nudge_worker();
}

void audio_wait_for_worker() {
    while (job_step != nullptr) audio_nudge_worker();
}
