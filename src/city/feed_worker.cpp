#include "city/feed_worker.h"

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

// The sanitizers reserve terabytes of address space for their shadow memory: a helper built with
// them cannot run under an address-space limit.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define GLOAMWATCH_NO_ADDRESS_LIMIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define GLOAMWATCH_NO_ADDRESS_LIMIT 1
#endif
#endif

namespace {

void wakeTheLoop(const FeedWorker& worker) {
    if (worker.wakeLoop >= 0) {
        const uint64_t one = 1;
        // A counter that is already set wakes the loop all the same: a failed write loses nothing.
        [[maybe_unused]] const ssize_t written = write(worker.wakeLoop, &one, sizeof one);
    }
}

// The environment the helper gets: the game's time zone the clock set for itself (the feed's times
// are read in it), the proxies the player set, what the dynamic loader and the sanitizers are told,
// and the test stand-ins' knobs (GW_*); nothing of the session, the display or the bus.
std::vector<std::string> helperEnvironment() {
    static const char* const kept[] = {"TZ", "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                                       "ALL_PROXY", "no_proxy", "NO_PROXY", "LD_PRELOAD", "LD_LIBRARY_PATH",
                                       "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"};
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('='));
        bool keep = name.compare(0, 3, "GW_") == 0 || name.compare(0, 8, "FAKETIME") == 0;
        for (const char* wanted : kept) {
            keep = keep || name == wanted;
        }
        if (keep) {
            environment.push_back(variable);
        }
    }
    return environment;
}

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// How a helper's run ended, as the worker tells it.
enum class HelperEnd { Answered, Failed, TimedOut, Cancelled };

struct HelperRun {
    HelperEnd end = HelperEnd::Failed;
    WorkerOutcome outcome;
};

// Between fork and exec, in a copy of a process with threads: only calls that are safe there.
[[noreturn]] void becomeHelper(const char* path, char* const* argv, char* const* envp, int answer,
                               const HelperLimits& limits) {
    const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (nothing < 0 || dup2(nothing, STDIN_FILENO) < 0 || dup2(answer, STDOUT_FILENO) < 0) {
        _exit(126);
    }
    // Every descriptor but the three, whether its opener asked for close-on-exec or not.
    close_range(3, ~0U, 0);
    const auto limit = [](int resource, long value) {
        const rlimit bound{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
        return setrlimit(resource, &bound) == 0;
    };
    bool bounded = limit(RLIMIT_CORE, 0) && limit(RLIMIT_CPU, limits.cpuSeconds) &&
                   limit(RLIMIT_FSIZE, limits.fileSizeBytes);
#ifndef GLOAMWATCH_NO_ADDRESS_LIMIT
    bounded = bounded && limit(RLIMIT_AS, limits.addressSpaceBytes);
#endif
    // The clock holds its stopping signals for its loop; the helper takes them as any process does.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) {
        sigaction(signal, &plain, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    // A helper whose thread is gone is killed with it, even when the clock is killed outright.
    if (!bounded || sigprocmask(SIG_SETMASK, &none, nullptr) != 0 || prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) {
        _exit(126);
    }
    execve(path, argv, envp);
    _exit(127);
}

long long msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// Starts the helper, reads its answer, at most kMaxWireBytes, and reaps it; kills it when the time
// runs out, when it says too much, or at the closing.
HelperRun runHelper(FeedWorker& worker, std::vector<std::string> arguments, long timeoutMs) {
    HelperRun run;
    if (worker.helperPath.empty()) {
        return run;
    }
    arguments.insert(arguments.begin(), worker.helperPath);
    std::vector<char*> argv = pointersTo(arguments);
    std::vector<std::string> environment = helperEnvironment();
    std::vector<char*> envp = pointersTo(environment);
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return run;
    }
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(worker.mutex);
    if (worker.stopping) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        run.end = HelperEnd::Cancelled;
        return run;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        becomeHelper(worker.helperPath.c_str(), argv.data(), envp.data(), pipeEnds[1], worker.helperLimits);
    }
    worker.helper = pid;
    lock.unlock();
    close(pipeEnds[1]);
    if (pid < 0) {
        close(pipeEnds[0]);
        return run;
    }
    std::string answer;
    bool tooMuch = false;
    bool ended = false;  // the pipe's end: the helper is gone or about to be
    int status = 0;
    bool reaped = false;
    for (;;) {
        if (worker.cancel) {
            run.end = HelperEnd::Cancelled;
            break;
        }
        if (msSince(start) > timeoutMs) {
            run.end = HelperEnd::TimedOut;
            break;
        }
        if (ended) {
            const pid_t gone = waitpid(pid, &status, WNOHANG);
            if (gone == pid) {
                reaped = true;
                break;
            }
            usleep(10 * 1000);
            continue;
        }
        // A tenth of a second at most between two looks at the cancel flag and the clock.
        pollfd wait{pipeEnds[0], POLLIN, 0};
        if (poll(&wait, 1, 100) <= 0) {
            continue;
        }
        char buffer[16384];
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (got <= 0) {
            ended = true;
            continue;
        }
        answer.append(buffer, static_cast<std::size_t>(got));
        if (answer.size() > kMaxWireBytes) {
            tooMuch = true;
            break;
        }
    }
    close(pipeEnds[0]);
    lock.lock();
    worker.helper = -1;
    lock.unlock();
    if (!reaped) {
        // Unreaped until here, the helper's number cannot have gone to another process.
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    if (run.end == HelperEnd::Cancelled || run.end == HelperEnd::TimedOut || tooMuch) {
        return run;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        if (std::optional<WorkerOutcome> decoded = decodeWorkerOutcome(answer)) {
            run.outcome = std::move(*decoded);
            run.end = HelperEnd::Answered;
        }
    }
    return run;
}

// What the worker hands over for a job (a refresh) or a reading, whatever became of the helper: a
// helper that failed leaves the town as it was (ReaderFailed), and the file's stamp as it was before
// the helper ran, so that a file the helper replaced is read again.
WorkerOutcome helperOutcome(FeedWorker& worker, const std::optional<FeedJob>& job, const FeedPaths& paths) {
    FeedReading failed;
    failed.stamp = stampOf(paths.feed);
    const long timeoutMs = job ? job->limits.totalTimeoutMs + worker.helperLimits.marginMs
                               : worker.helperLimits.readTimeoutMs;
    HelperRun run = runHelper(worker, helperArguments(job, paths), timeoutMs);
    // An answer must hold what was asked: a refresh's outcome for a job, a reading always.
    if (run.end == HelperEnd::Answered && run.outcome.reading && run.outcome.refresh.has_value() == job.has_value()) {
        return std::move(run.outcome);
    }
    WorkerOutcome outcome;
    failed.read.problem.fault =
        run.end == HelperEnd::Cancelled ? FeedFault::Abandoned : FeedFault::ReaderFailed;
    outcome.reading = std::move(failed);
    if (job) {
        RefreshOutcome refresh;
        refresh.result = run.end == HelperEnd::Cancelled  ? RefreshResult::Interrupted
                         : run.end == HelperEnd::TimedOut ? RefreshResult::TimedOut
                                                          : RefreshResult::HelperFailed;
        outcome.refresh = std::move(refresh);
    }
    return outcome;
}

void runFeedWorker(const std::shared_ptr<FeedWorker>& shared) {
    FeedWorker& worker = *shared;
    std::unique_lock<std::mutex> lock(worker.mutex);
    for (;;) {
        worker.wake.wait(lock, [&worker] {
            return worker.stopping || worker.job.has_value() || worker.readAsked.has_value();
        });
        if (worker.stopping) {
            break;
        }
        std::optional<FeedJob> job = std::move(worker.job);
        worker.job.reset();
        std::optional<FeedPaths> readAsked = std::move(worker.readAsked);
        worker.readAsked.reset();
        lock.unlock();
        const FeedPaths paths = job ? job->paths : *readAsked;
        WorkerOutcome outcome = helperOutcome(worker, job, paths);
        // The answer's bytes: the heap goes back to its size before.
        malloc_trim(0);
        lock.lock();
        if (outcome.refresh) {
            worker.outcome.refresh = std::move(outcome.refresh);
        }
        worker.outcome.reading = std::move(outcome.reading);
        wakeTheLoop(worker);
    }
    worker.finished = true;
    worker.done.notify_all();
}

}  // namespace

