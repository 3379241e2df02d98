#pragma once
// Work spread over the processors this process may use, for steps whose records are independent
// of each other. The calling thread takes a part too; the call returns when every part is done.
#include <cstddef>
#include <functional>

// The processors the process may run on (its affinity mask), at least 1.
int UsableProcessors();

// Calls work(begin, end) for contiguous parts that cover [0, count), each at least `grain` long
// (one part, on the calling thread, when count is below twice the grain or one processor is
// usable). An exception thrown by a part is thrown again here once all parts have ended.
void ParallelFor(std::size_t count, std::size_t grain, const std::function<void(std::size_t, std::size_t)>& work);
