// Shows a message box with the toolkit's window-show watch, bound to argv[1] ms: prints
// "shown" once the box is mapped and "never shown" when the watch gives up on it, which
// closes the box; exits 0 when the box was answered, 3 when it was closed unshown.
#include "WindowShow.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const int boundMs = argc > 1 ? std::atoi(argv[1]) : 10000;
    QApplication app(argc, argv);
    bool neverShown = false;
    WatchWindowShows(boundMs, [&](QWidget* window) {
        neverShown = true;
        std::printf("never shown\n");
        std::fflush(stdout);
        window->close();
    });
    QMessageBox box;
    box.setWindowTitle("probe");
    box.setText("probe");
    box.exec();
    return neverShown ? 3 : 0;
}
