// The outline of a filled shape (the glyphs of a text), drawn from the
// shape's coverage mask and its distance transform rather than by stroking
// its path with a wide pen.
//
// Stroking glyph paths is costly: a CJK glyph has dozens of curves, and the
// stroked outline is a path of thousands of self-overlapping pieces whose
// filling grows with the pen's width (tens of milliseconds for a line of
// text at 2 points, hundreds at a few hundred points). Here the work is a
// fixed number of passes over the pixels the outline can reach, which are
// never more than the device (or the clip) holds, whatever the width.

#include "platform/ui/QtBridge.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace platform {

namespace {

constexpr float FAR = std::numeric_limits<float>::infinity();
constexpr int NONE = -1;

// Working storage, kept from one outline to the next: fresh large buffers
// for every outline would cost more in page faults than the passes
// themselves.
struct Scratch {
    std::vector<std::uint8_t> cover;
    std::vector<int> row, outsideNearest, insideNearest, v;
    std::vector<float> outsideDist2, insideDist2, f, z;
    std::vector<QRgb> ink;
};

Scratch& scratch() {
    thread_local Scratch s;
    return s;
}

// Squared distances from every pixel of the w x h part at (x0, y0) of a grid
// `stride` wide to its nearest feature pixel in that part (feature(i)
// true, i an index into the grid), and that feature's grid index (NONE when
// there is none). Exact: one pass down and up the columns for the vertical
// distance, then the lower envelope of parabolas along each row
// (Felzenszwalb and Huttenlocher).
template <class IsFeature>
void nearestFeatures(int stride, int x0, int y0, int w, int h, IsFeature feature, std::vector<float>& dist2,
                     std::vector<int>& nearest, Scratch& s) {
    const std::size_t n = std::size_t(w) * std::size_t(h);
    auto at = [&](int x, int y) { return std::size_t(y0 + y) * stride + std::size_t(x0 + x); };
    // The nearest feature row in each column, above and then below.
    s.row.assign(n, NONE);
    int* row = s.row.data();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            if (feature(at(x, y)))
                row[i] = y;
            else if (y > 0)
                row[i] = row[i - w];
        }
    for (int y = h - 2; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            const int below = row[i + w];
            if (below == NONE) continue;
            if (row[i] == NONE || std::abs(below - y) < std::abs(y - row[i])) row[i] = below;
        }
    // Along each row.
    dist2.assign(n, FAR);
    nearest.assign(n, NONE);
    s.f.resize(std::size_t(w) + 1);
    s.v.resize(std::size_t(w) + 1);
    s.z.resize(std::size_t(w) + 2);
    float* f = s.f.data();
    int* v = s.v.data();
    float* z = s.z.data();
    for (int y = 0; y < h; ++y) {
        const std::size_t base = std::size_t(y) * w;
        int k = -1;
        for (int q = 0; q < w; ++q) {
            const int r = row[base + q];
            if (r == NONE) continue;
            const float dy = float(r - y);
            f[q] = dy * dy;
            float sq = -FAR;
            while (k >= 0) {
                const int p = v[k];
                sq = ((f[q] + float(q) * float(q)) - (f[p] + float(p) * float(p))) / (2.0f * float(q - p));
                if (sq > z[k]) break;
                --k;
            }
            ++k;
            v[k] = q;
            z[k] = k == 0 ? -FAR : sq;
        }
        if (k < 0) continue;
        z[k + 1] = FAR;
        int j = 0;
        for (int x = 0; x < w; ++x) {
            while (z[j + 1] < float(x)) ++j;
            const int p = v[j];
            const float dx = float(x - p);
            dist2[base + x] = dx * dx + f[p];
            nearest[base + x] = int(at(p, row[base + p]));
        }
    }
}

}  // namespace

QRect paintableDeviceArea(const QPainter& qp) {
    // A widget is painted into its window's backing store, whose pixels the
    // device transform addresses: the device is the engine's, not the widget
    // the painter was begun on, and the window's own clip (the widget's
    // area) bounds it.
    const QPaintEngine* engine = qp.paintEngine();
    const QPaintDevice* dev = engine && engine->paintDevice() ? engine->paintDevice() : qp.device();
    const double dpr = dev ? dev->devicePixelRatio() : 1.0;
    QRect limit = dev ? QRect(0, 0, int(std::ceil(dev->width() * dpr)), int(std::ceil(dev->height() * dpr)))
                      : QRect();
    if (engine && !engine->systemClip().isEmpty()) limit &= engine->systemClip().boundingRect();
    if (qp.hasClipping()) limit &= qp.deviceTransform().mapRect(qp.clipBoundingRect()).toAlignedRect();
    return limit;
}

