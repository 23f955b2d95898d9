#include "library/commands/RandomDraw.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "library/commands/RandomInstall.h"

namespace vistrel {

std::string entryKey(const std::string& entry) {
    return !entry.empty() && entry.back() == '\\' ? entry : entry + "\\";
}

DrawnEntry drawEntry(const std::vector<std::string>& list, const DrawSettings& settings, DrawRound* round, float r) {
    DrawnEntry drawn;
    if (list.empty()) return drawn;
    const int count = static_cast<int>(list.size());
    if (settings.leftOut.empty() && !round) {
        drawn.position = pickPosition(count, r);
        return drawn;
    }

    // Positions of the entries that take part, in list order.
    std::vector<int> taking;
    taking.reserve(list.size());
    for (int i = 0; i < count; ++i)
        if (settings.leftOut.empty() || !settings.isLeftOut(entryKey(list[i]))) taking.push_back(i + 1);
    if (taking.empty()) {
        drawn.allLeftOut = true;
        for (int i = 1; i <= count; ++i) taking.push_back(i);
    }
    if (!round) {
        drawn.position = taking[pickPosition(static_cast<int>(taking.size()), r) - 1];
        return drawn;
    }

    // The round keeps only entries still taking part; added ones are not yet
    // drawn. Entries are matched by views of their names, so that a large
    // library costs no key made and stored for each of its entries.
    const auto bare = [](std::string_view key) { return key.ends_with('\\') ? key.substr(0, key.size() - 1) : key; };
    std::unordered_set<std::string_view> done, stillThere;
    for (const std::string& key : round->drawn) done.insert(bare(key));
    std::vector<int> left;
    left.reserve(taking.size());
    for (int position : taking) {
        const std::string_view entry = bare(list[position - 1]);
        if (done.count(entry)) stillThere.insert(entry);
        else left.push_back(position);
    }
    std::erase_if(round->drawn, [&](const std::string& key) { return !stillThere.count(bare(key)); });
    if (left.empty()) {
        round->drawn.clear();
        for (int position : taking)
            if (taking.size() == 1 || entryKey(list[position - 1]) != round->last) left.push_back(position);
    }
    drawn.position = left[pickPosition(static_cast<int>(left.size()), r) - 1];
    round->last = entryKey(list[drawn.position - 1]);
    round->drawn.push_back(round->last);
    return drawn;
}

}  // namespace vistrel
