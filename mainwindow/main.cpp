// logo: the Vistrel main program. Started in the library folder, which it
// manages for as long as it runs.

#include <QApplication>

#include "mainwindow/Startup.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    vistrel::LogoProgram logo;
    if (!vistrel::startLogo(logo)) return 1;
    return QApplication::exec();
}