void startFeedWorker(const std::shared_ptr<FeedWorker>& worker) {
    worker->wakeLoop = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    worker->thread = std::thread(runFeedWorker, worker);
}
bool offerFeedJob(FeedWorker& worker, FeedJob job) {
    {
        const std::lock_guard<std::mutex> lock(worker.mutex);
        if (worker.busy || worker.stopping) {
            return false;
        }
        worker.busy = true;
        worker.job = std::move(job);
    }
    worker.wake.notify_one();
    return true;
}

void askFeedReading(FeedWorker& worker, const FeedPaths& paths) {
    {
        const std::lock_guard<std::mutex> lock(worker.mutex);
        if (worker.stopping) {
            return;
        }
        worker.readAsked = paths;
    }
    worker.wake.notify_one();
}

WorkerOutcome takeFeedOutcome(FeedWorker& worker) {
    const std::lock_guard<std::mutex> lock(worker.mutex);
    WorkerOutcome outcome = std::move(worker.outcome);
    worker.outcome = WorkerOutcome{};
    if (outcome.refresh) {
        worker.busy = false;
    }
    return outcome;
}

void drainWorkerWake(FeedWorker& worker) {
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t taken = read(worker.wakeLoop, &count, sizeof count);
}

void stopFeedWorker(FeedWorker& worker) {
    bool finished = false;
    {
        std::unique_lock<std::mutex> lock(worker.mutex);
        worker.stopping = true;
        worker.cancel = true;
        // Killed here rather than at the thread's next look: nothing of ours outlives the clock.
        if (worker.helper > 0) {
            kill(worker.helper, SIGKILL);
        }
        worker.wake.notify_one();
        if (!worker.thread.joinable()) {
            return;
        }
        finished = worker.done.wait_for(lock, std::chrono::milliseconds(kWorkerStopWaitMs),
                                        [&worker] { return worker.finished; });
    }
    if (!finished) {
        // Its record and its descriptor stay for it: it may still write the descriptor.
        worker.thread.detach();
        return;
    }
    worker.thread.join();
    if (worker.wakeLoop >= 0) {
        close(worker.wakeLoop);
        worker.wakeLoop = -1;
    }
}
