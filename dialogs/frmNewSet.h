#pragma once
// The "New Logo Set" window: a name and up to three screen files, one per
// slot, copied into a new set folder in the library root or in the target
// group. Opened with "Default" as target it makes or replaces the Default set.

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>

#include "library/ProgramValues.h"
#include "platform/fs/FileSystem.h"
#include "platform/toolkit/DialogService.h"
#include "platform/toolkit/ImageBox.h"

namespace vistrel {

class frmNewSet : public QDialog {
    Q_OBJECT
public:
    // Builds and loads the window: applies the saved appearance and reduces
    // TargetGroup to "First", "Default" or a group key.
    frmNewSet(ProgramValues& values, fs::FileSystem& fs, DialogService& dialogs, QWidget* parent = nullptr);

    void Form_Load();
    void cmdSelectLogos_Click(int index);
    void imgNewLogos_DblClick(int index);
    void cmdOK_Click();
    void cmdCancel_Click();

    // Controls, by the names the rest of the program knows them by.
    QLabel* lblLogoSet = nullptr;
    QLineEdit* txtSetName = nullptr;
    QLabel* lblGroupName = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    std::array<QPushButton*, 3> cmdSelectLogos{};
    std::array<ImageBox*, 3> imgNewLogos{};
    std::array<QLabel*, 3> lblNewLogos{};
    QLabel* picBackground = nullptr;  // never shown: holds the background picture

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildControls();
    void connectHandlers();
    std::string& chosenFile(int slot);
    // Shows one of the dialog's own refusals (title "Saving Screen Sets").
    void refuse(const QString& text);

    ProgramValues& values_;
    fs::FileSystem& fs_;
    DialogService& dialogs_;
};

}  // namespace vistrel
