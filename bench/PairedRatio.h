#pragma once

// The one way every benchmark here measures: the work and its baseline run alternately, the
// order flipping every pair, so that both meet the same load of the machine and neither always
// follows the other. A burst of load lifts both times of a pair and leaves its ratio, and the
// median ratio keeps a single lucky run of either side from deciding the figure.

#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <vector>

struct Figure
{
    double ratio;    // median of the per-pair ratios
    double measured; // median time of the work, ns
    double baseline; // median time of the baseline, ns
};

inline qint64 nanoseconds(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed();
}

inline double median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// prepare runs before each timed run, outside the figure; warmups pairs run untimed first.
inline Figure pairedRatio(
    int runs, const std::function<void()>& measured, const std::function<void()>& baseline,
    const std::function<void()>& prepare = [] {}, int warmups = 0)
{
    for (int i = 0; i < warmups; ++i) {
        prepare();
        measured();
        prepare();
        baseline();
    }
    std::vector<double> ratios, times[2];
    for (int i = 0; i < runs; ++i) {
        const int first = i % 2;
        qint64 pair[2] = {0, 0};
        for (int k : {first, 1 - first}) {
            prepare();
            pair[k] = nanoseconds(k == 0 ? measured : baseline);
            times[k].push_back(double(pair[k]));
        }
        ratios.push_back(double(pair[0]) / double(std::max<qint64>(pair[1], 1)));
    }
    return {median(ratios), median(times[0]), median(times[1])};
}
