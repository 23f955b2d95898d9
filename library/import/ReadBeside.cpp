#include "library/import/ReadBeside.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

namespace vistrel::import {

namespace {

// Entries read and not yet taken: two sets' screens, so that the memory of
// the ones taken serves the ones read next.
constexpr std::size_t kWaiting = 6;

// The entries from the reading thread to the taking one.
class Handover {
public:
    // Waits for room; false once the taker has stopped.
    bool give(EntryBytes entry) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stopped_ || waiting_.size() < kWaiting; });
        if (stopped_) return false;
        waiting_.push_back(std::move(entry));
        changed_.notify_all();
        return true;
    }
    // The next entry; nothing once the reader is done and every entry is taken.
    std::optional<EntryBytes> take() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return done_ || !waiting_.empty(); });
        if (waiting_.empty()) return std::nullopt;
        EntryBytes entry = std::move(waiting_.front());
        waiting_.pop_front();
        changed_.notify_all();
        return entry;
    }
    void readerDone() {
        std::lock_guard lock(mutex_);
        done_ = true;
        changed_.notify_all();
    }
    void takerStopped() {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<EntryBytes> waiting_;
    bool done_ = false, stopped_ = false;
};

}  // namespace

ReadStop readBeside(PackSource& source, const std::vector<std::size_t>& wanted, const ImportLimits& limits,
                    const std::function<bool(EntryBytes)>& take) {
    Handover handover;
    std::future<ReadStop> reading;
    try {
        reading = std::async(std::launch::async, [&] {
            // The taker is let go however the reading ends.
            struct Done {
                Handover& handover;
                ~Done() { handover.readerDone(); }
            } done{handover};
            return source.read(wanted, limits, [&](EntryBytes entry) { return handover.give(std::move(entry)); });
        });
    } catch (const std::system_error&) {
        return source.read(wanted, limits, take);
    }
    {
        // The reader is let go however the taking ends, before it is waited for.
        struct Stopped {
            Handover& handover;
            ~Stopped() { handover.takerStopped(); }
        } stopped{handover};
        while (std::optional<EntryBytes> entry = handover.take())
            if (!take(std::move(*entry))) break;
    }
    return reading.get();
}

}  // namespace vistrel::import
