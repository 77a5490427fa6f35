#pragma once

// Which of the run's entries are still in the WAV queue, and at which row:
// entries leave it in the order their passes end, not in queue order, so an
// entry's row is the number of entries before it that are still there.

#include <cstddef>
#include <vector>

namespace vellomar {

class QueueRows {
public:
    explicit QueueRows(std::size_t count) : m_tree(count + 1, 0) {
        for (std::size_t i = 1; i <= count; ++i) {
            m_tree[i] += 1;
            if (const std::size_t up = i + (i & (~i + 1)); up <= count)
                m_tree[up] += m_tree[i];
        }
        m_left = count;
    }
    // The row of the entry, which must still be there.
    int RowOf(std::size_t entry) const {
        int row = 0;
        for (std::size_t i = entry; i > 0; i -= i & (~i + 1))
            row += m_tree[i];
        return row;
    }
    void Leave(std::size_t entry) {
        for (std::size_t i = entry + 1; i < m_tree.size(); i += i & (~i + 1))
            m_tree[i] -= 1;
        --m_left;
    }
    std::size_t Left() const { return m_left; }

private:
    std::vector<int> m_tree; // a Fenwick tree of 1 (still there) and 0 (gone)
    std::size_t m_left = 0;
};

} // namespace vellomar
