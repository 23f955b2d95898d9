#include "library/commands/InstallStep.h"

#include <cctype>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <utility>

#include "library/Settings.h"
#include "library/WindowsDrive.h"
#include "library/commands/Originals.h"
#include "library/state/StateFolder.h"

namespace vistrel {

namespace {

// "so nothing was installed", "... undone", "... redone", or as the ask words it.
std::string nothingDone(const InstallAsk& ask) {
    if (!ask.nothingDone.empty()) return ask.nothingDone;
    switch (ask.action) {
        case InstallAction::Undo: return "nothing was undone";
        case InstallAction::Redo: return "nothing was redone";
        case InstallAction::Install: break;
    }
    return "nothing was installed";
}

std::string withoutBackslash(std::string folder) {
    while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
    return folder;
}

// The Windows folder there, and drive C: one whose screens Windows 95, 98
// or ME shows.
std::optional<Failure> windowsRefusal(const fs::FileSystem& fs, const ProgramValues& values, const InstallAsk& ask) {
    const std::string windows = withoutBackslash(values.WinDir);
    const auto folder = fs.attributes(windows);
    if (!folder) {
        if (folder.error().code == fs::ErrorCode::NotFound)
            return Failure{"The Windows folder " + windows + " is not there, so " + nothingDone(ask) + ".",
                           {"Choose the drive that holds Windows with Windows Drive, or vistrel drive C:."}};
        return Failure{"The Windows folder " + windows +
                           (folder.error().code == fs::ErrorCode::NotMapped ? " is on no mapped drive, so "
                                                                            : " cannot be read, so ") +
                           nothingDone(ask) + ".",
                       {folder.error().message()}};
    }
    if (!folder->folder)
        return Failure{windows + " is a file, not the Windows folder, so " + nothingDone(ask) + ".", {}};
    if (std::optional<std::string> why = notAScreenDrive(fs, values)) {
        if (!why->empty()) (*why)[0] = char(std::toupper(static_cast<unsigned char>((*why)[0])));
        return Failure{*why + ", so " + nothingDone(ask) + ".", {}};
    }
    return std::nullopt;
}

// The refusal of a hold on the disk image of what (drive C:, the Windows
// folder): in use by another program, or not to be written (damaged, an
// image others build on), as its reason says.
Failure holdRefusal(const std::string& what, const fs::Error& error, const InstallAsk& ask) {
    const bool inUse = error.code == fs::ErrorCode::AccessDenied && error.operation == "use disk image";
    return Failure{"The disk image of " + what + (inUse ? " is in use, so " : " cannot be written, so ") +
                       nothingDone(ask) + ".",
                   {error.message()}};
}

std::int64_t secondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

SlotDone::Kind doneKind(const SlotWrite& write) {
    switch (write.kind) {
        case SlotWrite::Kind::Copy: return SlotDone::Kind::Installed;
        case SlotWrite::Kind::Put: return SlotDone::Kind::PutBack;
        case SlotWrite::Kind::Remove: return SlotDone::Kind::Removed;
        case SlotWrite::Kind::Leave: break;
    }
    return SlotDone::Kind::Unchanged;
}

std::string slotHeading(const SlotWrite& write, const std::string& installed) {
    switch (write.kind) {
        case SlotWrite::Kind::Copy: return "The screen " + write.source + " could not be installed.";
        case SlotWrite::Kind::Put: return "The screen " + installed + " could not be put back.";
        case SlotWrite::Kind::Remove: return "The installed screen " + installed + " could not be removed.";
        case SlotWrite::Kind::Leave: break;
    }
    return "";
}

// Writes the plan's slots in order, each told in done, once begin says the
// change may touch the drive's files (asked before the first write, after
// the copies are made ready beside it); when begin fails, done is left to
// be dropped.
void writeSlots(fs::FileSystem& fs, const ProgramValues& values, const InstallPlan& plan, bool makePlain,
                const std::function<fs::Status()>& begin, std::array<SlotDone, kSlotCount>& done) {
    auto failed = [&](int slot, const fs::Error& error) {
        done[slot].failure = Failure{slotHeading(plan.writes[slot], values.installPath(slot)), {error.message()}};
        done[slot].error = error;
        done[slot].kind = SlotDone::Kind::Unchanged;
    };
    // Copies go to the drive together (one mtools run for a disk image),
    // after everything before them; the others one by one.
    std::vector<std::pair<std::string, std::string>> copies;
    std::vector<int> copied;
    bool stopped = false;
    for (int slot = 0; slot < kSlotCount && !stopped; ++slot) {
        const SlotWrite& write = plan.writes[slot];
        if (write.kind == SlotWrite::Kind::Leave) continue;
        const std::string& installed = values.installPath(slot);
        done[slot].kind = doneKind(write);
        done[slot].source = write.source;
        if (makePlain) {
            auto attributes = fs.attributes(installed);
            if (attributes && (attributes->readOnly || attributes->hidden || attributes->system)) {
                if (!begin()) return;
                if (fs::Status plain = fs.setNormal(installed); !plain) {
                    failed(slot, plain.error());
                    stopped = plan.stopAtFailure;
                    continue;
                }
            }
        }
        fs::Status status;
        switch (write.kind) {
            case SlotWrite::Kind::Copy:
                copies.emplace_back(write.source, installed);
                copied.push_back(slot);
                continue;
            case SlotWrite::Kind::Put:
                if (!begin()) return;
                status = fs.writeFile(installed, write.bytes);
                break;
            case SlotWrite::Kind::Remove:
                if (!begin()) return;
                status = fs.remove(installed);
                break;
            case SlotWrite::Kind::Leave: break;
        }
        if (status && write.attributes && write.kind != SlotWrite::Kind::Remove)
            status = fs.setAttributes(installed, *write.attributes);
        if (!status) {
            failed(slot, status.error());
            stopped = plan.stopAtFailure;
        }
    }
    const std::vector<fs::Status> outcomes = fs.copyAll(copies, plan.stopAtFailure, begin);
    for (std::size_t k = 0; k < copied.size(); ++k) {
        const int slot = copied[k];
        fs::Status status = k < outcomes.size() ? outcomes[k] : fs::Status();
        if (k >= outcomes.size()) {
            done[slot].kind = SlotDone::Kind::Unchanged;  // left alone after an earlier failure
            continue;
        }
        if (status && plan.writes[slot].attributes)
            status = fs.setAttributes(values.installPath(slot), *plan.writes[slot].attributes);
        if (!status) {
            if (status.error().code == fs::ErrorCode::NotAttempted) {
                done[slot].kind = SlotDone::Kind::Unchanged;
                continue;
            }
            failed(slot, status.error());
        }
    }
}

std::string extraHeading(const ExtraWrite& extra) {
    return "The file " + extra.path +
           (extra.write.kind == SlotWrite::Kind::Remove ? " could not be removed." : " could not be written.");
}

// Writes the plan's extra file whole, in one step of the drive (the copy
// beside it, then its move into place), keeping its hidden and system
// attributes throughout: a read-only one is made writable for the write
// alone, and it is given its attributes once written.
SlotDone writeExtra(fs::FileSystem& fs, const ExtraWrite& extra) {
    SlotDone done;
    done.kind = doneKind(extra.write);
    auto failed = [&](const fs::Error& error) {
        done.failure = Failure{extraHeading(extra), {error.message()}};
        done.error = error;
        done.kind = SlotDone::Kind::Unchanged;
        return done;
    };
    const auto attributes = fs.attributes(extra.path);
    const bool readOnly = attributes && attributes->readOnly;
    if (readOnly) {
        fs::Attributes writable = *attributes;
        writable.readOnly = false;
        if (fs::Status made = fs.setAttributes(extra.path, writable); !made) return failed(made.error());
    }
    fs::Status status = extra.write.kind == SlotWrite::Kind::Remove ? fs.remove(extra.path)
                                                                     : fs.writeFile(extra.path, extra.write.bytes);
    if (!status) {
        if (readOnly) (void)fs.setAttributes(extra.path, *attributes);  // as it was; the failure is the write's
        return failed(status.error());
    }
    if (extra.write.kind == SlotWrite::Kind::Remove) return done;
    fs::Attributes wanted = extra.write.attributes.value_or(attributes ? *attributes : fs::Attributes{});
    wanted.folder = false;
    if (fs::Status given = fs.setAttributes(extra.path, wanted); !given) return failed(given.error());
    return done;
}

std::string noteOf(const std::array<SlotDone, kSlotCount>& screens, const std::optional<SlotDone>& extra) {
    std::string note;
    auto add = [&](const SlotDone& slot) {
        if (!slot.failure) return;
        note += (note.empty() ? "" : " ") + slot.failure->heading;
        for (const std::string& reason : slot.failure->reasons) note += " " + reason;
    };
    for (const SlotDone& slot : screens) add(slot);
    if (extra) add(*extra);
    return note;
}

}  // namespace

InstallOutcome outcomeOf(const std::array<SlotDone, kSlotCount>& screens, const std::optional<SlotDone>& extra) {
    int failed = 0, changed = 0;
    auto count = [&](const SlotDone& slot) {
        failed += slot.failure ? 1 : 0;
        changed += slot.kind != SlotDone::Kind::Unchanged ? 1 : 0;
    };
    for (const SlotDone& slot : screens) count(slot);
    if (extra) count(*extra);
    if (failed == 0) return InstallOutcome::Installed;
    return changed == 0 ? InstallOutcome::Failed : InstallOutcome::Partial;
}

std::string recordedName(const std::string& key) {
    return !key.empty() && key.back() == '\\' ? key.substr(0, key.size() - 1) : key;
}

InstallDone performInstall(fs::FileSystem& fs, const ProgramValues& values, const std::filesystem::path& stateHome,
                           const InstallAsk& ask) {
    InstallDone done;
    done.action = ask.action;
    // The drives are let go of once the change is recorded, however it ends.
    struct Release {
        const fs::FileSystem& fs;
        ~Release() { fs.releaseHolds(); }
    } release{fs};
    auto gatherNotices = [&] {
        for (std::string& notice : fs.takeNotices()) done.notices.push_back(std::move(notice));
    };

    if (fs::Status usable = fs.checkDrives(); !usable) {
        done.refused = Failure{usable.error().message() + ", so " + nothingDone(ask) + ".", {}};
        return done;
    }

    // The history is held from here to the record, so that two changes at
    // once each keep what they really replaced; it is taken before a disk
    // image is held, as every program takes them, so that none waits on the other.
    auto opened = StateFolder::open(fs, values, stateHome);
    if (!opened) {
        done.refused = Failure{"Vistrel's history of installs could not be opened, so the screens installed now could "
                               "not be kept for an undo and " + nothingDone(ask) + ".",
                               {opened.error().message()}};
        return done;
    }
    StateFolder& folder = opened.value();
    if (folder.setAside) done.notices.push_back(*folder.setAside);
    // Its leaving out of random, no repeats and Originals' record go unused.
    if (std::string unreadable = unreadableSettings(fs, values.LibraryRoot + "logo.ini"); !unreadable.empty())
        done.notices.push_back(std::move(unreadable));
    InstallState& state = folder.state;

    HistoryEntry entry;
    entry.by = ask.by;
    entry.set = ask.set;
    entry.action = ask.action;
    // A refusal once the history is open is recorded too, as a change that wrote nothing.
    auto refuse = [&](Failure failure, bool record = true) -> InstallDone& {
        gatherNotices();
        if (record) {
            entry.time = secondsNow();
            entry.outcome = InstallOutcome::Failed;
            entry.note = failure.heading;
            state.history.push_back(entry);
            (void)folder.save();  // a history that cannot be written takes nothing from the refusal
        }
        done.refused = std::move(failure);
        return done;
    };

    // What the checks below read: the drive's MSDOS.SYS (what it starts) and
    // the three screens, read together (on a disk image, beside the hold's
    // listing of the folders, else in one run of mtools after it).
    const std::vector<std::string> checked{values.BootRoot + "MSDOS.SYS", values.CurLogoPath, values.CurLogowPath,
                                           values.CurLogosPath};
    fs.readWithHold(checked);
    // Held first: a hold checks that the disk may be written, and reads the
    // folders the screens lie in under it (held on their paths for that).
    // A folder mapped nowhere is the Windows folder's check's to tell.
    if (fs::Status held = fs.holdForChanges(values.CurLogoPath); !held && held.error().code != fs::ErrorCode::NotMapped)
        return refuse(holdRefusal("drive C:", held.error(), ask));
    if (fs::Status held = fs.holdForChanges(values.CurLogowPath); !held && held.error().code != fs::ErrorCode::NotMapped)
        return refuse(holdRefusal("the Windows folder", held.error(), ask));
    fs.readTogether(checked);
    if (std::optional<Failure> refused = windowsRefusal(fs, values, ask)) return refuse(std::move(*refused));

    const ScreensNow now = readScreensNow(fs, values);
    if (now.unreadable) return refuse(*now.unreadable);

    OriginalsReady originals = readyOriginals(fs, values, now, stateHome, ask.announceOriginals);
    done.notices.insert(done.notices.end(), originals.notices.begin(), originals.notices.end());
    if (originals.saved && originals.notices.empty() && !ask.announceOriginals)
        done.notices.push_back("Your current screen settings were saved as your original set.");
    if (originals.refused) return refuse(*originals.refused);

    Planning planning{fs, values, state, now, [&](const std::string& hash) { return folder.kept(hash); }};
    Planned planned = ask.plan(planning);
    if (Failure* nothing = std::get_if<Failure>(&planned))
        return refuse(std::move(*nothing), ask.action == InstallAction::Install);
    InstallPlan& plan = std::get<InstallPlan>(planned);
    entry.set = plan.set;
    // The entry reversed, counted from the history's end, which bounding
    // the history (from its front) leaves as it is.
    constexpr std::size_t kNone = std::size_t(-1);
    const std::size_t reversesFromEnd =
        plan.reverses ? state.history.size() - 1 - std::size_t(plan.reverses - state.history.data()) : kNone;
    plan.reverses = nullptr;

    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (plan.writes[slot].kind == SlotWrite::Kind::Leave) continue;
        fs::Status ready = fs.canReplace(values.installPath(slot), !ask.makePlain);
        if (!ready)
            return refuse({"The screen " + values.installPath(slot) + " cannot be replaced, so " +
                               nothingDone(ask) + ".",
                           {ready.error().message()}});
    }

