// Import Screens: screen packs, folders and pictures made into sets, chosen
// in a file dialog or dropped onto the tree, with progress and a report.

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QProgressDialog>
#include <QUrl>

#include "dialogs/ShowFailure.h"
#include "imaging/ScreenMaking.h"
#include "library/commands/Keys.h"
#include "library/import/ImportPacks.h"
#include "mainwindow/frmVistrel.h"

namespace vistrel {

namespace {

// Skipped files shown in the report before "and N more".
constexpr std::size_t kSkippedShown = 12;

// The local files and folders a drag carries; none when it carries anything else.
std::vector<std::filesystem::path> droppedPaths(const QMimeData* data) {
    std::vector<std::filesystem::path> paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls()) {
        // One address that is not a local file empties the whole list, so a mixed drag is refused
        // outright rather than imported in part.
        if (!url.isLocalFile()) return {};
        paths.emplace_back(url.toLocalFile().toStdString());
    }
    return paths;
}

// Every name from a pack escaped (shownText), one to a line.
QString reportText(const import::ImportReport& report) {
    // What went wrong comes first, then the sets made, then the skipped files.
    QStringList lines;
    const auto text = [](const std::string& s) { return shownText(s); };
    if (report.cancelled) lines << QStringLiteral("The import was cancelled; the sets made before stay.");
    for (const std::string& problem : report.problems) lines << text(problem);
    // The blank line parts the problems from the result, so it is added only when something stands
    // above it.
    if (!lines.isEmpty()) lines << QString();
    if (report.sets.empty()) {
        lines << QStringLiteral("No set was made.");
    } else {
        lines << QStringLiteral("Made %1 %2:").arg(report.sets.size()).arg(report.sets.size() == 1 ? "set" : "sets");
        for (const import::ImportedSet& set : report.sets) {
            int converted = 0;
            for (const import::ImportedScreen& screen : set.screens) converted += screen.converted;
            // Names are joined on with + and never passed through arg, so a "%1" inside a key
            // stays as it is. A set of three screens, two of them converted, ends in ": 3 screens,
            // 2 converted".
            QString line = QStringLiteral("  ") + text(set.key) +
                           QStringLiteral(": %1 %2").arg(set.screens.size()).arg(set.screens.size() == 1 ? "screen" : "screens");
            if (converted > 0) line += QStringLiteral(", %1 converted").arg(converted);
            lines << line;
        }
    }
    if (!report.skipped.empty()) {
        lines << QString() << QStringLiteral("Skipped %1 %2:").arg(report.skipped.size())
                                   .arg(report.skipped.size() == 1 ? "file" : "files");
        for (std::size_t i = 0; i < report.skipped.size() && i < kSkippedShown; ++i)
            lines << QStringLiteral("  ") + text(report.skipped[i].file + ": " + report.skipped[i].reason);
        // With 15 skipped files the loop lists 12 and this adds "and 3 more"; with exactly 12
        // nothing is added.
        if (report.skipped.size() > kSkippedShown)
            lines << QStringLiteral("  and %1 more").arg(report.skipped.size() - kSkippedShown);
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

void frmVistrel::mnuLogoImport_Click() {
    FileOpenRequest request;
    request.title = QStringLiteral("Import Screens");
    request.filter = QStringLiteral(
        "Screen packs and pictures|*.zip;*.7z;*.rar;*.lzh;*.lha;*.cab;*.tar;*.tgz;*.gz;*.bz2;*.xz;*.zst;*.iso;"
        "*.sys;*.bmp;*.gif;*.jpg;*.jpeg;*.png;*.webp;*.tif;*.tiff|All Files (*.*)|*");
    request.flags = FileMustExist | NoChangeDir | HideReadOnly;
    const std::vector<std::filesystem::path> chosen = dialogs_.chooseImports(request);
    if (chosen.empty()) return;
    // Into the selected group, as New Set puts a set there; else at the top.
    importScreens(chosen, isGroupKey(fs_, values_.LibraryRoot, SelectedKey) ? SelectedKey : std::string());
}

// Runs the import to its end on the calling thread; the window stays alive only through the
// progress callback, which also carries Cancel back to the import.
void frmVistrel::importScreens(const std::vector<std::filesystem::path>& paths, const std::string& groupKey) {
    QProgressDialog progress(QStringLiteral("Importing screens..."), QStringLiteral("Cancel"), 0, 0, this);
    progress.setWindowTitle(QStringLiteral("Import Screens"));
    // The callback below handles pending events in mid-import, so input to the other windows must
    // be blocked, or a second command could start on the library meanwhile.
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(400);
    // Left on, these two would reset the dialog once the value reaches the maximum, hiding it and
    // clearing wasCanceled while the import may still be running.
    progress.setAutoClose(false);
    progress.setAutoReset(false);

    import::ImportRequest request;
    request.paths = paths;
    request.groupKey = groupKey;
    request.makeScreen = imaging::screenMaker();
    request.progress = [&progress](const import::ImportProgress& at) {
        // The dialog starts with the range 0 to 0, shown as a busy bar; the first total above zero
        // turns it into a measured one.
        progress.setMaximum(int(at.total));
        if (!at.file.empty()) progress.setLabelText(QStringLiteral("Importing %1").arg(shownText(at.file)));
        progress.setValue(int(at.done));
        // Lets the dialog repaint and a click on Cancel arrive before wasCanceled is read; false
        // then tells the import to stop.
        QApplication::processEvents();
        return !progress.wasCanceled();
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const import::ImportReport report = import::importPacks(fs_, values_.LibraryRoot, request);
    QApplication::restoreOverrideCursor();
    progress.close();

    // Skipped files alone do not count as trouble, nor does a cancelled import that made at least
    // one set and met no problem.
    const bool troubled = !report.problems.empty() || report.sets.empty();
    dialogs_.message({reportText(report), QStringLiteral("Import Screens"), MessageButtons::OK,
                      troubled ? MessageIcon::Exclamation : MessageIcon::Information});
    // Once, for every set made.
    Form_Activate();
}

// Returns false for events it does not take, leaving them unaccepted.
bool frmVistrel::TreeView1_Drop(QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::DragEnter || type == QEvent::DragMove) {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both types.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (droppedPaths(drag->mimeData()).empty()) return false;
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    if (type != QEvent::Drop) return false;
    auto* drop = static_cast<QDropEvent*>(event);
    const std::vector<std::filesystem::path> paths = droppedPaths(drop->mimeData());
    if (paths.empty()) return false;
    // Copy is set even when the source proposes a move, since a source told of a move may delete
    // its files.
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    // The target is worked out now, while the event and the position under the pointer are still
    // valid; the queued call gets its own copies of the paths and the key.
    const std::string key = TreeView1->nodes().key(TreeView1->indexAt(drop->position().toPoint()));
    const std::string groupKey = isGroupKey(fs_, values_.LibraryRoot, key) ? key : std::string();
    // After the drop has ended, so that the source program is not kept waiting.
    QMetaObject::invokeMethod(this, [this, paths, groupKey] { importScreens(paths, groupKey); }, Qt::QueuedConnection);
    return true;
}

}  // namespace vistrel
