/*
 * Prints the usual console table while noting one time for each benchmark name, then prints the
 * requested ratios. The library hands finished runs to ReportRuns, which fills measured_, and
 * calls Finalize after the last of them, where both names of a ratio are looked up. Main ties the
 * two to a benchmark binary.
 */
#include "bench/support/RatioReporter.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace benchsupport {

RatioReporter::RatioReporter(Time time, std::vector<Ratio> ratios)
    : time_(time), ratios_(std::move(ratios)) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        if (run.error_occurred) continue;
        const std::string name = run.run_name.str();
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        // run_name is the same for a median and its repetitions, so all share one key: a later
        // iteration overwrites an earlier one, the median overwrites both, and medians_ then keeps
        // iterations out.
        if (!median && (run.run_type != Run::RT_Iteration || medians_.count(name))) continue;
        if (median) medians_.insert(name);
        const double time = time_ == Time::Cpu ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
        measured_[name] = {time, benchmark::GetTimeUnitString(run.time_unit)};
    }
    ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    int width = 0;
    for (const Ratio& ratio : ratios_)
        width = std::max(width, static_cast<int>(ratio.label.size()));
    for (const Ratio& ratio : ratios_) {
        auto a = measured_.find(ratio.numerator), b = measured_.find(ratio.denominator);
        // A benchmark that was filtered out or failed has no entry, so its ratio is left out.
        if (a == measured_.end() || b == measured_.end() || b->second.time <= 0) continue;
        std::printf("%-*s %8.2f %s / %8.2f %s = %5.2fx\n", width, ratio.label.c_str(), a->second.time,
                    a->second.unit.c_str(), b->second.time, b->second.unit.c_str(),
                    a->second.time / b->second.time);
    }
}

int RatioReporter::Main(int argc, char** argv, Time time, std::vector<Ratio> ratios) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter(time, std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchsupport
