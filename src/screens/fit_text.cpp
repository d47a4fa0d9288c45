#include "screens/fit_text.h"

#include <algorithm>
#include <numeric>

void shorten_to_fit(std::vector<std::string> &parts, size_t room) {
    auto total = [&parts] {
        return std::accumulate(parts.begin(), parts.end(), size_t{0},
                               [](size_t n, const std::string &s) { return n + s.size(); });
    };
    while (total() > room) {
        // Of equally long parts the last is cut first: the first pad, the first key, keeps most.
        auto longest = std::max_element(
            parts.rbegin(), parts.rend(),
            [](const std::string &a, const std::string &b) { return a.size() < b.size(); });
        longest->pop_back();
    }
    for (std::string &s : parts)
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
}
