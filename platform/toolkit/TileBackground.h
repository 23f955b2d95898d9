#pragma once
// Tiles a window's background picture over it, in whole tiles from the top
// left corner, each row overlapping the next by 8 twips.

#include <QPixmap>
#include <QWidget>

namespace vistrel {

// painter draws on surface; form is the window whose outer size decides how
// many tiles are drawn. Does nothing for an empty picture.
void TileBackground(QWidget& form, QWidget& surface, const QPixmap& picture);

}  // namespace vistrel
