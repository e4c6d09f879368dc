// orlix-icon-render SVG SIZE OUTPUT.png
//
// Renders the logo into one square bitmap for the desktop's icon theme. The
// bitmaps are made at build time so the SVG stays the only source of the logo.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

namespace {

int fail(const char *message, const char *detail)
{
    std::fprintf(stderr, "orlix-icon-render: %s%s\n", message, detail);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // No display is needed or wanted during a build.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 4)
        return fail("usage: orlix-icon-render SVG SIZE OUTPUT.png", "");

    bool sizeOk = false;
    const int size = QByteArray(argv[2]).toInt(&sizeOk);
    if (!sizeOk || size < 8 || size > 1024)
        return fail("the size must be a whole number from 8 to 1024, not ", argv[2]);

    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid())
        return fail("cannot read the picture ", argv[1]);

    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size, size));
    painter.end();

    if (!image.save(QString::fromLocal8Bit(argv[3]), "PNG"))
        return fail("cannot write ", argv[3]);
    return 0;
}
