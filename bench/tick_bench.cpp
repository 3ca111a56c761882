// What one Tick costs, against the least any repaint can cost: filling the widest window and
// flipping it. Headless, from the repository root, with the program's own start-up and a clock
// that moves 250 ms per Tick so that the texts change as they do in use.
//
//   gloamwatch_bench [benchmark flags]   the four cases, timed by Google Benchmark
//   gloamwatch_bench --ticks=N CASE      N Ticks of one case and nothing timed, for callgrind;
//                                        CASE is collapsed, city_40, city_1000 or floor
//   gloamwatch_bench --heavy=CASE        the Ticks of the city panel over one crafted feed within
//                                        the size cap, and the peak resident memory of this
//                                        process; CASE is bank_60000, bank_136000,
//                                        citizens_100000 or padding (one case per process, so
//                                        that the peak is that case's own)
#include "app/app_state.h"
#include "app/main_loop.h"
#include "app/startup.h"
#include "city/town_reading.h"
#include "city/feed_stamp.h"
#include "city/feed_worker.h"
#include "test_support.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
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

// A second per Tick: every Tick is then a frame that changes, the digits' turn.
constexpr int64_t kTickStepMs = 1000;
constexpr int kWideWidth = 968;
constexpr int kHeight = 480;
// Glyph caches and the first reads of every file settle within a second of Ticks.
constexpr int kWarmUpTicks = 4;

