// Timing helpers shared by the benchmarks.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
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

// Our side and the bare calls it is measured against, in milliseconds.
struct Comparison {
    double ours, bare;
};

// Prints the ratio against its goal; true when the goal is met.
inline bool report(const char* what, Comparison c, double goal) {
    double ratio = c.ours / c.bare;
    bool met = ratio <= goal;
    std::printf("%-38s ours %8.2f ms  bare %8.2f ms  ratio %.3f  (goal <= %.1f) %s\n", what, c.ours, c.bare, ratio,
                goal, met ? "met" : "MISSED");
    return met;
}
