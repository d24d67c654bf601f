// What every benchmark measures with: times on the performance counter, and
// the median of a benchmark's rounds.
#ifndef TAVRELLE_BENCH_SUPPORT_H
#define TAVRELLE_BENCH_SUPPORT_H

#include <windows.h>

#include <algorithm>
#include <vector>

inline double Seconds(LARGE_INTEGER from, LARGE_INTEGER to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return (double)(to.QuadPart - from.QuadPart) / (double)frequency.QuadPart;
}

inline double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

#endif