const char* const kSampleFeed = "tools/sample/city_fr.xml";
constexpr int kSampleCitizens = 40;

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
        // The feed's helper reads the file in a process of its own: its reading is taken in first,
        // as a player's clock has it a moment after start-up.
        awaitFeedReading(*state);
        for (int i = 0; i < kWarmUpTicks; ++i) {
            tick();
        }
        // On a loaded machine the helper may not have read the feed within the warm-up's Ticks.
        awaitFeedReading(*state, 60);
        tick();
        // A feed that did not read would leave only the three hint lines to draw, and time nothing.
        const int citizens = shape == Case::City1000 ? 1000 : kSampleCitizens;
        if (state->city.town.status != TownStatus::Ready ||
            state->city.town.citizenCount != citizens) {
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

// The crafted feeds: each as small as an attacker would make it, and in two variants that differ in
// the town's water, so that a reader which kept what it last read by the bytes alone still has to
// read each change anew.

const char* const kSampleCityWater = "water=\"73\"";
constexpr int kSampleCityWaterValue = 73;

std::string withCityWater(std::string feed, int water) {
    const std::size_t at = feed.find(kSampleCityWater);
    if (at == std::string::npos) {
        throw std::runtime_error("the sample feed has no town water of 73");
    }
    return feed.replace(at, std::string(kSampleCityWater).size(), "water=\"" + std::to_string(water) + "\"");
}

// Bank items of no more than a category and a count, Food and Drug in turn, after the sample's own.
std::string feedWithFoodAndDrug(const std::string& sample, int count) {
    const std::string close = "    </bank>";
    const std::size_t at = sample.find(close);
    if (at == std::string::npos) {
        throw std::runtime_error("the sample feed has no bank");
    }
    std::string items;
    items.reserve(static_cast<std::size_t>(count) * 30);
    for (int i = 0; i < count; ++i) {
        items += i % 2 == 0 ? "<item cat=\"Food\" count=\"1\"/>\n" : "<item cat=\"Drug\" count=\"1\"/>\n";
    }
    return sample.substr(0, at) + items + sample.substr(at);
}

// The sample with a comment that fills the file to the cap exactly, the largest a reader takes.
std::string feedPaddedToTheCap(const std::string& sample) {
    const std::string root = "<hordes>\n";
    const std::size_t at = sample.find(root);
    if (at == std::string::npos) {
        throw std::runtime_error("the sample feed has no <hordes> root");
    }
    const std::string open = "<!--";
    const std::string close = "-->\n";
    const std::size_t fill = static_cast<std::size_t>(kFeedSizeLimit) - sample.size() - open.size() - close.size();
    std::string padding(fill, ' ');
    for (std::size_t i = 99; i < fill; i += 100) {
        padding[i] = '\n';
    }
    const std::size_t after = at + root.size();
    return sample.substr(0, after) + open + padding + close + sample.substr(after);
}

// The number that follows a report line's label, as in "- Regain de PA : 136018 objets".
long numberIn(const std::string& line, const std::string& label) {
    if (line.rfind(label, 0) != 0) {
        return -1;
    }
    return std::strtol(line.c_str() + label.size(), nullptr, 10);
}

const char* const kFoodAndDrugLabel = "- Regain de PA : ";
const char* const kWaterLabel = "- ";

struct HeavyCase {
    std::string name;
    int foodAndDrugItems = 0;  // added to the sample's bank
    int citizens = 0;          // 0: the sample's own
    bool padded = false;       // a comment fills the file to the cap
};

HeavyCase heavyCase(const std::string& name) {
    if (name == "bank_60000") {
        return {name, 60000, 0, false};
    }
    if (name == "bank_136000") {
        return {name, 136000, 0, false};
    }
    if (name == "citizens_100000") {
        return {name, 0, 100000, false};
    }
    if (name == "padding") {
        return {name, 0, 0, true};
    }
    throw std::runtime_error("unknown heavy case " + name +
                             " (bank_60000, bank_136000, citizens_100000, padding)");
}

std::string heavyFeed(const HeavyCase& shape, const std::string& sample, int variant) {
    const std::string town = withCityWater(sample, 1000 + variant);
    std::string feed;
    if (shape.foodAndDrugItems > 0) {
        feed = feedWithFoodAndDrug(town, shape.foodAndDrugItems);
    } else if (shape.citizens > 0) {
        feed = feedWithCitizens(town, shape.citizens);
    } else if (shape.padded) {
        feed = feedPaddedToTheCap(town);
    }
    if (feed.size() > static_cast<std::size_t>(kFeedSizeLimit)) {
        throw std::runtime_error("the " + shape.name + " feed is " + std::to_string(feed.size()) +
                                 " bytes, over the cap of " + std::to_string(kFeedSizeLimit));
    }
    return feed;
}

// What the report must show once the variant has been read: the town's water of the variant, and
// the case's own figure, so that a feed refused (too large, unparsable) or not read again cannot
// pass for a cheap Tick.
struct Expected {
    long water = 0;
    long foodAndDrug = 0;
    int citizens = 0;
};

void checkRead(const CityState& city, const Expected& expected, const std::string& name) {
    const TownLines report = shownLines(city);
    std::string problem;
    if (city.town.status != TownStatus::Ready) {
        problem = "the feed was not read as a town (" + report.messageLines[0] + ")";
    } else if (numberIn(report.waterLine, kWaterLabel) != expected.water) {
        problem = "the water line reads \"" + report.waterLine + "\", not " + std::to_string(expected.water);
    } else if (numberIn(report.bankLines[0], kFoodAndDrugLabel) != expected.foodAndDrug) {
        problem = "the bank line reads \"" + report.bankLines[0] + "\", not " +
                  std::to_string(expected.foodAndDrug);
    } else if (city.town.citizenCount != expected.citizens) {
        problem = "the town has " + std::to_string(city.town.citizenCount) + " citizens, not " +
                  std::to_string(expected.citizens);
    }
    if (!problem.empty()) {
        throw std::runtime_error(name + ": " + problem);
    }
}

// The file replaced as the program's own download replaces it: written beside, then renamed over.
// The copy goes through the kernel, so that the feed's bytes never count in this process's memory.
void replaceFeed(const std::filesystem::path& variant, const std::string& path) {
    const std::string written = path + ".bench";
    std::filesystem::copy_file(variant, written, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::rename(written, path);
}

// The two variants of a case, written by a process of their own (this program again, with
// --write-feed): built here, their few copies of up to 4 MiB would raise the very peak measured.
std::array<std::filesystem::path, 2> writeVariants(const HeavyCase& shape, const std::filesystem::path& sample,
                                                   const std::filesystem::path& folder) {
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    std::array<std::filesystem::path, 2> paths;
    for (int variant = 0; variant < 2; ++variant) {
        paths[variant] = folder / ("variant" + std::to_string(variant) + ".xml");
        const std::string command = "'" + self.string() + "' '--write-feed=" + shape.name + "' " +
                                    std::to_string(variant) + " '" + sample.string() + "' '" +
                                    paths[variant].string() + "'";
        if (std::system(command.c_str()) != 0 || !std::filesystem::exists(paths[variant])) {
            throw std::runtime_error("could not write the " + shape.name + " feed");
        }
    }
    return paths;
}

int writeFeed(const std::string& name, int variant, const std::string& samplePath, const std::string& path) {
    const std::string sample = readFile(samplePath);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << heavyFeed(heavyCase(name), sample, variant);
    return out.flush() ? 0 : 1;
}

// This thread's CPU time: the Tick runs on it, and the audio thread's mixing stays out.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct TickCost {
    double wallMs = 0;
    double cpuMs = 0;
};

TickCost timedTick(RunningClock& clock) {
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = threadCpuMs();
    clock.tick();
    TickCost cost;
    cost.cpuMs = threadCpuMs() - cpuStart;
    cost.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
    return cost;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct CostSummary {
    std::vector<double> wall, cpu;
    void add(const TickCost& cost) {
        wall.push_back(cost.wallMs);
        cpu.push_back(cost.cpuMs);
    }
    double spentMs() const {
        double total = 0;
        for (double ms : wall) {
            total += ms;
        }
        return total;
    }
    void print(const char* prefix) const {
        std::printf(" %s_n=%zu %s_wall_ms=%.3f %s_cpu_ms=%.3f %s_wall_max_ms=%.3f %s_cpu_max_ms=%.3f", prefix,
                    wall.size(), prefix, median(wall), prefix, median(cpu), prefix,
                    *std::max_element(wall.begin(), wall.end()), prefix,
                    *std::max_element(cpu.begin(), cpu.end()));
    }
};

// The peak resident set of this process so far, in MiB.
double peakResidentMib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;  // given in kB
        }
    }
    throw std::runtime_error("no VmHWM in /proc/self/status");
}

// The feed is read from the first Tick after it changes, over as many Ticks as it takes; the Ticks
// after that see the same file, which a reader may keep (its identity unchanged) instead of reading
// it again.
// Each series stops early once it has taken this long, so that a feed costing seconds per Tick
// still gives figures within a minute or two.
constexpr int kMaxChanges = 5;
constexpr int kMaxReadingTicks = 1000;
constexpr int kMinSteadyTicks = 3;
constexpr int kMaxSteadyTicks = 20;
constexpr double kSeriesBudgetMs = 5000;

int runHeavy(const std::string& name) {
    const HeavyCase shape = heavyCase(name);
    // Started over the sample town with the city panel open, as a player who looks at the panel.
    RunningClock clock(Case::City40);
    const std::array<std::filesystem::path, 2> variants =
        writeVariants(shape, clock.workDir.previous / kSampleFeed, clock.workDir.dir);
    const TownLines report = shownLines(clock.state->city);
    Expected expected;
    expected.foodAndDrug = numberIn(report.bankLines[0], kFoodAndDrugLabel) + shape.foodAndDrugItems;
    expected.citizens = shape.citizens > 0 ? shape.citizens : kSampleCitizens;
    const long sampleWater = numberIn(report.waterLine, kWaterLabel);
    const double mibBefore = peakResidentMib();
    const std::string& path = clock.state->city.paths.feed;

    CostSummary changed;
    int variant = 0;
    int changes = 0;
    do {
        replaceFeed(variants[variant], path);
        // A large feed is read over several Ticks, the town before it shown meanwhile: each of
        // these Ticks counts, up to the one that shows the new town.
        // The worker reads it; the loop's Ticks go on, each measured, until one takes the reading in.
        const FeedStamp stamp = stampOf(path);
        int ticks = 0;
        do {
            changed.add(timedTick(clock));
            ++ticks;
            if (clock.state->city.feedStamp != stamp) {
                waitForWake(*clock.state, 100);
                drainWorkerWake(*clock.state->city.worker);
            }
        } while (clock.state->city.feedStamp != stamp && ticks < kMaxReadingTicks);
        ++changes;
        expected.water = sampleWater - kSampleCityWaterValue + 1000 + variant;
        checkRead(clock.state->city, expected, name);
        variant = 1 - variant;
    } while (changes < kMaxChanges && changed.spentMs() < kSeriesBudgetMs);

    CostSummary steady;
    while (static_cast<int>(steady.wall.size()) < kMinSteadyTicks ||
           (static_cast<int>(steady.wall.size()) < kMaxSteadyTicks && steady.spentMs() < kSeriesBudgetMs)) {
        steady.add(timedTick(clock));
    }
    expected.water = sampleWater - kSampleCityWaterValue + 1000 + (1 - variant);
    checkRead(clock.state->city, expected, name);

    std::printf("heavy %s bytes=%ju", name.c_str(),
                static_cast<std::uintmax_t>(std::filesystem::file_size(variants[0])));
    changed.print("first");
    steady.print("steady");
    std::printf(" peak_mib=%.1f before_mib=%.1f\n", peakResidentMib(), mibBefore);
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
    const std::string writeFlag = "--write-feed=";
    if (argc == 5 && std::string(argv[1]).rfind(writeFlag, 0) == 0) {
        return writeFeed(argv[1] + writeFlag.size(), std::atoi(argv[2]), argv[3], argv[4]);
    }
    const std::string heavyFlag = "--heavy=";
    if (argc == 2 && std::string(argv[1]).rfind(heavyFlag, 0) == 0) {
        try {
            return runHeavy(argv[1] + heavyFlag.size());
        } catch (const std::exception& problem) {
            std::fprintf(stderr, "%s\n", problem.what());
            return 2;
        }
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
