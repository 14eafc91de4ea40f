#include "widgets/icons.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>

// The pictures are compiled into the static window library; naming the resource here keeps
// the linker from dropping it.
static void InitIconResources() {
    Q_INIT_RESOURCE(icons);
}

namespace plendra {

namespace {

// The style's own disabled look only greys a picture, which leaves dark pictures looking
// usable; a disabled button here is drawn grey and faint, so that it plainly does nothing.
class FaintWhenDisabled : public QIconEngine {
  public:
    explicit FaintWhenDisabled(QIcon picture) : picture_(std::move(picture)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap normal = picture_.pixmap(size, QIcon::Normal, state);
        if (mode != QIcon::Disabled || normal.isNull()) {
            return picture_.pixmap(size, mode, state);
        }
        QImage grey = normal.toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < grey.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
            for (int x = 0; x < grey.width(); ++x) {
                const int level = 128 + qGray(line[x]) / 2;
                line[x] = qRgba(level, level, level, qAlpha(line[x]) * 2 / 5);
            }
        }
        return QPixmap::fromImage(grey);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio = painter->device()->devicePixelRatioF();
        QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, drawn);
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return picture_.actualSize(size, mode, state);
    }

    bool isNull() override { return picture_.isNull(); }

    QIconEngine* clone() const override { return new FaintWhenDisabled(picture_); }

  private:
    QIcon picture_;
};

}  // namespace

QIcon ProgramIcon(const QString& name) {
    static const bool initialised = (InitIconResources(), true);
    Q_UNUSED(initialised);
    const QIcon picture(QStringLiteral(":/icons/%1.svg").arg(name));
    if (picture.isNull()) {
        return picture;
    }
    return QIcon(new FaintWhenDisabled(picture));
}

}  // namespace plendra
