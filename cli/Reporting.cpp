/*
 * Turns the outcome of a library command into lines on two streams and an exit status. Failures of
 * every kind end in the first fail, which writes to standard error and returns kExitFailure, so a
 * caller can report and set its status in one step. reportChange goes through an InstallDone in
 * order: notices, refusal, slots, the extra file, and last the history through reportRecord. Once
 * the status is a failure, no later success sets it back.
 */
#include "cli/Reporting.h"

#include "platform/fs/ShownFile.h"
#include "platform/fs/ShownText.h"

namespace vistrel::cli {

std::string shown(std::string_view text) { return fs::shownPath(text); }

// The heading and the reasons are escaped here, so callers hand over their text as it is.
int fail(const Invocation& call, std::string_view command, const Failure& failure) {
    call.err << "vistrel " << command << ": " << shown(failure.heading) << '\n';
    for (const std::string& reason : failure.reasons) call.err << "  " << shown(reason) << '\n';
    return kExitFailure;
}

int fail(const Invocation& call, std::string_view command, const std::string& text) {
    return fail(call, command, Failure{text, {}});
}

int reportChange(const Invocation& call, std::string_view command, const Library& library, const InstallDone& done,
                 bool eachSlot) {
    // Notices come first, even before a refusal, and do not change the exit status.
    for (const std::string& notice : done.notices) call.err << "vistrel " << command << ": " << shown(notice) << '\n';
    // A refusal ends the report: neither the slots nor done.afterwards are told.
    if (done.refused) return fail(call, command, *done.refused);
    int status = kExitOk;
    const bool install = done.action == InstallAction::Install;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const SlotDone& slotDone = done.screens[slot];
        const std::string installed = shown(library.values.installPath(slot));
        if (slotDone.failure) {
            // A random install whose copy failed with an error gets one line with both paths and
            // the reason, "cannot copy A to B: reason". The paths stay unescaped here because fail
            // escapes the whole text.
            status = eachSlot || !slotDone.error
                         ? fail(call, command, *slotDone.failure)
                         : fail(call, command, "cannot copy " + fs::knownPath(library.fs, slotDone.source) + " to " +
                                                   library.values.installPath(slot) + ": " + slotDone.error->reason);
            continue;
        }
        if (!eachSlot) continue;
        switch (slotDone.kind) {
            case SlotDone::Kind::Installed:
                call.out << installed << ": installed from " << fs::shownFile(library.fs, slotDone.source) << '\n';
                break;
            case SlotDone::Kind::PutBack: call.out << installed << ": put back\n"; break;
            case SlotDone::Kind::Removed:
                // The same kind reads differently by action: after an install the set had no such
                // screen, while after putting back there was none before.
                call.out << installed << (install ? ": none, no set has this screen\n" : ": removed, as there was none\n");
                break;
            case SlotDone::Kind::Unchanged:
                call.out << installed << (install ? ": none, no set has this screen\n" : ": unchanged\n");
                break;
        }
    }
    if (done.extra) {
        // A failure of the extra file is told even without eachSlot; its success is told only with
        // it.
        if (done.extra->failure) status = fail(call, command, *done.extra->failure);
        else if (eachSlot && done.plan.extra)
            call.out << shown(done.plan.extra->path)
                     << (done.extra->kind == SlotDone::Kind::Removed ? ": removed, as there was none\n" : ": put back\n");
    }
    // Comes last, so a history that could not be kept makes the exit status a failure even when
    // every slot was done.
    return reportRecord(call, command, done.afterwards, status);
}

int reportRecord(const Invocation& call, std::string_view command, const Failures& failures, int status) {
    for (const Failure& failure : failures) status = fail(call, command, failure);
    return status;
}

}  // namespace vistrel::cli
