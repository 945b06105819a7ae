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

// As pairedRatio, with several baselines: each run times the work and every baseline once, the
// order turning by one every run, so that each of them comes first, last and between in turn.
// One figure per baseline, the work's over it.
inline std::vector<Figure> pairedRatios(int runs, const std::function<void()>& measured,
                                        const std::vector<std::function<void()>>& baselines,
                                        int warmups = 0)
{
    const std::size_t n = baselines.size() + 1;
    const auto run = [&](std::size_t k) {
        return nanoseconds(k == 0 ? measured : baselines[k - 1]);
    };
    for (int i = 0; i < warmups; ++i)
        for (std::size_t k = 0; k < n; ++k)
            run(k);
    std::vector<std::vector<double>> ratios(n), times(n);
    for (int i = 0; i < runs; ++i) {
        std::vector<qint64> t(n);
        for (std::size_t j = 0; j < n; ++j) {
            const std::size_t k = (std::size_t(i) + j) % n;
            t[k] = run(k);
            times[k].push_back(double(t[k]));
        }
        for (std::size_t k = 1; k < n; ++k)
            ratios[k].push_back(double(t[0]) / double(std::max<qint64>(t[k], 1)));
    }
    std::vector<Figure> figures;
    for (std::size_t k = 1; k < n; ++k)
        figures.push_back({median(ratios[k]), median(times[0]), median(times[k])});
    return figures;
}
