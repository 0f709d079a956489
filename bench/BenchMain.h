#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

// A figure and the reference it is judged against in the same run, with the goal for
// figure/reference (0: the ratio is shown, with no goal): their times, or the named counter of
// each when counter is given.
struct BenchPair {
    std::string figure;
    std::string reference;
    double goal;
    std::string counter = {};
};

// Runs the registered benchmarks, then prints each pair's ratio next to its goal.
// Accepts Google Benchmark's flags and --json FILE (the results as JSON).
int RunBenchmarks(int argc, char** argv, const std::vector<BenchPair>& pairs);
