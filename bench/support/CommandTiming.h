#pragma once

#include <chrono>
#include <string>
#include <vector>

// Wall-clock helpers of the whole-program comparisons (ours against the curl tool in one run).
namespace benchsupport {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d);

// The middle value of the rounds (the upper middle for an even count); `values` must not be empty.
double Median(std::vector<double> values);

// Runs a program (looked up on PATH) with stdout and stderr sent to /dev/null and returns its
// wall time in seconds, or -1 when it could not start or exited with a failure (which it reports
// on stderr). curl shows its parallel progress meter even with --silent, so stderr is dropped
// too; its exit status tells failure.
double TimeCommand(const std::vector<std::string>& args);

}  // namespace benchsupport
