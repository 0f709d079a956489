#include "BenchMain.h"

#include <cstdio>
#include <cstring>
#include <map>

namespace {

// Keeps each benchmark's time per iteration and counters (the median of its repetitions, or
// its one run) while the console reporter prints as usual.
class RecordingReporter final : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    std::map<std::string, std::string> units;
    std::map<std::string, std::map<std::string, double>> counters;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || !(median || run.run_type == Run::RT_Iteration))
                continue;
            const std::string name = run.run_name.str();
            times[name] = run.GetAdjustedRealTime();
            units[name] = benchmark::GetTimeUnitString(run.time_unit);
            for (const auto& [counter, value] : run.counters)
                counters[name][counter] = value.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// A figure as it is printed: its time with the unit, or its counter.
std::string shown(double value, const std::string& unit)
{
    char text[64];
    if (unit == "peak_bytes")
        std::snprintf(text, sizeof text, "%.1f MB", value / 1e6);
    else if (unit == "round_trips")
        std::snprintf(text, sizeof text, "%.1f trips", value);
    else
        std::snprintf(text, sizeof text, "%.3f %s", value, unit.c_str());
    return text;
}

} // namespace

int RunBenchmarks(int argc, char** argv, const std::vector<BenchPair>& pairs)
{
    std::vector<char*> args(argv, argv + argc);
    std::string out;
    for (size_t i = 1; i + 1 < args.size(); ++i) {
        if (std::strcmp(args[i], "--json") == 0) {
            out = std::string("--benchmark_out=") + args[i + 1];
            args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
            break;
        }
    }
    std::string format = "--benchmark_out_format=json";
    // The machine's speed drifts: each figure is the median of five repetitions, taken in turn
    // with those of the other benchmarks so that a figure and its reference meet the same load,
    // unless the caller asks otherwise (later flags win).
    std::string repetitions = "--benchmark_repetitions=5";
    std::string aggregates = "--benchmark_display_aggregates_only=true";
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, {repetitions.data(), aggregates.data(), interleaving.data()});
    if (!out.empty()) {
        args.push_back(out.data());
        args.push_back(format.data());
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // Each figure next to its reference, the ratio and the goal for it ("-": shown, no goal).
    std::printf("\n%-46s %14s  %-46s %14s %7s %5s\n", "figure", "", "reference", "", "ratio", "goal");
    auto valueOf = [&](const std::string& name, const std::string& counter) -> double {
        if (counter.empty())
            return reporter.times.count(name) ? reporter.times[name] : 0;
        return reporter.counters.count(name) && reporter.counters[name].count(counter)
                   ? reporter.counters[name][counter]
                   : 0;
    };
    for (const BenchPair& pair : pairs) {
        const double figure = valueOf(pair.figure, pair.counter);
        const double reference = valueOf(pair.reference, pair.counter);
        if (figure <= 0 || reference <= 0)
            continue;
        const double ratio = figure / reference;
        const std::string& unit = pair.counter.empty() ? reporter.units[pair.figure] : pair.counter;
        char goal[16] = "-";
        if (pair.goal > 0)
            std::snprintf(goal, sizeof goal, "%.2f", pair.goal);
        std::printf("%-46s %14s  %-46s %14s %7.2f %5s %s\n", pair.figure.c_str(), shown(figure, unit).c_str(),
                    pair.reference.c_str(), shown(reference, unit).c_str(), ratio, goal,
                    pair.goal <= 0       ? ""
                    : ratio <= pair.goal ? "ok"
                                         : "MISSED");
    }
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
