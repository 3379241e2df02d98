/*
 * Splits an index range into nearly equal parts, runs the first on the caller's thread and the
 * others on new threads, and joins them before any failure is reported.
 */
#include "platform/Parallel.h"

#include <sched.h>

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

int UsableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1, int(std::thread::hardware_concurrency()));
}

void ParallelFor(std::size_t count, std::size_t grain, const std::function<void(std::size_t, std::size_t)>& work)
{
    if (count == 0)
        return;
    grain = std::max<std::size_t>(grain, 1);
    // Rounding down keeps parts at least a grain long: count 10, grain 4 and 8 processors give 2
    // parts of 5.
    const std::size_t parts = std::min<std::size_t>(std::size_t(UsableProcessors()), count / grain);
    if (parts <= 1) {
        work(0, count);
        return;
    }
    std::vector<std::exception_ptr> errors(parts);
    auto run = [&](std::size_t part) {
        try {
            // Neighbours share a bound, so nothing is skipped or done twice: 10 in 3 parts gives
            // 0-3, 3-6, 6-10.
            work(count * part / parts, count * (part + 1) / parts);
        } catch (...) {
            // An exception leaving a thread's function would end the program; a slot per part
            // needs no lock.
            errors[part] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(parts - 1);
    for (std::size_t part = 1; part < parts; ++part)
        threads.emplace_back(run, part);
    run(0);
    for (std::thread& t : threads)
        t.join();
    // If several parts failed, the lowest-numbered one's exception is thrown and the others are
    // dropped.
    for (const std::exception_ptr& e : errors)
        if (e)
            std::rethrow_exception(e);
}
