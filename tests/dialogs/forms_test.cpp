// The New Set and New Group dialogs as they are designed: each control where
// its table puts it, with its caption.

#include "dialogs/frmNewGroup.h"
#include "dialogs/frmNewSet.h"
#include "tests/fixtures/DialogFixture.h"
#include "tests/fixtures/FormContract.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

class Forms : public DialogTest {};

void expectHeadingFont(const QLabel* heading) {
    EXPECT_EQ(heading->font().family(), "Times New Roman");
    EXPECT_EQ(heading->font().pointSize(), 12);
    EXPECT_TRUE(heading->font().bold());
}

TEST_F(Forms, NewSet) {
    frmNewSet form(values, drive.fs(), dialogs);
    EXPECT_EQ(form.windowTitle(), "New Logo Set");
    EXPECT_EQ(form.size(), QSize(twips(8265), twips(2490)));
    std::vector<ControlSpec> table = {
        {form.lblLogoSet, "Logo Set Name", 120, 120},
        {form.txtSetName, "", 120, 600, 3015, 375},
        {form.lblGroupName, "Group:  Vistrel Sets", 120, 1080, 3015, 255},
        {form.cmdOK, "OK", 120, 1680, 1215, 375},
        {form.cmdCancel, "Cancel", 1920, 1680, 1215, 375},
    };
    const char* const captions[] = {"Logo.sys", "Logow.sys", "Logos.sys"};
    for (int slot = 0; slot < 3; ++slot) {
        table.push_back({form.cmdSelectLogos[slot], "Select...", 3480 + 1680 * slot, 120, 1215, 375});
        table.push_back({form.imgNewLogos[slot], "", 3360 + 1680 * slot, 600, 1455, 1455});
        table.push_back({form.lblNewLogos[slot], captions[slot], 3720 + 1680 * slot, 2160});
    }
    expectControls(table);
    expectHeadingFont(form.lblLogoSet);
    EXPECT_TRUE(form.txtSetName->text().isEmpty());
    EXPECT_TRUE(form.picBackground->isHidden());
}

TEST_F(Forms, NewGroup) {
    frmNewGroup form(values, drive.fs(), dialogs);
    EXPECT_EQ(form.windowTitle(), "New Logo Group");
    EXPECT_EQ(form.size(), QSize(twips(3225), twips(1785)));
    expectControls({
        {form.lblLogoGroup, "New Group Name", 120, 120},
        {form.txtGroupName, "", 120, 600, 3015, 375},
        {form.cmdOK, "OK", 120, 1320, 1215, 375},
        {form.cmdCancel, "Cancel", 1920, 1320, 1215, 375},
    });
    expectHeadingFont(form.lblLogoGroup);
    EXPECT_FALSE(form.cmdOK->isEnabled());
    EXPECT_TRUE(form.cmdCancel->isEnabled());
    EXPECT_TRUE(form.picBackground->isHidden());
}

}  // namespace
