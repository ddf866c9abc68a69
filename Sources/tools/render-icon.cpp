// Renders the app's SVG icon to the PNG sizes of the hicolor icon theme, at build time:
//   tidymote-render-icon <icon.svg> <output folder> <size>...
// writes <output folder>/<size>x<size>/<name>.png for each size, <name> being the SVG's.
// The drawing goes through QSvgRenderer, as the app draws the same icon for its windows.

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>

namespace {

int fail(const QString& message) {
    std::fprintf(stderr, "tidymote-render-icon: %s\n", qPrintable(message));
    return EXIT_FAILURE;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 4)
        return fail(QStringLiteral("usage: tidymote-render-icon <icon.svg> <folder> <size>..."));
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QDir output(QString::fromLocal8Bit(argv[2]));
    QSvgRenderer renderer(source);
    if (!renderer.isValid())
        return fail(QStringLiteral("cannot read %1").arg(source));

    const QString name = QFileInfo(source).completeBaseName();
    for (int i = 3; i < argc; ++i) {
        bool isNumber = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&isNumber);
        if (!isNumber || size <= 0 || size > 1024)
            return fail(QStringLiteral("not an icon size: %1").arg(argv[i]));

        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, size, size));
        painter.end();

        const QString folder = QStringLiteral("%1x%1").arg(size);
        const QString path = output.filePath(folder + QLatin1Char('/') + name + ".png");
        if (!output.mkpath(folder) || !image.save(path, "PNG"))
            return fail(QStringLiteral("cannot write %1").arg(path));
    }
    return EXIT_SUCCESS;
}
