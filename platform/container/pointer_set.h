// A set of pointers in one flat table (open addressing, linear probing, deletion by
// shifting back), so that asking whether a pointer is in it costs one cache line in the
// common case. The container asks this for every record it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pm {

class PointerSet {
public:
    bool contains(const void* p) const
    {
        if (!p || slots_.empty())
            return false;
        for (size_t i = home(p);; i = (i + 1) & mask()) {
            if (slots_[i] == p)
                return true;
            if (!slots_[i])
                return false;
        }
    }

    void insert(const void* p)
    {
        if (!p)
            return;
        if ((count_ + 1) * 4 > slots_.size() * 3)
            grow();
        size_t i = home(p);
        while (slots_[i] && slots_[i] != p)
            i = (i + 1) & mask();
        if (!slots_[i]) {
            slots_[i] = p;
            ++count_;
        }
    }

    void erase(const void* p)
    {
        if (!p || slots_.empty())
            return;
        size_t i = home(p);
        while (slots_[i] != p) {
            if (!slots_[i])
                return;
            i = (i + 1) & mask();
        }
        // Shift later entries of the same run back so that no lookup stops early.
        for (size_t j = (i + 1) & mask(); slots_[j]; j = (j + 1) & mask()) {
            size_t h = home(slots_[j]);
            bool movable = (i <= j) ? (h <= i || h > j) : (h <= i && h > j);
            if (movable) {
                slots_[i] = slots_[j];
                i = j;
            }
        }
        slots_[i] = nullptr;
        --count_;
    }

    size_t size() const { return count_; }

    template <typename F>
    void forEach(F f) const
    {
        for (const void* p : slots_)
            if (p)
                f(p);
    }

private:
    size_t mask() const { return slots_.size() - 1; }
    size_t home(const void* p) const
    {
        // Neighbouring records (a run of one block) land in neighbouring slots, so a walk in
        // allocation order stays in the cache; each run of 64 records is scattered as a
        // whole, so that records laid out at regular strides in many blocks do not pile up.
        const uint64_t v = reinterpret_cast<uintptr_t>(p) >> 4;
        const uint64_t run = (v >> 6) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>((run >> 32 << 6) ^ v) & mask();
    }
    void grow()
    {
        std::vector<const void*> old;
        old.swap(slots_);
        size_t capacity = old.empty() ? 64 : old.size() * 2;
        slots_.assign(capacity, nullptr);
        count_ = 0;
        for (const void* p : old)
            if (p)
                insert(p);
    }

    std::vector<const void*> slots_;
    size_t count_ = 0;
};

}  // namespace pm
