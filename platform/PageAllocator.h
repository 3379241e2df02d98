#pragma once
// An allocator for the large working arrays of one step: from a megabyte on, their memory comes
// straight from the system and goes back to it when they are freed. The general allocator keeps
// what it frees for later use, so a step's working arrays would otherwise stay resident for the
// rest of the run and add to every later step's peak.
#include <sys/mman.h>

#include <cstddef>
#include <new>

template <typename T>
class CPageAllocator {
public:
    using value_type = T;
    static constexpr std::size_t kLeastBytes = std::size_t(1) << 20;

    CPageAllocator() = default;
    template <typename U>
    CPageAllocator(const CPageAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kLeastBytes)
            return static_cast<T*>(::operator new(bytes, std::align_val_t(alignof(T))));
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kLeastBytes)
            ::operator delete(p, std::align_val_t(alignof(T)));
        else
            munmap(p, bytes);
    }
    template <typename U>
    bool operator==(const CPageAllocator<U>&) const noexcept
    {
        return true;
    }
};
