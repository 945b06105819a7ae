#include "BandWorkers.h"

#include <QThread>
#include <algorithm>
#include <system_error>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int MaxHelpers = 3; // the work is bound by memory well before more would help

// A band takes microseconds, so the wait for the last ones is spun; a helper that lost its
// processor to another program mid-band could take much longer, and then the processor is
// offered to others.
void relax(int& rounds)
{
    constexpr int SpinRounds = 4096;
#if defined(__SSE2__)
    if (rounds < SpinRounds) {
        ++rounds;
        _mm_pause();
        return;
    }
#endif
    std::this_thread::yield();
}

} // namespace

TBandWorkers::TBandWorkers(int helpers)
{
    if (helpers < 0)
        helpers = std::clamp(QThread::idealThreadCount() - 1, 0, MaxHelpers);
    // Where the system refuses a thread, the work is shared among those it gave.
    for (int slot = 1; slot <= helpers; ++slot) {
        try {
            m_helpers.emplace_back([this, slot] { helperLoop(slot); });
        } catch (const std::system_error&) {
            break;
        }
    }
}

TBandWorkers::~TBandWorkers()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& helper : m_helpers)
        helper.join();
}

void TBandWorkers::runBands(int count, bool spread, void* work, Trampoline call)
{
    if (count <= 0)
        return;
    std::exception_ptr failure;
    if (!spread || m_helpers.empty() || count == 1) {
        for (int band = 0; band < count; ++band) {
            try {
                call(work, band, 0);
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
    } else {
        for (int first = 0; first < count;) {
            const int bands = std::min(count - first, MaxBandsPerJob);
            runJob(first, bands, work, call);
            first += bands;
            std::lock_guard lock(m_mutex);
            if (!failure)
                failure = std::exchange(m_failure, nullptr);
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

void TBandWorkers::runJob(int first, int count, void* work, Trampoline call)
{
    std::uint32_t generation = 0;
    {
        std::lock_guard lock(m_mutex);
        m_work = work;
        m_call = call;
        m_first = first;
        m_failure = nullptr;
        m_done.store(0, std::memory_order_relaxed);
        generation = ++m_generation;
        m_cursor.store(std::uint64_t(generation) << 32 | std::uint64_t(count) << 16,
                       std::memory_order_release);
    }
    m_wake.notify_all();
    drain(generation, 0);
    // Only bands already under way on a helper are left: at most one each.
    for (int rounds = 0; m_done.load(std::memory_order_acquire) != count;)
        relax(rounds);
}

void TBandWorkers::helperLoop(int slot)
{
    std::uint32_t seen = 0;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || m_generation != seen; });
            if (m_stopping)
                return;
            seen = m_generation;
        }
        drain(seen, slot);
    }
}

void TBandWorkers::drain(std::uint32_t generation, int slot)
{
    std::uint64_t cursor = m_cursor.load(std::memory_order_acquire);
    for (;;) {
        if (std::uint32_t(cursor >> 32) != generation)
            return;
        const int band = int(cursor & 0xffff);
        if (band >= int(cursor >> 16 & 0xffff))
            return;
        if (!m_cursor.compare_exchange_weak(cursor, cursor + 1, std::memory_order_acq_rel,
                                            std::memory_order_acquire))
            continue;
        // Taking a band of this generation keeps the job alive until the band is done.
        try {
            m_call(m_work, m_first + band, slot);
        } catch (...) {
            std::lock_guard lock(m_mutex);
            if (!m_failure)
                m_failure = std::current_exception();
        }
        m_done.fetch_add(1, std::memory_order_release);
        cursor = m_cursor.load(std::memory_order_acquire);
    }
}
