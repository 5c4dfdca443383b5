#include "platform/audio_worker.h"

#include <chrono>
#include <thread>

namespace {

constexpr auto worker_nap = std::chrono::milliseconds(1);

// Never destroyed: a joinable thread destroyed when the program ends would
// abort it, and the program can end from anywhere.
std::thread& worker() {
    static std::thread* const thread = new std::thread();
    return *thread;
}

void run_steps(bool (*step)()) {
    while (step()) std::this_thread::sleep_for(worker_nap);
}

}  // namespace

void audio_start_worker(bool (*step)()) {
    audio_wait_for_worker();
    worker() = std::thread(run_steps, step);
}

void audio_nudge_worker() {}

void audio_wait_for_worker() {
    if (worker().joinable()) worker().join();
}
