#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace qserver {

struct Services;

// The AI card jobs of POST /v1/card/ai/file run here: their parts finish
// `partMs` apart on the service's clock, and a finished job adds its cards
// to the deck. Status requests move them too, so a test's clock decides.
namespace ai_file_jobs {

// Moves every running job on to the service's clock.
void advance(Services &services);
// Jobs still running when the service last stopped (or was killed) end as
// "JOB_INTERRUPTED" and give their units back.
void interruptLeftovers(Services &services);

}  // namespace ai_file_jobs

// The worker that moves the jobs while nobody asks.
class AiFileJobRunner {
public:
    explicit AiFileJobRunner(Services &services);
    ~AiFileJobRunner();
    void stop();

private:
    Services &_services;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stopping = false;
    std::thread _thread;
};

}  // namespace qserver
