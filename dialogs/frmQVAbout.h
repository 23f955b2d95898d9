#pragma once
// The About box: the program's name, version and purpose, and seven links to
// its documents, its support address and the read-me in the library root.

#include <QCursor>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <array>
#include <functional>
#include <optional>

#include "dialogs/AboutLinks.h"
#include "library/ProgramValues.h"
#include "platform/fs/FileSystem.h"
#include "platform/toolkit/DialogService.h"

namespace vistrel {

class frmQVAbout : public QDialog {
    Q_OBJECT
public:
    // Opens one link's target, or says why it could not; OpenDocument unless
    // a test puts its own.
    using Opener = std::function<std::optional<std::string>(const std::string& target)>;

    frmQVAbout(const ProgramValues& values, const fs::FileSystem& fs, DialogService& dialogs, QWidget* parent = nullptr);
    ~frmQVAbout() override;

    void setLinks(const AboutLinks& links) { links_ = links; }
    void setOpener(Opener open) { open_ = std::move(open); }

    void cmdOK_Click();
    void Form_MouseMove();
    void lblLinks_MouseMove(int index);
    void lblLinks_Click(int index);

    QLabel* picIcon = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    std::array<QLabel*, kLinkCount> lblLinks{};
    QPushButton* cmdOK = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setLinkColour(int index, unsigned colour);
    void restoreCursor();

    const ProgramValues& values_;
    const fs::FileSystem& fs_;
    DialogService& dialogs_;
    AboutLinks links_;
    Opener open_;
    std::optional<QCursor> linkCursor_;  // "link.cur", read once it is first wanted
    bool cursorShown_ = false;
};

}  // namespace vistrel
