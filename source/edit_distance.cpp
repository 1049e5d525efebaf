/*
 * Computes the distance in a single row of the usual table, overwritten once for each character of
 * a.
 */
#include "source/edit_distance.h"

#include <algorithm>
#include <vector>

namespace fsm2cpp {

std::size_t editDistance(std::string_view a, std::string_view b, std::size_t limit) {
    if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > limit)
        return limit + 1;
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // diagonal keeps the previous row's entry one column to the left, which the row itself has
        // already overwritten. It is the cost before a[i - 1] is matched with or replaced by b[j -
        // 1].
        std::size_t diagonal = row[0];
        row[0] = i;
        std::size_t smallest = row[0];
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
            smallest = std::min(smallest, row[j]);
        }
        if (smallest > limit) // every way on costs more
            return limit + 1;
    }
    return std::min(row[b.size()], limit + 1);
}

} // namespace fsm2cpp
