#include "cli/Reporting.h"

#include "library/commands/Originals.h"
#include "platform/fs/ShownText.h"

namespace vistrel::cli {

std::string shown(std::string_view text) { return fs::shownPath(text); }

int fail(const Invocation& call, std::string_view command, const Failure& failure) {
    call.err << "vistrel " << command << ": " << shown(failure.heading) << '\n';
    for (const std::string& reason : failure.reasons) call.err << "  " << shown(reason) << '\n';
    return kExitFailure;
}

int fail(const Invocation& call, std::string_view command, const std::string& text) {
    return fail(call, command, Failure{text, {}});
}

bool prepareInstall(const Invocation& call, std::string_view command, Library& library) {
    const InstalledScreens screens =
        prepareInstalledScreens(library.fs, library.values, [&] { call.out << kSaveOriginalsNotice << '\n'; });
    if (!screens.notice.empty()) call.err << "vistrel " << command << ": " << shown(screens.notice) << '\n';
    if (screens.failures.empty()) return true;
    for (const Failure& failure : screens.failures) fail(call, command, failure);
    fail(call, command, "Nothing was installed.");
    return false;
}

int reportInstall(const Invocation& call, std::string_view command, const Library& library, const InstallReport& report) {
    int status = kExitOk;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const SlotInstall& done = report[slot];
        const std::string installed = shown(library.values.installPath(slot));
        if (done.failure) {
            status = fail(call, command, *done.failure);
        } else if (!done.source.empty()) {
            call.out << installed << ": installed from " << shown(done.source) << '\n';
        } else {
            call.out << installed << ": none, no set has this screen\n";
        }
    }
    return status;
}

int reportRecord(const Invocation& call, std::string_view command, const Failures& failures, int status) {
    for (const Failure& failure : failures) status = fail(call, command, failure);
    return status;
}

}  // namespace vistrel::cli
