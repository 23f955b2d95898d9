// The New Set and New Group dialogs as they are designed: each control where
// its table puts it, with its caption.

#include "dialogs/frmDrive.h"
#include "dialogs/frmNewGroup.h"
#include "dialogs/frmNewSet.h"
#include "tests/fixtures/DialogFixture.h"
#include "tests/fixtures/FormContract.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

// Adds nothing to DialogTest; it gives these tests their suite name, and the forms are built from
// the inherited values, drive and dialogs.
class Forms : public DialogTest {};

void expectHeadingFont(const QLabel* heading) {
    EXPECT_EQ(heading->font().family(), "Times New Roman");
    EXPECT_EQ(heading->font().pointSize(), 12);
    EXPECT_TRUE(heading->font().bold());
}

TEST_F(Forms, NewSet) {
    frmNewSet form(values, drive.fs(), dialogs);
    EXPECT_EQ(form.windowTitle(), "New Logo Set");
    // A twip is 1/1440 inch, so at 96 dpi 15 twips make a pixel and 8265 by 2490 comes to 551 by
    // 166 pixels.
    EXPECT_EQ(form.size(), QSize(twips(8265), twips(2490)));
    // A row holds the control, its text, then left, top, width and height in twips. Rows that stop
    // after two numbers state a position and no size.
    std::vector<ControlSpec> table = {
        {form.lblLogoSet, "Logo Set Name", 120, 120},
        {form.txtSetName, "", 120, 600, 3015, 375},
        {form.lblGroupName, "Group:  Vistrel Sets", 120, 1080, 3015, 255},
        {form.cmdOK, "OK", 120, 1680, 1215, 375},
        {form.cmdCancel, "Cancel", 1920, 1680, 1215, 375},
    };
    const char* const captions[] = {"Logo.sys", "Logow.sys", "Logos.sys"};
    // The slots stand 1680 twips apart, so slot 2 has its button at 6840 and its preview at 6720.
    // A preview is 240 wider than its button and starts 120 further left, which centres the button
    // over it.
    for (int slot = 0; slot < 3; ++slot) {
        table.push_back({form.cmdSelectLogos[slot], "Select...", 3480 + 1680 * slot, 120, 1215, 375});
        table.push_back({form.imgNewLogos[slot], "", 3360 + 1680 * slot, 600, 1455, 1455});
        table.push_back({form.lblNewLogos[slot], captions[slot], 3720 + 1680 * slot, 2160});
    }
    expectControls(table);
    expectHeadingFont(form.lblLogoSet);
    EXPECT_TRUE(form.txtSetName->text().isEmpty());
    // The form is not shown here, so isVisible() would be false whatever the form did. For a child
    // of an unshown form, isHidden() is true only after an explicit hide.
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

TEST_F(Forms, WindowsDrive) {
    // Its look runs on an empty home, so the form is seen as it first opens.
    finder::FindPlaces places;
    places.home = places.configHome = places.dataHome = drive.root() / "home";
    // Pointing the mount table into the test's own folder keeps the look independent of the mounts
    // on the machine that runs the test.
    places.mountInfo = drive.root() / "no-mountinfo";
    frmDrive form({drive.root() / "config", drive.root() / "data", drive.root() / "state"}, places, dialogs);
    EXPECT_EQ(form.windowTitle(), "Windows Drive");
    EXPECT_EQ(form.size(), QSize(twips(7815), twips(4695)));
    std::vector<ControlSpec> table = {
        {form.lblFound, "Windows 95 disks found:", 120, 120, 3975, 255},
        {form.lstCandidates, "", 120, 420, 3975, 3015},
        {form.prgLook, "", 120, 3840, 2655, 255},
        {form.cmdStop, "Stop", 2880, 3780, 1215, 375},
        {form.cmdOtherFolder, "Other &Folder...", 120, 4200, 1935, 375},
        {form.cmdOtherImage, "Other Disk &Image...", 2160, 4200, 1935, 375},
        {form.lblPath, "", 4320, 120, 3375, 495},
        {form.lblKind, "", 4320, 660, 3375, 255},
        {form.lblPartition, "", 4320, 960, 3375, 255},
        {form.lblWindows, "", 4320, 1260, 3375, 495},
        {form.lblNote, "OK makes the highlighted disk drive C:, where Vistrel installs screens.", 4320, 3120, 3375, 735},
        {form.cmdOK, "OK", 4320, 4200, 1215, 375},
        {form.cmdCancel, "Cancel", 6480, 4200, 1215, 375},
    };
    const char* const captions[] = {"Logo.sys", "Logow.sys", "Logos.sys"};
    // Slot 2 starts at 4320 + 2340 = 6660 and ends at 7695, the same right edge as the labels
    // above and the Cancel button. That leaves 120 twips to the form's width of 7815.
    for (int slot = 0; slot < 3; ++slot) {
        table.push_back({form.imgScreens[slot], "", 4320 + 1170 * slot, 1860, 1035, 780});
        table.push_back({form.lblScreens[slot], captions[slot], 4320 + 1170 * slot, 2700, 1035, 255});
    }
    expectControls(table);
    EXPECT_TRUE(form.cmdOK->isDefault());
    // OK is the default button but starts disabled, so Enter accepts nothing while no disk has
    // been picked.
    EXPECT_FALSE(form.cmdOK->isEnabled());
}

}  // namespace
