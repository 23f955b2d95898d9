#pragma once
// The style of every Vistrel window: the platform's own, except for the few
// standard icons that widgets ask for while they are being built.

#include <QProxyStyle>

namespace vistrel {

class ProgramStyle : public QProxyStyle {
public:
    // baseStyle: the name of the style it draws like ("Fusion", ...).
    explicit ProgramStyle(const QString& baseStyle) : QProxyStyle(baseStyle) {}

    // Draws the overflow arrows of menu and tool bars itself. The base style
    // reads them from PNG files, and reading a PNG without saying so asks
    // every image plugin first, which loads them all (JPEG, TIFF, WebP, ...
    // a dozen libraries) while the main window's menu bar is built.
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

// Makes ProgramStyle, drawing like the style the application would have used
// (-style, QT_STYLE_OVERRIDE or the desktop's), the application's style; call
// before any window is made.
void useProgramStyle();

}  // namespace vistrel
