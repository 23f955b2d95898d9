#include "mainwindow/TreeNodes.h"

#include "assets/icons/IconArt.h"

namespace vistrel {

std::vector<QImage> drawNodePictures() {
    constexpr int kSize = 32;  // the image list's pictures, shown at their size
    return {QImage(), programIconImage(kSize), groupIconImage(kSize), setIconImage(kSize)};
}

}  // namespace vistrel
