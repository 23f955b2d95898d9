#pragma once
// A screen drawn small as Windows shows it: its 320 x 400 pixels stretched
// over the 4:3 display, so that a file manager shows a library's screens as
// the pictures they are on the monitor.

#include <QImage>
#include <string>

namespace vistrel::imaging {

// The thumbnail of a screen file's bytes: `size` pixels wide and three
// quarters of that high. A null image, with the reason in error, for bytes
// that are no screen Windows can show.
QImage screenThumbnail(const std::string& bytes, int size, std::string& error);

}  // namespace vistrel::imaging