    // The extra file is checked as the screens are, and read now to be kept.
    std::optional<FileNow> extraNow;
    if (plan.extra) {
        const std::string& path = plan.extra->path;
        if (fs::Status ready = fs.canReplace(path, false); !ready)
            return refuse({"The file " + path + " cannot be replaced, so " + nothingDone(ask) + ".",
                           {ready.error().message()}});
        extraNow = readFileNow(fs, path);
        if (extraNow->unreadable)
            return refuse({"The file " + path + " could not be read, so it could not be kept for an undo and " +
                               nothingDone(ask) + ".",
                           {extraNow->unreadable->message()}});
    }

    // What is about to be replaced is kept, and the change begun is on
    // record, before the first write.
    entry.before = now.screens;
    if (plan.extra) {
        entry.extra = KeptFile{plan.extra->path, extraNow->before};
        if (extraNow->bytes)
            if (fs::Status kept = folder.keep(extraNow->before.hash, *extraNow->bytes); !kept)
                return refuse({"The file " + plan.extra->path + " could not be kept for an undo, so " +
                                   nothingDone(ask) + ".",
                               {kept.error().message()}});
    }
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const ScreenBefore& screen = entry.before[slot];
        if (screen.kind != ScreenBefore::Kind::Kept) continue;
        if (fs::Status kept = folder.keep(screen.hash, *now.bytes[slot]); !kept)
            return refuse({"The screens installed now could not be kept for an undo, so " + nothingDone(ask) + ".",
                           {kept.error().message()}});
    }
    entry.time = secondsNow();
    entry.outcome = InstallOutcome::Interrupted;
    entry.note = plan.note;
    state.history.push_back(entry);
    // The entry goes to disk while the drive makes ready what it can without
    // touching a file of it (a disk image's copies under temporary names);
    // nothing is replaced before the entry is there.
    std::future<fs::Status> saving = std::async(std::launch::async, [&folder] { return folder.save(); });
    std::optional<fs::Status> saved;
    const std::function<fs::Status()> begin = [&]() -> fs::Status {
        if (!saved) saved = saving.get();
        return *saved;
    };
    writeSlots(fs, values, plan, ask.makePlain, begin, done.screens);
    if (plan.extra && begin()) done.extra = writeExtra(fs, *plan.extra);
    if (!begin()) {
        state.history.pop_back();
        done.screens = {};
        done.refused = Failure{"The change could not be recorded in Vistrel's history before it began, so " +
                                   nothingDone(ask) + ".",
                               {saved->error().message()}};
        gatherNotices();
        return done;
    }
    done.outcome = outcomeOf(done.screens, done.extra);
    gatherNotices();

    HistoryEntry& recorded = state.history.back();
    recorded.outcome = done.outcome;
    const std::string failures = noteOf(done.screens, done.extra);
    recorded.note = plan.note + (plan.note.empty() || failures.empty() ? "" : " ") + failures;
    if (reversesFromEnd != kNone && reversesFromEnd + 2 <= state.history.size()) {
        HistoryEntry& reversed = state.history[state.history.size() - 2 - reversesFromEnd];
        // One that did not come back whole may be reversed again.
        reversed.undone = done.outcome == InstallOutcome::Installed;
        done.reversed = reversed;
    }
    if (done.outcome == InstallOutcome::Failed && plan.ifNothingWritten) plan.ifNothingWritten(state);
    // The drives are let go of (a disk image's QEMU daemon writes out what
    // it holds and ends) while the outcome goes to disk.
    std::future<fs::Status> ended = std::async(std::launch::async, [&folder] { return folder.save(); });
    fs.releaseHolds();
    gatherNotices();  // a disk image that may not hold the change says so
    if (fs::Status saved = ended.get(); !saved)
        done.afterwards.push_back(Failure{"How the change ended could not be recorded in Vistrel's history; it is "
                                          "listed as interrupted, and can be undone all the same.",
                                          {saved.error().message()}});
    done.plan = std::move(plan);
    return done;
}

}  // namespace vistrel
