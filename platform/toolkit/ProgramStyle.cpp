/*
 * Answers requests for the two tool bar extension icons with arrows drawn in the button text
 * colour, leaves other icons to the base style, and installs that style over the one the
 * application already has.
 */
#include "platform/toolkit/ProgramStyle.h"

#include <QApplication>
#include <QWidget>

#include "assets/icons/IconArt.h"

namespace vistrel {

QIcon ProgramStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
    // Without a widget the arrow takes the application's own palette.
    const QPalette palette = widget ? widget->palette() : QApplication::palette();
    switch (icon) {
    case SP_ToolBarHorizontalExtensionButton:
        return overflowIcon(Qt::Horizontal, palette.color(QPalette::ButtonText));
    case SP_ToolBarVerticalExtensionButton:
        return overflowIcon(Qt::Vertical, palette.color(QPalette::ButtonText));
    default:
        return QProxyStyle::standardIcon(icon, option, widget);
    }
}

void useProgramStyle() {
    // The application takes ownership of the style.
    QApplication::setStyle(new ProgramStyle(QApplication::style()->name()));
}

}  // namespace vistrel
