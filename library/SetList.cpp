#include "library/SetList.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "library/HostFolders.h"

namespace vistrel {

namespace {

// The top-level folders are looked into in runs of this many, each thread
// taking the next run no one has taken. A scan starts a thread for each whole
// run beyond the first (fewer runs than that cost more to start a thread for
// than they save), at most kMostThreads in all and never more than the
// machine has cores for.
constexpr std::size_t kRun = 64;
constexpr unsigned kMostThreads = 8;

unsigned scanThreads(std::size_t folders) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return unsigned(std::clamp<std::size_t>(folders / kRun, 1, std::min(cores, kMostThreads)));
}

bool reservedName(const std::string& name) {
    return name == "." || name == ".." || name == "Originals" || name == "Default";
}

// The listable sub-folders of folder in listing order, reserved names left
// out; none when the folder cannot be listed (removed meanwhile), which must
// not stop the scan. Stamped: with what the listing saw, where stamps are given.
fs::SubFolders subFolders(const fs::FileSystem& fs, const std::string& folder, std::string_view marker,
                          bool stamped) {
    auto listed = stamped ? fs.stampedSubFolders(folder, marker) : fs.listSubFolders(folder, marker);
    if (!listed) return {};
    std::erase_if(listed.value().names, reservedName);
    return std::move(listed.value());
}

// The top-level folders in listing order, with the stamp of each when the
// root's listing gave stamps.
struct TopLevel {
    std::vector<std::string> names;
    std::vector<fs::Stamp> stamps;
    bool stamped = false;
};

TopLevel topLevelFolders(const fs::FileSystem& fs, const std::string& root, bool stamped) {
    fs::SubFolders listed = subFolders(fs, root, {}, stamped);
    TopLevel top;
    if (!listed.seen) {
        top.names = std::move(listed.names);
        return top;
    }
    top.stamped = true;
    for (fs::SeenEntry& entry : *listed.seen) {
        if (!entry.listed || reservedName(entry.name)) continue;
        top.names.push_back(std::move(entry.name));
        top.stamps.push_back(entry.stamp);
    }
    return top;
}

// The last scan's memory and the time before which a stamp is trusted; both
// threads read it, neither changes it. No memory: every folder is listed.
struct Recall {
    const SetListMemory* memory = nullptr;
    std::int64_t trustedBefore = 0;  // nanoseconds since the epoch
};

bool trusted(const fs::Stamp& stamp, std::int64_t before) {
    return stamp.modified < before && stamp.changed < before;
}

// What a run of top-level folders holds, in their order, and what the memory
// is to keep of them (by position in TopLevel).
struct Inside {
    std::vector<std::string> entries;  // "Name\Child"
    std::vector<std::string> groups;   // "Name\"
    std::vector<std::size_t> unchanged;  // taken from the memory
    std::vector<std::pair<std::size_t, SetListMemory::Folder>> listed;  // listed with trusted stamps
};

// The remembered listing of a top-level folder, when it still holds.
const SetListMemory::Folder* unchangedFolder(const fs::FileSystem& fs, const Recall& recall, const std::string& name,
                                             const fs::Stamp& stamp, const std::string& folder) {
    const auto known = recall.memory->folders.find(name);
    if (known == recall.memory->folders.end() || known->second.stamp != stamp) return nullptr;
    const std::vector<fs::SeenEntry>& seen = known->second.seen;
    return seen.empty() || fs.stampsUnchanged(folder, seen) ? &known->second : nullptr;
}

Inside lookInside(const fs::FileSystem& fs, const TopLevel& top, std::size_t begin, std::size_t end,
                  const Recall& recall) {
    Inside found;
    for (std::size_t i = begin; i < end; ++i) {
        const std::string entry = top.names[i] + "\\";
        // "Name\" + "\" is relative to the library root; the leading ".\" keeps
        // a name such as "C:" from reading as a drive.
        const std::string folder = ".\\" + entry + "\\";
        if (recall.memory) {
            if (const SetListMemory::Folder* known = unchangedFolder(fs, recall, top.names[i], top.stamps[i], folder)) {
                if (known->group) found.groups.push_back(entry);
                for (const fs::SeenEntry& child : known->seen)
                    if (child.listed && !reservedName(child.name)) found.entries.push_back(entry + child.name);
                found.unchanged.push_back(i);
                continue;
            }
        }
        fs::SubFolders inside = subFolders(fs, folder, kGroupMarker, recall.memory != nullptr);
        if (inside.holdsMarker) found.groups.push_back(entry);
        for (const std::string& child : inside.names) found.entries.push_back(entry + child);
        if (!inside.seen || !trusted(top.stamps[i], recall.trustedBefore) ||
            !std::all_of(inside.seen->begin(), inside.seen->end(),
                         [&](const fs::SeenEntry& e) { return trusted(e.stamp, recall.trustedBefore); }))
            continue;
        inside.seen->shrink_to_fit();  // kept until the folder changes: no room to grow
        found.listed.emplace_back(i, SetListMemory::Folder{top.stamps[i], std::move(*inside.seen), inside.holdsMarker});
    }
    return found;
}

// The top-level folders looked into in runs, each thread that works on the
// scan taking the next run that no one has taken; the runs' results in order.
class Runs {
public:
    Runs(const fs::FileSystem& fs, const TopLevel& top, const Recall& recall)
        : fs_(fs), top_(top), recall_(recall), parts_((top.names.size() + kRun - 1) / kRun) {}

