// Build step: makes a program's icons for the desktop's icon theme from the
// picture the program itself shows, one PNG a size:
//
//   desktop_icons PICTURE NAME FOLDER [--transparent RRGGBB] SIZE...
//
// writes FOLDER/<SIZE>x<SIZE>/apps/NAME.png. --transparent names the colour
// that stands for "no picture here" in the source (the glyphs' magenta).
//
// The pictures are small pixel drawings: each is blown up by whole pixels to
// the first multiple at or above the size, and only then smoothed down to it,
// so the large icons stay crisp instead of blurred and the small ones keep
// every line.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

QImage Keyed(QImage picture, const char* colour)
{
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    if (!colour) return picture;
    const QRgb key = QColor(QStringLiteral("#") + QString::fromLatin1(colour)).rgb();
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if ((line[x] | 0xFF000000u) == key) line[x] = 0;
    }
    return picture;
}

// The picture centred on a transparent square of its longer side.
QImage Squared(const QImage& picture)
{
    const int side = std::max(picture.width(), picture.height());
    QImage square(side, side, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.drawImage((side - picture.width()) / 2, (side - picture.height()) / 2, picture);
    return square;
}

QImage Sized(const QImage& square, int size)
{
    const int side = square.width();
    const int factor = (size + side - 1) / side;
    const QImage blown = square.scaled(side * factor, side * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (blown.width() == size) return blown;
    return blown.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s PICTURE NAME FOLDER [--transparent RRGGBB] SIZE...\n", argv[0]);
        return 2;
    }
    QImage picture(QString::fromLocal8Bit(argv[1]));
    if (picture.isNull()) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    int next = 4;
    const char* transparent = nullptr;
    if (std::string(argv[next]) == "--transparent" && next + 1 < argc) {
        transparent = argv[next + 1];
        next += 2;
    }
    const QImage square = Squared(Keyed(picture, transparent));
    for (; next < argc; ++next) {
        const int size = std::atoi(argv[next]);
        if (size <= 0) {
            std::fprintf(stderr, "%s: not a size: %s\n", argv[0], argv[next]);
            return 2;
        }
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[3])).arg(size);
        const QString file = folder + QLatin1Char('/') + QString::fromLocal8Bit(argv[2]) + QStringLiteral(".png");
        if (!QDir().mkpath(folder) || !Sized(square, size).save(file, "PNG")) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(file));
            return 1;
        }
    }
    return 0;
}
