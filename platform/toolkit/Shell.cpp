/*
 * Sends web and mail addresses to the desktop as they stand, and turns any other target into a
 * host path that must exist before it is handed over.
 */
#include "platform/toolkit/Shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace vistrel {

namespace {

std::optional<std::string> opened(const QUrl& url) {
    if (QDesktopServices::openUrl(url)) return std::nullopt;
    return "no program on this computer opens it";
}

}  // namespace

std::optional<std::string> OpenDocument(const fs::FileSystem& fs, const std::string& target) {
    QString text = QString::fromStdString(target);
    QUrl url(text);
    const QString scheme = url.scheme().toLower();
    // A drive letter before a colon is none of these schemes, so a Windows path goes on to the
    // file branch.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
        return opened(url);
    auto host = fs.hostPath(target);
    if (!host) return host.error().reason;
    std::error_code ec;
    if (!std::filesystem::exists(*host, ec)) return "it is not there";
    return opened(QUrl::fromLocalFile(QString::fromStdString(host->string())));
}

}  // namespace vistrel
