/*
 * Shortens text to a character budget by shaving the longest piece first; a path is split into its
 * names, shortened that way and joined again.
 */
#include "screens/fit_text.h"

#include <algorithm>
#include <numeric>

void shorten_to_fit(std::vector<std::string> &parts, size_t room) {
    auto total = [&parts] {
        return std::accumulate(parts.begin(), parts.end(), size_t{0},
                               [](size_t n, const std::string &s) { return n + s.size(); });
    };
    // A total above room means the longest part still has a character to lose. Lengths 5, 3, 3
    // with room 9 end as 3, 3, 3.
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

std::string fitted_path(const std::string &path, size_t room) {
    std::vector<std::string> names;
    for (size_t at = 0; at < path.size();) {
        // Searching from at + 1 leaves each slash at the front of its name: "/a/bc" gives "/a" and
        // "/bc".
        const size_t next = path.find('/', at + 1);
        names.push_back(path.substr(at, next - at));
        at = next == std::string::npos ? path.size() : next;
    }
    shorten_to_fit(names, room);
    std::string out;
    for (const std::string &name : names)
        out += name;
    return out;
}
