// The main window in process, offscreen, on the benchmark libraries (see
// BenchTrees.h), started as logo starts it:
//   Rebuild/N          Form_Activate alone, as when a dialog closes after an earlier
//                      one: scan (the folders changed since listed again), sort, group
//                      tests, tree nodes, check mark
//   RebuildAndPaint/N  the same and the paint that follows, what the user waits for
//   Select/N           a click on a set: its three screens loaded into the previews, painted
// Two sets take turns in Select, so each click loads pictures the previews do not hold.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchTrees.h"
#include "library/ProgramValues.h"
#include "mainwindow/frmVistrel.h"
#include "platform/fs/FileSystem.h"

namespace {

using namespace vistrel;

// Any message box would wait for a user: the benchmark stops instead.
class NoDialogs : public DialogService {
public:
    MessageAnswer message(const MessageRequest& request) override {
        asked = request.text.toStdString();
        return MessageAnswer::OK;
    }
    std::optional<QString> openFile(const FileOpenRequest&) override { return std::nullopt; }
    std::optional<unsigned> chooseColour(unsigned) override { return std::nullopt; }
    std::string asked;
};

// A window on one library, loaded and shown.
struct Window {
    Window(const bench::BenchTrees& trees, const std::filesystem::path& library)
        : fs(fs::FileSystem::fromEnvironment(trees.environment())) {
        std::filesystem::current_path(library);
        window = std::make_unique<frmVistrel>(values, fs, dialogs);
        window->Form_Load();
        window->showAndActivate();
        // The tree is built once the window has painted.
        while (window->startupPending()) QApplication::processEvents();
        QApplication::processEvents();
    }

    fs::FileSystem fs;
    ProgramValues values;
    NoDialogs dialogs;
    std::unique_ptr<frmVistrel> window;
};

bool failed(benchmark::State& state, const Window& w) {
    if (w.dialogs.asked.empty()) return false;
    state.SkipWithError(("a message box: " + w.dialogs.asked).c_str());
    return true;
}

void rebuild(benchmark::State& state, const bench::BenchTrees& trees, int entries, bool paint) {
    Window w(trees, trees.library(entries));
    // The first rebuild after start-up takes the stamps that later ones
    // compare with (its cost: bench_setlist's ScanAndSortRemembering).
    w.window->Form_Activate();
    for (auto _ : state) {
        w.window->Form_Activate();
        if (paint) QApplication::processEvents();
        if (failed(state, w)) break;
    }
    if (w.values.SetCount != entries) state.SkipWithError("the tree did not list every folder");
    state.SetItemsProcessed(state.iterations() * entries);
}

void select(benchmark::State& state, const bench::BenchTrees& trees, int entries) {
    Window w(trees, trees.library(entries));
    const NodeModel& nodes = w.window->TreeView1->nodes();
    const QModelIndex sets[2] = {nodes.find(bench::BenchTrees::someSet(entries, 0)),
                                 nodes.find(bench::BenchTrees::someSet(entries, 1))};
    if (!sets[0].isValid() || !sets[1].isValid()) {
        state.SkipWithError("the sets to click are not in the tree");
        return;
    }
    int turn = 0;
    for (auto _ : state) {
        w.window->TreeView1->setCurrentIndex(sets[turn ^= 1]);
        w.window->TreeView1_NodeClick();
        QApplication::processEvents();
        if (failed(state, w)) break;
    }
    for (ImageBox* preview : w.window->imgNewLogos)
        if (!preview->showsPicture()) state.SkipWithError("a preview stayed empty");
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    try {
        const bench::BenchTrees trees;
        // The window reads its autostart folder from the environment too.
        ::setenv("XDG_CONFIG_HOME", trees.environment().configHome.c_str(), 1);
        ::setenv("XDG_DATA_HOME", trees.environment().dataHome.c_str(), 1);
        ::setenv("XDG_STATE_HOME", trees.environment().stateHome.c_str(), 1);
        QApplication app(argc, argv);
        for (int entries : bench::kLibrarySizes) {
            const std::string size = std::to_string(entries);
            trees.library(entries);
            benchmark::RegisterBenchmark(("Rebuild/" + size).c_str(), [&trees, entries](benchmark::State& state) {
                rebuild(state, trees, entries, false);
            })->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("RebuildAndPaint/" + size).c_str(),
                                         [&trees, entries](benchmark::State& state) {
                                             rebuild(state, trees, entries, true);
                                         })->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("Select/" + size).c_str(), [&trees, entries](benchmark::State& state) {
                select(state, trees, entries);
            })->Unit(benchmark::kMillisecond);
        }
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_window: %s\n", error.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
