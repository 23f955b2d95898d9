#include "dialogs/DialogLook.h"

#include "platform/toolkit/Twips.h"

namespace vistrel {

QFont classicDialogFont() {
    QFont font(QStringLiteral("MS Sans Serif"), 8);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont headingFont() {
    QFont font(QStringLiteral("Times New Roman"), 12);
    font.setBold(true);
    font.setStyleHint(QFont::Serif);
    return font;
}

void setTextColour(QWidget& widget, unsigned colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, colourFromNumber(colour));
    widget.setPalette(palette);
}

void setBackgroundColour(QWidget& widget, unsigned colour) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, colourFromNumber(colour));
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

}  // namespace vistrel
