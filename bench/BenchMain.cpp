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
    std::map<std::string, std::map<std::string, double>> counters;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || !(median || run.run_type == Run::RT_Iteration))
                continue;
            const std::string name = run.run_name.str();
            times[name] = run.GetAdjustedRealTime();
            for (const auto& [counter, value] : run.counters)
                counters[name][counter] = value.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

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
    // The machine's speed drifts: each figure is the median of five repetitions, unless the
    // caller asks otherwise (later flags win).
    std::string repetitions = "--benchmark_repetitions=5";
    std::string aggregates = "--benchmark_display_aggregates_only=true";
    args.insert(args.begin() + 1, {repetitions.data(), aggregates.data()});
    if (!out.empty()) {
        args.push_back(out.data());
        args.push_back(format.data());
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-48s %-40s %8s %6s\n", "figure", "reference", "ratio", "goal");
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
        const bool met = ratio <= pair.goal;
        const std::string label = pair.counter.empty() ? pair.figure : pair.figure + " [" + pair.counter + "]";
        std::printf("%-48s %-40s %8.3f %6.2f %s\n", label.c_str(), pair.reference.c_str(), ratio, pair.goal,
                    met ? "ok" : "MISSED");
    }
    for (const auto& [name, counters] : reporter.counters)
        for (const auto& [counter, value] : counters)
            std::printf("%s %s = %.0f\n", name.c_str(), counter.c_str(), value);
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
