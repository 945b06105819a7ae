#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

// Spreads the bands of one job over the calling thread and a few helper threads that sleep
// between jobs. Bands are taken one at a time, so a helper that wakes late (or not at all on a
// busy machine) simply takes fewer of them, and the caller never waits for one to start.
class TBandWorkers
{
public:
    // helpers < 0: one fewer than the processors this process may run on, at most three.
    explicit TBandWorkers(int helpers = -1);
    ~TBandWorkers();
    TBandWorkers(const TBandWorkers&) = delete;
    TBandWorkers& operator=(const TBandWorkers&) = delete;

    int helperCount() const { return int(m_helpers.size()); }
    // Worker slots: 0 is the calling thread, 1..helperCount() the helpers. A band's work may
    // use per-slot scratch state, as no two bands run on one slot at once.
    int slotCount() const { return helperCount() + 1; }

    // Calls work(band, slot) once for every band in 0..count-1 and returns when all have
    // finished. The bands' work must touch disjoint data. An exception from a band is
    // rethrown here once all bands have finished (the first one, if several throw). With
    // spread false, all bands run on the calling thread: waking a helper costs more than a
    // small job.
    template <typename Work> void run(int count, Work&& work, bool spread = true)
    {
        using W = std::remove_reference_t<Work>;
        void* w = const_cast<void*>(static_cast<const void*>(std::addressof(work)));
        runBands(count, spread, w,
                 [](void* p, int band, int slot) { (*static_cast<W*>(p))(band, slot); });
    }

private:
    using Trampoline = void (*)(void*, int band, int slot);

    static constexpr int MaxBandsPerJob = 0xffff;

    void runBands(int count, bool spread, void* work, Trampoline call);
    void runJob(int first, int count, void* work, Trampoline call);
    void helperLoop(int slot);
    void drain(std::uint32_t generation, int slot);

    std::vector<std::thread> m_helpers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;        // guarded by m_mutex
    std::uint32_t m_generation = 0; // guarded by m_mutex; a new one for each job
    std::exception_ptr m_failure;   // guarded by m_mutex
    // The job's generation (bits 32 to 63), its number of bands (16 to 31) and its next untaken
    // band (0 to 15), in one word: a helper still looking at a finished job can neither take a
    // band of the next nor mistake the next one's size for its own.
    std::atomic<std::uint64_t> m_cursor{0};
    std::atomic<int> m_done{0}; // bands of the current job finished
    // Published by m_cursor's store, and kept while a band of the job is untaken.
    void* m_work = nullptr;
    Trampoline m_call = nullptr;
    int m_first = 0; // the job's first band
};
