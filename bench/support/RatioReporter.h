#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace benchsupport {

// One line after the table: `numerator` as a multiple of `denominator`, both full run names as
// the table shows them ("BM_FullFrame/0/real_time").
struct Ratio {
    std::string numerator;
    std::string denominator;
    std::string label;
};

// The console table, then each ratio of two benchmarks measured in the same run. With
// --benchmark_repetitions the median stands for a benchmark; without, its single run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    enum class Time { Cpu, Real };

    RatioReporter(Time time, std::vector<Ratio> ratios);

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

    // The whole main() of a benchmark binary: runs the registered benchmarks through this reporter.
    static int Main(int argc, char** argv, Time time, std::vector<Ratio> ratios);

private:
    struct Measured {
        double time = 0;
        std::string unit;
    };

    Time time_;
    std::vector<Ratio> ratios_;
    std::map<std::string, Measured> measured_;
    std::set<std::string> medians_;
};

}  // namespace benchsupport
