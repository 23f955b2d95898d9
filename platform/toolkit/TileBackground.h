#pragma once
// Tiles a window's background picture over it, in whole tiles from the top
// left corner, each row overlapping the next by 8 twips.

#include <QPixmap>
#include <QRect>
#include <QWidget>
#include <vector>

namespace vistrel {

// painter draws on surface; form is the window whose outer size decides how
// many tiles are drawn. Does nothing for an empty picture.
void TileBackground(QWidget& form, QWidget& surface, const QPixmap& picture);

// Where the tiles go, in twips, for a window of outer size form and a picture
// of size box: columns and rows one further than the window needs (both
// bounds inclusive), each tile 8 twips taller than the step between rows.
// None for a box of no width or height.
std::vector<QRect> tileRects(QSize form, QSize box);

}  // namespace vistrel
