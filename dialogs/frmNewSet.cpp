#include "dialogs/frmNewSet.h"

#include "assets/icons/IconArt.h"
#include "platform/toolkit/Twips.h"

namespace vistrel {

frmNewSet::frmNewSet(ProgramValues& values, fs::FileSystem& fs, DialogService& dialogs, QWidget* parent)
    : QDialog(parent), values_(values), fs_(fs), dialogs_(dialogs) {
    setObjectName(QStringLiteral("frmNewSet"));
    setWindowTitle(QStringLiteral("New Logo Set"));
    setWindowIcon(programWindowIcon());
    resize(twips(8265), twips(2490));
}

}  // namespace vistrel
