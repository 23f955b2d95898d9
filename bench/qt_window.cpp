// bench_qt_window: what Qt alone costs for a window like logo's, the second
// floor of logo's start-up: the same kinds of widgets (a menu bar with its
// menus, a tree, headings in Times New Roman, captions in the 8-point dialog
// font, buttons, six framed image boxes) with none of Vistrel's work (no
// library, no pictures, no icons). Ends as soon as it has painted.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>

#include "bench/QuitOnPaint.h"

namespace {

void addItems(QMenu* menu, int count) {
    for (int i = 0; i < count; ++i) menu->addAction(QStringLiteral("Item %1").arg(i));
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    auto* client = new QWidget;
    client->setFixedSize(593, 347);
    window.setCentralWidget(client);

    addItems(window.menuBar()->addMenu(QStringLiteral("&Vistrel")), 14);
    QMenu* customize = window.menuBar()->addMenu(QStringLiteral("&Customize"));
    addItems(customize->addMenu(QStringLiteral("&Colors")), 3);
    addItems(customize, 1);
    addItems(window.menuBar()->addMenu(QStringLiteral("&Help")), 1);

    auto* tree = new QTreeWidget(client);
    tree->setGeometry(8, 8, 249, 321);
    tree->setHeaderHidden(true);
    auto* root = new QTreeWidgetItem(QStringList{QStringLiteral("Vistrel Sets")});
    tree->addTopLevelItems({root, new QTreeWidgetItem(QStringList{QStringLiteral("Originals")})});
    root->setExpanded(true);

    QFont heading(QStringLiteral("Times New Roman"), 12);
    heading.setBold(true);
    for (int row = 0; row < 2; ++row) {
        auto* label = new QLabel(row == 0 ? QStringLiteral("New Logo Settings") : QStringLiteral("Current Logo Settings"),
                                 client);
        label->setFont(heading);
        label->move(264, 8 + row * 168);
        (new QPushButton(row == 0 ? QStringLiteral("Set as Current") : QStringLiteral("Restore originals"), client))
            ->setGeometry(488, 8 + row * 168, 97, 25);
        for (int slot = 0; slot < 3; ++slot) {
            auto* box = new QLabel(client);
            box->setFrameShape(QFrame::Box);
            box->setGeometry(264 + slot * 112, 40 + row * 168, 97, 97);
            (new QLabel(QStringLiteral("Logo.sys"), client))->move(288 + slot * 112, 144 + row * 168);
        }
    }

    vistrel::bench::QuitOnPaint quitOnPaint(client);
    window.show();
    return QApplication::exec();
}
