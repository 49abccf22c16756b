// Build tool: renders the application icon's drawing to PNG files for the
// icon theme's fixed-size folders.
//   murmelo_render_icon ICON.svg OUTPUT_FOLDER SIZE...
// writes OUTPUT_FOLDER/SIZExSIZE/apps/<name of ICON>.png for each size.
#include <cstdio>
#include <cstdlib>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

int main(int argc, char *argv[]) {
  if (argc < 4) {
    std::fputs("usage: murmelo_render_icon ICON.svg OUTPUT_FOLDER SIZE...\n", stderr);
    return 2;
  }
  // No window is shown: the build may run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  const QString svg = QString::fromLocal8Bit(argv[1]);
  QSvgRenderer renderer(svg);
  if (!renderer.isValid()) {
    std::fprintf(stderr, "murmelo_render_icon: cannot read %s\n", argv[1]);
    return 1;
  }
  const QDir output(QString::fromLocal8Bit(argv[2]));
  const QString name = QFileInfo(svg).completeBaseName() + QStringLiteral(".png");
  for (int i = 3; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size <= 0 || size > 1024) {
      std::fprintf(stderr, "murmelo_render_icon: bad size %s\n", argv[i]);
      return 2;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    const QString folder = QStringLiteral("%1x%1/apps").arg(size);
    if (!output.mkpath(folder) || !image.save(output.filePath(folder + QLatin1Char('/') + name))) {
      std::fprintf(stderr, "murmelo_render_icon: cannot write the %d pixel icon\n", size);
      return 1;
    }
  }
  return 0;
}
