#include "platform/toolkit/Shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace vistrel {

bool OpenDocument(const fs::FileSystem& fs, const std::string& target) {
    QString text = QString::fromStdString(target);
    QUrl url(text);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
        return QDesktopServices::openUrl(url);
    auto host = fs.hostPath(target);
    if (!host) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(host->string())));
}

}  // namespace vistrel
