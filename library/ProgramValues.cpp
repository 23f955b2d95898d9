#include "library/ProgramValues.h"

namespace vistrel {

const std::string& ProgramValues::installPath(int slot) const {
    return slot == 0 ? CurLogoPath : slot == 1 ? CurLogowPath : CurLogosPath;
}

std::string& ProgramValues::newPath(int slot) {
    return slot == 0 ? NewLogoPath : slot == 1 ? NewLogowPath : NewLogosPath;
}

}  // namespace vistrel