    // Looks into runs until there is none left to take.
    void work() {
        for (std::size_t run; (run = next_.fetch_add(1)) < parts_.size();) {
            const std::size_t begin = run * kRun;
            parts_[run] = lookInside(fs_, top_, begin, std::min(begin + kRun, top_.names.size()), recall_);
        }
    }
    // Once every thread that worked on them is done.
    std::vector<Inside> take() { return std::move(parts_); }

private:
    const fs::FileSystem& fs_;
    const TopLevel& top_;
    const Recall& recall_;
    std::atomic<std::size_t> next_{0};
    std::vector<Inside> parts_;
};

// Every top-level folder looked into. A large library on host folders by
// several threads at once, since nearly all of the time goes on the file
// system's own work, which runs on as many cores as ask for it: threads of
// the scan's own, or the threads that help through help. A library with a
// disk image in it is looked into by one thread: the image's drive serves
// one at a time.
std::vector<Inside> lookInside(const fs::FileSystem& fs, const TopLevel& top, const Recall& recall, ScanHelp* help,
                               bool onHost) {
    Runs runs(fs, top, recall);
    const unsigned threads = onHost ? scanThreads(top.names.size()) : 1;
    if (help && onHost) {
        // This thread and the helper, and the helper's own for the rest.
        help->offer([&runs] { runs.work(); }, threads > 2 ? threads - 2 : 0);
        runs.work();
        help->withdraw();
        return runs.take();
    }
    std::vector<std::future<void>> others;
    for (unsigned k = 1; k < threads; ++k) {
        try {
            others.push_back(std::async(std::launch::async, [&runs] { runs.work(); }));
        } catch (const std::system_error&) {
            break;  // no more threads to be had: those there are do it all
        }
    }
    runs.work();
    for (std::future<void>& other : others) other.get();
    return runs.take();
}

// The memory keeps what this scan saw of the folders there are now.
void remember(SetListMemory& memory, const TopLevel& top, std::vector<Inside>& parts) {
    std::unordered_map<std::string, SetListMemory::Folder> folders;
    folders.reserve(top.names.size());
    for (Inside& part : parts) {
        for (std::size_t i : part.unchanged) folders.insert(memory.folders.extract(top.names[i]));
        for (auto& [i, folder] : part.listed) folders.emplace(top.names[i], std::move(folder));
    }
    memory.folders = std::move(folders);
}

}  // namespace

void ScanHelp::help() {
    std::function<void()> work;
    unsigned more = 0;
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return state_ != State::Waiting; });
        if (state_ != State::Offered) return;
        work = work_;
        more = std::exchange(more_, 0);  // started by the first helper alone
        ++helping_;
    }
    // Let go of the scan even should the work fail.
    const std::unique_ptr<ScanHelp, void (*)(ScanHelp*)> done(this, [](ScanHelp* h) {
        std::lock_guard lock(h->mutex_);
        if (--h->helping_ == 0) h->changed_.notify_all();
    });
    // Each a helper of its own; waited for as they go out of scope.
    std::vector<std::future<void>> others;
    for (unsigned k = 0; k < more; ++k) {
        try {
            others.push_back(std::async(std::launch::async, [this] { help(); }));
        } catch (const std::system_error&) {
            break;  // no more threads to be had: those there are do it all
        }
    }
    work();
}

void ScanHelp::offer(std::function<void()> work, unsigned more) {
    std::lock_guard lock(mutex_);
    if (state_ != State::Waiting) return;
    work_ = std::move(work);
    more_ = more;
    state_ = State::Offered;
    changed_.notify_all();
}

void ScanHelp::withdraw() {
    std::unique_lock lock(mutex_);
    state_ = State::Over;
    work_ = nullptr;
    changed_.notify_all();
    changed_.wait(lock, [this] { return helping_ == 0; });
}

ScanResult ScanSetList(const fs::FileSystem& fs, ProgramValues& values, int limit, SetListMemory* memory,
                       ScanHelp* help) {
    // Whatever happens, a thread waiting to help is let go.
    const std::unique_ptr<ScanHelp, void (*)(ScanHelp*)> over(help, [](ScanHelp* h) { h->withdraw(); });
    // Taken before anything is listed: a change made after a listing is
    // stamped no earlier than this, give or take the clock's coarseness.
    const auto started = std::chrono::system_clock::now();
    ScanResult result;
    values.SetList.clear();
    values.SetGroups.clear();
    auto add = [&](std::string entry) {
        if (values.SetList.size() < static_cast<std::size_t>(std::max(limit, 0)))
            values.SetList.push_back(std::move(entry));
        else
            ++result.leftOut;
    };

    if (memory && !std::exchange(memory->used, true)) memory = nullptr;
    const TopLevel top = topLevelFolders(fs, values.LibraryRoot, memory != nullptr);
    Recall recall;
    if (memory && top.stamped) {
        const auto trustedBefore = (started - memory->margin).time_since_epoch();
        recall = {memory, std::chrono::duration_cast<std::chrono::nanoseconds>(trustedBefore).count()};
    }
    for (const std::string& name : top.names) add(name + "\\");
    // Every top-level folder is looked into, also those past the limit, so that
    // leftOut counts all that is missing.
    std::vector<Inside> parts = lookInside(fs, top, recall, help, onHostFoldersAlone(fs, values.LibraryRoot));
    for (Inside& part : parts) {
        for (std::string& group : part.groups) values.SetGroups.insert(std::move(group));
        for (std::string& entry : part.entries) add(std::move(entry));
    }
    values.SetCount = static_cast<int>(values.SetList.size());
    if (memory) remember(*memory, top, parts);
    return result;
}

void SortSetList(ProgramValues& values) {
    // std::string compares bytes as unsigned char, a prefix before the longer text.
    std::sort(values.SetList.begin(), values.SetList.end());
    values.SetCount = static_cast<int>(values.SetList.size());
}

}  // namespace vistrel
