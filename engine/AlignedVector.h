#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace reso
{

// Allocates on a cache line (64 bytes), so that the per-bin loops' vectors of eight floats never straddle two
// lines (a load that does takes a second one); otherwise the standard allocator.
template <typename T>
struct CacheLineAllocator
{
    using value_type = T;
    static constexpr std::size_t alignment = 64;

    CacheLineAllocator() noexcept = default;
    template <typename U>
    CacheLineAllocator (const CacheLineAllocator<U>&) noexcept
    {
    }

    T* allocate (std::size_t count)
    {
        return static_cast<T*> (::operator new (count * sizeof (T), std::align_val_t (alignment)));
    }
    // The unsized form: sized deallocation is not on by default in every compiler we build with.
    void deallocate (T* p, std::size_t) noexcept
    {
        ::operator delete (p, std::align_val_t (alignment));
    }

    template <typename U>
    bool operator== (const CacheLineAllocator<U>&) const noexcept
    {
        return true;
    }
    template <typename U>
    bool operator!= (const CacheLineAllocator<U>&) const noexcept
    {
        return false;
    }
};

// A std::vector whose values start on a cache line: the engine's buffers.
template <typename T>
using AlignedVector = std::vector<T, CacheLineAllocator<T>>;

} // namespace reso
