#include "dialogs/frmMoveSet.h"

#include "assets/icons/IconArt.h"
#include "platform/toolkit/Twips.h"

namespace vistrel {

frmMoveSet::frmMoveSet(ProgramValues& values, fs::FileSystem& fs, DialogService& dialogs, QWidget* parent)
    : QDialog(parent), values_(values), fs_(fs), dialogs_(dialogs) {
    setObjectName(QStringLiteral("frmMoveSet"));
    setWindowTitle(QStringLiteral("Move sET"));
    setWindowIcon(programWindowIcon());
    resize(twips(2895), twips(3255));
}

}  // namespace vistrel
