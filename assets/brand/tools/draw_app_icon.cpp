// Draws the program's Windows icon from the brand symbol (the tile with the prompt glyph) and
// writes it as an .ico file with PNG images of the sizes Windows asks for.
//
//   draw_app_icon launcher/windows/mirun.ico

#include "ui/brand_art/brand_painter.h"
#include "ui/brand_art/brand_paths.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <cstdio>

namespace {

QByteArray iconImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF design = mirun::ui::brandDesignSize(mirun::ui::BrandPart::symbol);
    // The symbol is a little wider than high: centre it vertically in the square.
    const qreal height = size * design.height() / design.width();
    painter.translate(0, (size - height) / 2);
    mirun::ui::BrandPainter(mirun::ui::BrandPart::symbol).paint(painter, QSizeF(size, height));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

template <typename T> void put(QByteArray& out, T value)
{
    T little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&little), sizeof(little));
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_app_icon <file.ico>\n");
        return 2;
    }
    const int sizes[] = {16, 20, 24, 32, 40, 48, 64, 256};
    QList<QByteArray> images;
    for (int size : sizes)
        images.append(iconImage(size));

    // ICONDIR, one ICONDIRENTRY per image, then the PNG data (Windows Vista and later).
    QByteArray ico;
    put<quint16>(ico, 0);
    put<quint16>(ico, 1);
    put<quint16>(ico, quint16(images.size()));
    quint32 offset = 6 + 16 * quint32(images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        const int size = sizes[i];
        ico.append(char(size == 256 ? 0 : size));
        ico.append(char(size == 256 ? 0 : size));
        ico.append(char(0));
        ico.append(char(0));
        put<quint16>(ico, 1);
        put<quint16>(ico, 32);
        put<quint32>(ico, quint32(images[i].size()));
        put<quint32>(ico, offset);
        offset += quint32(images[i].size());
    }
    for (const QByteArray& image : images)
        ico.append(image);

    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(ico) != ico.size()) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
