#pragma once
// Our own icon art, drawn with QPainter at the size asked for.

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace vistrel {

// Each icon is drawn on an image, which any thread may do, and made a pixmap
// for the screen by the function without "Image".

// A computer monitor whose screen shows overlapping coloured rectangles.
QPixmap programIcon(int size);
QImage programIconImage(int size);
// The same drawn size x size from the painter's origin, on any paint device
// (the installed icons are drawn this way, the scalable one as SVG).
void drawProgramIcon(QPainter& painter, int size);

// The program icon at 16, 32 and 48 pixels, for window title bars, each drawn
// when it is first asked for.
QIcon programWindowIcon();

// A closed blue folder: a group of sets.
QPixmap groupIcon(int size);
QImage groupIconImage(int size);

// A fanned stack of pages tied together with a red cord: one screen set.
QPixmap setIcon(int size);
QImage setIconImage(int size);

// Two chevrons pointing right (horizontal) or down (vertical) in the given
// colour, at 16 and 32 pixels: the button that opens a bar's hidden items.
QIcon overflowIcon(Qt::Orientation orientation, const QColor& colour);

}  // namespace vistrel
