// Timing and reporting shared by the benchmarks.
//
// Every figure is printed as one line that tools/bench collects:
//   <name> = <value> <unit> (goal <= <goal>) met|MISSED   <details>
// The value is ours divided by a baseline measured in the same run (unit
// "x") unless the unit says otherwise.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

inline double milliseconds(const std::function<void()>& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Our side and the baseline it is measured against, in milliseconds.
struct Comparison {
    double ours, bare;
};

// Rounds of each side in turn, so a slow moment of the machine falls on
// both; the medians are compared. setup runs untimed before every side.
inline Comparison alternate(int rounds, const std::function<void()>& ours, const std::function<void()>& bare,
                            const std::function<void()>& setup = [] {}) {
    std::vector<double> a, b;
    for (int i = 0; i < rounds; i++) {
        setup();
        a.push_back(milliseconds(ours));
        setup();
        b.push_back(milliseconds(bare));
    }
    return {median(a), median(b)};
}

inline std::string format(const char* spec, double a, double b = 0) {
    char text[160];
    std::snprintf(text, sizeof text, spec, a, b);
    return text;
}

// Prints one figure; true when the goal is met (or the figure is not judged).
inline bool figure(const std::string& name, double value, const char* unit, double goal, const std::string& details,
                   bool judged = true) {
    bool met = value <= goal;
    std::printf("%-46s = %9.3f %-14s (goal <= %g) %s   %s\n", name.c_str(), value, unit, goal,
                judged ? (met ? "met" : "MISSED") : "not judged", details.c_str());
    std::fflush(stdout);
    return met || !judged;
}

// A ratio of medians against its goal.
inline bool report(const std::string& name, Comparison c, double goal) {
    return figure(name, c.ours / c.bare, "x", goal, format("ours %.3f ms, baseline %.3f ms", c.ours, c.bare));
}
