#include "dialogs/frmNewGroup.h"

#include "assets/icons/IconArt.h"
#include "platform/toolkit/Twips.h"

namespace vistrel {

frmNewGroup::frmNewGroup(ProgramValues& values, fs::FileSystem& fs, DialogService& dialogs, QWidget* parent)
    : QDialog(parent), values_(values), fs_(fs), dialogs_(dialogs) {
    setObjectName(QStringLiteral("frmNewGroup"));
    setWindowTitle(QStringLiteral("New Logo Group"));
    setWindowIcon(programWindowIcon());
    resize(twips(3225), twips(1785));
}

}  // namespace vistrel