std::size_t strokeShapeContour(QPainter& qp, const QRectF& shapeBounds,
                               const std::function<void(QPainter&)>& paintShape, double width, const QColor& color) {
    if (!(width > 0) || shapeBounds.isEmpty() || color.alpha() == 0) return 0;
    const QTransform toDevice = qp.deviceTransform();
    const QTransform world = qp.worldTransform();
    if (!world.isInvertible() || !toDevice.isInvertible()) return 0;
    // Half the pen, in device pixels (the mean scale of a skewed transform).
    const double scale = std::sqrt(std::abs(toDevice.determinant()));
    const double r = width / 2 * scale;
    if (!(r > 0)) return 0;

    const QRectF deviceBounds = toDevice.mapRect(shapeBounds);

    // The pixels the outline can reach: the shape's box widened by the half
    // pen, within what the painter can paint.
    const QRect limit = paintableDeviceArea(qp);
    if (limit.isEmpty()) return 0;
    // A reach beyond the device is as good as the device itself.
    const double reachLimit = 2.0 * (limit.width() + limit.height() + deviceBounds.width() + deviceBounds.height());
    const int reach = int(std::ceil(std::min(r, reachLimit))) + 2;
    const QRect shapeArea = deviceBounds.toAlignedRect().adjusted(-2, -2, 2, 2);
    const QRect band = shapeArea.adjusted(-reach, -reach, reach, reach) & limit;
    if (band.isEmpty()) return 0;
    // Where the distances are taken: the band, and the parts of the shape
    // outside it that are near enough to reach into it.
    const QRect domain = band | (shapeArea & band.adjusted(-reach, -reach, reach, reach));
    const int w = domain.width(), h = domain.height();
    const std::size_t n = std::size_t(w) * std::size_t(h);

    // The shape's coverage, 0...255 per pixel of the domain.
    Scratch& sc = scratch();
    sc.cover.assign(n, 0);
    std::uint8_t* cover = sc.cover.data();
    const QRect maskArea = shapeArea & domain;
    if (!maskArea.isEmpty()) {
        QImage mask(maskArea.size(), QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        {
            QPainter mp(&mask);
            mp.setRenderHint(QPainter::Antialiasing);
            mp.setTransform(toDevice * QTransform::fromTranslate(-maskArea.x(), -maskArea.y()));
            paintShape(mp);
        }
        for (int y = 0; y < maskArea.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
            std::uint8_t* out = cover + std::size_t(maskArea.y() - domain.y() + y) * w + (maskArea.x() - domain.x());
            for (int x = 0; x < maskArea.width(); ++x) out[x] = std::uint8_t(qAlpha(line[x]));
        }
    }

    // Nothing of the shape near enough: nothing to draw.
    if (std::none_of(cover, cover + n, [](std::uint8_t c) { return c > 0; })) return n;

    sc.ink.resize(std::size_t(band.width()) * std::size_t(band.height()));
    QImage ink(reinterpret_cast<uchar*>(sc.ink.data()), band.width(), band.height(), band.width() * 4,
               QImage::Format_ARGB32_Premultiplied);
    const QRgb premultiplied = color.rgba64().premultiplied().toArgb32();
    const float rf = float(std::min(r, reachLimit));
    if (rf >= std::hypot(float(w), float(h)) + 1) {
        // The pen reaches across everything from anywhere on the contour.
        std::fill(sc.ink.begin(), sc.ink.end(), premultiplied);
    } else {
        // From pixels outside the shape to the nearest touched one, over the
        // domain; from wholly covered ones to the nearest that is not, within
        // the shape's box (which has a border of uncovered pixels). The
        // contour lies within the nearest one at (coverage - 1/2) from its
        // centre, towards the outside.
        nearestFeatures(w, 0, 0, w, h, [&](std::size_t i) { return cover[i] > 0; }, sc.outsideDist2,
                        sc.outsideNearest, sc);
        const QRect inner = maskArea.translated(-domain.topLeft());
        nearestFeatures(w, inner.x(), inner.y(), inner.width(), inner.height(),
                        [&](std::size_t i) { return cover[i] < 255; }, sc.insideDist2, sc.insideNearest, sc);

        // Each pixel of the band: covered by as much of the pen as reaches it.
        for (int y = 0; y < band.height(); ++y) {
            QRgb* out = reinterpret_cast<QRgb*>(ink.scanLine(y));
            const int dy = band.y() - domain.y() + y;
            for (int x = 0; x < band.width(); ++x) {
                const int dx = band.x() - domain.x() + x;
                const std::size_t i = std::size_t(dy) * w + dx;
                float d;
                if (cover[i] == 0) {
                    const int e = sc.outsideNearest[i];
                    d = e == NONE ? FAR : std::sqrt(sc.outsideDist2[i]) - (cover[e] / 255.0f - 0.5f);
                } else if (cover[i] == 255) {
                    // Only inside the shape's box.
                    const std::size_t j =
                        std::size_t(dy - inner.y()) * inner.width() + std::size_t(dx - inner.x());
                    const int e = sc.insideNearest[j];
                    d = e == NONE ? FAR : std::sqrt(sc.insideDist2[j]) + (cover[e] / 255.0f - 0.5f);
                } else {
                    d = std::abs(cover[i] / 255.0f - 0.5f);
                }
                const float a = std::clamp(rf + 0.5f - d, 0.0f, 1.0f);
                if (a <= 0) {
                    out[x] = 0;
                } else if (a >= 1) {
                    out[x] = premultiplied;
                } else {
                    const int A = int(a * 256);
                    out[x] = qRgba((qRed(premultiplied) * A) >> 8, (qGreen(premultiplied) * A) >> 8,
                                   (qBlue(premultiplied) * A) >> 8, (qAlpha(premultiplied) * A) >> 8);
                }
            }
        }
    }

    // Onto the device pixel for pixel, under the painter's clip, opacity
    // and compositing.
    qp.save();
    const QTransform beyondWorld = world.inverted() * toDevice;  // view and pixel ratio
    qp.setWorldTransform(QTransform::fromTranslate(band.x(), band.y()) * beyondWorld.inverted());
    qp.drawImage(QPointF(0, 0), ink);
    qp.restore();
    return n;
}

}  // namespace platform
