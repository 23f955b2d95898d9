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

void useDesignColours(QWidget& form) {
    // Set on the form, both roles reach every label and panel inside it, so
    // a dark theme cannot put its light text on our grey.
    setBackgroundColour(form, kDesignBackground);
    setTextColour(form, kDesignText);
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
