// The anchor of bench-editor-start: the least a Qt program does to show a main window.
// It writes the file named by its argument once the window is shown, then ends.
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 1;
    QMainWindow window;
    window.resize(640, 480);
    window.show();
    // Runs once the events of the show are handled.
    QTimer::singleShot(0, [&] {
        QFile(QString::fromLocal8Bit(argv[1])).open(QIODevice::WriteOnly);
        app.quit();
    });
    return app.exec();
}
