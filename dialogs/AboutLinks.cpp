#include "dialogs/AboutLinks.h"

#include <system_error>

#include "dialogs/AboutTargets.h"

namespace vistrel {

namespace {

bool isWebAddress(const std::string& setting) {
    const QString text = QString::fromStdString(setting);
    return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// The Windows path of a document shipped with the program, looked for as
// AboutTargets.h says; "" when this copy has none.
std::string shippedDocument(const std::string& name, const fs::FileSystem& fs,
                            const std::filesystem::path& programFolder) {
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::weakly_canonical(programFolder, ec);
    for (const std::filesystem::path& base :
         {program, program.parent_path(), program.parent_path() / "share" / "doc" / "vistrel"}) {
        const std::filesystem::path document = base / name;
        if (!std::filesystem::exists(document, ec)) continue;
        const std::string windows = fs.windowsPath(document.lexically_normal());
        if (!windows.empty()) return windows;
    }
    return "";
}

LinkTarget webLink(const std::string& setting, const fs::FileSystem& fs, const std::filesystem::path& programFolder) {
    if (isWebAddress(setting)) return {setting, QString::fromStdString(setting)};
    const std::string document = shippedDocument(setting, fs, programFolder);
    // Not shipped with this copy of the program: the link names it and opens nothing.
    return {document, QString::fromStdString(document.empty() ? setting : document)};
}

}  // namespace

AboutTargets builtAboutTargets() {
    return {VISTREL_HOME_PAGE,     VISTREL_PRODUCT_PAGE,  VISTREL_SCREENS_PAGE,
            VISTREL_SOURCES_PAGE,  VISTREL_FEEDBACK_PAGE, VISTREL_SUPPORT_MAIL};
}

AboutLinks aboutLinks(const AboutTargets& targets, const fs::FileSystem& fs, const std::string& libraryRoot,
                      const std::filesystem::path& programFolder) {
    AboutLinks links;
    links[0] = webLink(targets.homePage, fs, programFolder);
    links[1] = webLink(targets.productPage, fs, programFolder);
    links[2] = webLink(targets.screensPage, fs, programFolder);
    links[3] = webLink(targets.sourcesPage, fs, programFolder);
    links[4] = webLink(targets.feedbackPage, fs, programFolder);
    links[5] = targets.supportMail.empty()
                   ? links[4]
                   : LinkTarget{"mailto:" + targets.supportMail, QString::fromStdString(targets.supportMail)};
    // The library's own read-me; a library without one (as an installed
    // Vistrel's own library is) gets the read-me that comes with the program.
    std::string readme = libraryRoot + "readme.doc";
    if (!fs.exists(readme, fs::Filter::Normal)) {
        if (std::string shipped = shippedDocument(kShippedReadme, fs, programFolder); !shipped.empty())
            readme = std::move(shipped);
    }
    links[6] = {readme, QString::fromStdString(readme)};
    return links;
}

}  // namespace vistrel
