#pragma once
// The look the library dialogs share with the main window: the classic 8-point
// dialog font, the serif headings and colours given as colour numbers.

#include <QFont>
#include <QWidget>

namespace vistrel {

// The 8-point sans serif of classic dialogs, so captions fit their twip-sized controls.
QFont classicDialogFont();
// "Times New Roman" 12 pt bold.
QFont headingFont();

// The design colours of every Vistrel window, whatever the desktop's theme:
// a light grey background (&H00C0C0C0) and black text. Controls that draw
// their own face (buttons, text boxes, trees, menus) keep the theme's.
constexpr unsigned kDesignBackground = 0xC0C0C0;
constexpr unsigned kDesignText = 0x000000;
void useDesignColours(QWidget& form);

// colour is red + 256 * green + 65536 * blue.
void setTextColour(QWidget& widget, unsigned colour);
void setBackgroundColour(QWidget& widget, unsigned colour);

}  // namespace vistrel
