// What one Tick costs, against the least any repaint can cost: filling the widest window and
// flipping it. Headless, from the repository root, with the program's own start-up and a clock
// that moves 250 ms per Tick so that the texts change as they do in use.
//
//   gloamwatch_bench [benchmark flags]   the four cases, timed by Google Benchmark
//   gloamwatch_bench --ticks=N CASE      N Ticks of one case and nothing timed, for callgrind;
//                                        CASE is collapsed, city_40, city_1000 or floor
#include "app/app_state.h"
#include "app/main_loop.h"
#include "app/startup.h"
#include "test_support.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int64_t kTickStepMs = 250;
constexpr int kWideWidth = 968;
constexpr int kHeight = 480;
// Glyph caches and the first reads of every file settle within a second of Ticks.
constexpr int kWarmUpTicks = 4;

const char* const kSampleFeed = "tools/sample/city_fr.xml";

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The sample town with its citizens taken over and over until there are `count` of them. The names
// keep the sample's lengths and accents, so that the panel draws lines like those of the sample and
// what grows with the count is the feed alone.
std::string feedWithCitizens(const std::string& sample, int count) {
    const std::string open = "<citizens>";
    const std::string close = "</citizens>";
    const std::size_t from = sample.find(open);
    const std::size_t to = sample.find(close);
    if (from == std::string::npos || to == std::string::npos) {
        throw std::runtime_error("the sample feed has no citizens");
    }
    std::vector<std::string> lines;
    std::istringstream listed(sample.substr(from + open.size(), to - from - open.size()));
    for (std::string line; std::getline(listed, line);) {
        if (line.find("<citizen ") != std::string::npos) {
            lines.push_back(line);
        }
    }
    if (lines.empty()) {
        throw std::runtime_error("the sample feed has no citizens");
    }
    std::string citizens = open + "\n";
    for (int i = 0; i < count; ++i) {
        citizens += lines[static_cast<std::size_t>(i) % lines.size()] + "\n";
    }
    return sample.substr(0, from) + citizens + "    " + sample.substr(to);
}

enum class Case { Collapsed, City40, City1000 };

// The clock started in a working directory of its own, with the feed of the case in data/. With the
// panel collapsed the sample town is there too, as for any player who has opened the panel once:
// the feed is read at every Tick whether the panel shows it or not.
struct RunningClock {
    ScopedWorkDir workDir;
    std::unique_ptr<AppState> state;

    explicit RunningClock(Case shape) {
        const std::string sample = readFile(workDir.previous / kSampleFeed);
        std::ofstream(workDir.dir / kCityFeedFile, std::ios::binary)
            << (shape == Case::City1000 ? feedWithCitizens(sample, 1000) : sample);
        state = startHeadless(onAPlainDay(10, 20, 30));
        if (shape != Case::Collapsed) {
            showPanel(*state, PanelMode::City);
        }
        for (int i = 0; i < kWarmUpTicks; ++i) {
            tick();
        }
        // A feed that did not read would leave only the three hint lines to draw, and time nothing.
        const int citizens = shape == Case::City1000 ? 1000 : 40;
        if (state->city.cityReport.status != ReportStatus::Ready ||
            state->city.cityReport.citizenCount != citizens) {
            throw std::runtime_error("the feed of the case was not read as a town of " +
                                     std::to_string(citizens) + " citizens");
        }
    }
    ~RunningClock() { shutDown(*state); }
    RunningClock(const RunningClock&) = delete;
    RunningClock& operator=(const RunningClock&) = delete;

    void tick() {
        stepTestClock(state->clock, kTickStepMs);
        runTick(*state);
    }
};

// The floor: the widest window, filled with the ground colour and flipped, nothing else.
struct BareWindow {
    SDL_Surface* screen = nullptr;
    Uint32 ground = 0;

    BareWindow() {
        SDL_Init(SDL_INIT_VIDEO);
        screen = SDL_SetVideoMode(kWideWidth, kHeight, 32, SDL_HWSURFACE);
        if (screen == nullptr) {
            throw std::runtime_error(std::string("no video mode: ") + SDL_GetError());
        }
        ground = SDL_MapRGB(screen->format, 70, 5, 5);
    }
    ~BareWindow() { SDL_Quit(); }
    BareWindow(const BareWindow&) = delete;
    BareWindow& operator=(const BareWindow&) = delete;

    void frame() {
        SDL_FillRect(screen, nullptr, ground);
        SDL_Flip(screen);
    }
};

void timeTicks(benchmark::State& timing, Case shape) {
    RunningClock clock(shape);
    for (auto _ : timing) {
        clock.tick();
    }
}

void BM_TickCollapsed(benchmark::State& timing) { timeTicks(timing, Case::Collapsed); }
void BM_TickCity40(benchmark::State& timing) { timeTicks(timing, Case::City40); }
void BM_TickCity1000(benchmark::State& timing) { timeTicks(timing, Case::City1000); }

void BM_Floor(benchmark::State& timing) {
    BareWindow window;
    for (auto _ : timing) {
        window.frame();
    }
}

BENCHMARK(BM_TickCollapsed)->Name("tick_collapsed")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickCity40)->Name("tick_city_40")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickCity1000)->Name("tick_city_1000")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor)->Name("floor")->Unit(benchmark::kMillisecond);

// Callgrind counts only inside these two (--toggle-collect='*measured*'), so that start-up and
// warm-up stay out of the instructions per Tick.
[[gnu::noinline]] void measuredTicks(RunningClock& clock, int count) {
    for (int i = 0; i < count; ++i) {
        clock.tick();
    }
}

[[gnu::noinline]] void measuredFrames(BareWindow& window, int count) {
    for (int i = 0; i < count; ++i) {
        window.frame();
    }
}

int runFixedTicks(int count, const std::string& name) {
    if (name == "floor") {
        BareWindow window;
        window.frame();
        measuredFrames(window, count);
        return 0;
    }
    Case shape;
    if (name == "collapsed") {
        shape = Case::Collapsed;
    } else if (name == "city_40") {
        shape = Case::City40;
    } else if (name == "city_1000") {
        shape = Case::City1000;
    } else {
        std::fprintf(stderr, "unknown case %s (collapsed, city_40, city_1000, floor)\n", name.c_str());
        return 2;
    }
    RunningClock clock(shape);
    measuredTicks(clock, count);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    const std::string ticksFlag = "--ticks=";
    if (argc == 3 && std::string(argv[1]).rfind(ticksFlag, 0) == 0) {
        return runFixedTicks(std::atoi(argv[1] + ticksFlag.size()), argv[2]);
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
