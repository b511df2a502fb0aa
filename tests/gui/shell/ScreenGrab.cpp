// ScreenGrab X Y WIDTH HEIGHT FILE: saves that part of the X screen as PNG,
// as a client of its own sees it (for the tests that check what reached the
// screen while the program under test is busy).

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 6)
    {
        std::fprintf(stderr, "usage: ScreenGrab X Y WIDTH HEIGHT FILE\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QPixmap grab = QGuiApplication::primaryScreen()->grabWindow(0, std::atoi(argv[1]), std::atoi(argv[2]),
                                                                      std::atoi(argv[3]), std::atoi(argv[4]));
    return !grab.isNull() && grab.save(QString::fromLocal8Bit(argv[5]), "PNG") ? 0 : 1;
}
