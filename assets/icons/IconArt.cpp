/*
 * Draws the icons as vector shapes in grid units, so one set of coordinates serves all sizes. Each
 * image function makes a transparent canvas, scales a painter to the grid and paints from back to
 * front, since later shapes cover earlier ones. The pixmap functions only convert such an image.
 * The title-bar icon goes through an icon engine that puts the drawing off until a size or picture
 * is requested, and then keeps the result.
 */
#include "assets/icons/IconArt.h"

#include <QIconEngine>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <array>

namespace vistrel {

namespace {

// Every icon is designed on a 48 x 48 grid and scaled; outlines stay one device
// pixel wide (a little more at 48) so small sizes keep crisp edges.
constexpr qreal kGrid = 48.0;

// Drawn on an image, so that the icons can be drawn on any thread.
struct Canvas {
    QImage image;
    qreal line;  // outline width in grid units

    // A new QImage has undefined contents, so it must be cleared before anything is blended onto
    // it.
    explicit Canvas(int size) : image(size, size, QImage::Format_ARGB32_Premultiplied), line(lineFor(size)) {
        image.fill(Qt::transparent);
    }
    // The painter's scale shrinks this again: at size 16 it is 48 / 16 = 3 grid units, which come
    // out as 1 pixel; at size 48 it is 1.5 units and 1.5 pixels.
    static qreal lineFor(int size) { return kGrid / size * (size >= 48 ? 1.5 : 1.0); }
};

// The scale is multiplied onto the transform the painter already has, so an origin set by the
// caller is kept.
void begin(QPainter& painter, int size) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / kGrid, size / kGrid);
}

QPen outline(const QColor& colour, qreal width) {
    QPen pen(colour, width);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

}  // namespace

QPixmap programIcon(int size) { return QPixmap::fromImage(programIconImage(size)); }

QImage programIconImage(int size) {
    Canvas canvas(size);
    // Declared after the canvas and so destroyed before it: an image has to outlive the painter
    // working on it. The other image functions rely on the same order.
    QPainter painter(&canvas.image);
    drawProgramIcon(painter, size);
    return canvas.image;
}

void drawProgramIcon(QPainter& painter, int size) {
    // The painter belongs to the caller, so the scale, pens and brushes set here are undone by the
    // restore at the end.
    painter.save();
    begin(painter, size);
    const qreal line = Canvas::lineFor(size);
    const QColor edge(0x40, 0x44, 0x4c);

    // Stand and foot.
    painter.setPen(outline(edge, line));
    painter.setBrush(QColor(0x9a, 0x9e, 0xa6));
    // Reaches from 36 to 42, so that the foot covers its lower end and the cabinet, which ends at
    // 38, its upper end. No gap can show between the parts.
    painter.drawRect(QRectF(20, 36, 8, 6));
    // Gradient coordinates are grid units like the shapes, so they have to follow the foot when it
    // is moved. The same goes for the cabinet's gradient.
    QLinearGradient footShade(0, 41, 0, 46);
    footShade.setColorAt(0, QColor(0xc8, 0xcc, 0xd2));
    footShade.setColorAt(1, QColor(0x8a, 0x8e, 0x96));
    painter.setBrush(footShade);
    painter.drawRoundedRect(QRectF(11, 41, 26, 5), 2, 2);

    // Cabinet.
    QLinearGradient body(0, 3, 0, 38);
    body.setColorAt(0, QColor(0xe8, 0xea, 0xee));
    body.setColorAt(1, QColor(0xb4, 0xb8, 0xc0));
    painter.setBrush(body);
    painter.drawRoundedRect(QRectF(2, 3, 44, 35), 3, 3);

    // Screen with overlapping rectangles.
    const QRectF screen(6, 7, 36, 26);
    painter.setBrush(QColor(0x12, 0x1c, 0x3a));
    painter.drawRect(screen);
    // Limits the clip to the rectangles. The power light lies at 35.5, below the screen's lower
    // edge at 33, and would vanish if the clip were still set.
    painter.save();
    painter.setClipRect(screen);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xe8, 0x40, 0x3c));
    painter.drawRect(QRectF(9, 10, 16, 12));
    // The fourth number is the alpha: the later rectangles let a little of the ones beneath show
    // through.
    painter.setBrush(QColor(0x3c, 0xb0, 0x48, 0xe0));
    painter.drawRect(QRectF(18, 16, 16, 13));
    painter.setBrush(QColor(0x3a, 0x78, 0xe8, 0xd8));
    painter.drawRect(QRectF(27, 10, 12, 14));
    painter.setBrush(QColor(0xf4, 0xc8, 0x30, 0xe0));
    painter.drawRect(QRectF(12, 24, 10, 7));
    painter.restore();

    // Power light.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x30, 0xd0, 0x50));
    painter.drawEllipse(QPointF(40, 35.5), 1.3, 1.3);
    painter.restore();
}

namespace {

// The program icon for title bars, drawn the first time a size of it is asked
// for: a platform that shows no window icon (offscreen, for one) never asks.
class ProgramWindowIconEngine : public QIconEngine {
public:
    // The copy takes the cached icon along, so sizes already drawn are not drawn again.
    QIconEngine* clone() const override { return new ProgramWindowIconEngine(*this); }
    QString key() const override { return QStringLiteral("VistrelProgramIcon"); }
    // Always false, although the cache may still be empty: otherwise the QIcon would count as null
    // before its first use.
    bool isNull() override { return false; }
    // Answered from the table alone, so asking for the sizes does not set off the drawing.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const int size : kSizes) sizes.append(QSize(size, size));
        return sizes;
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return drawn().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return drawn().pixmap(size, mode, state);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        drawn().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

private:
    static constexpr std::array<int, 3> kSizes{16, 32, 48};

    // Fills the cache with all three sizes at the first call; after that the icon is no longer
    // null and is returned as it is. It creates pixmaps, so it belongs on the GUI thread.
    const QIcon& drawn() {
        if (icon_.isNull())
            for (const int size : kSizes) icon_.addPixmap(programIcon(size));
        return icon_;
    }

    QIcon icon_;
};

}  // namespace

// The QIcon takes ownership of the engine.
QIcon programWindowIcon() { return QIcon(new ProgramWindowIconEngine); }

QPixmap groupIcon(int size) { return QPixmap::fromImage(groupIconImage(size)); }

QImage groupIconImage(int size) {
    Canvas canvas(size);
    QPainter painter(&canvas.image);
    begin(painter, size);
    const QColor edge(0x1c, 0x3c, 0x78);
    painter.setPen(outline(edge, canvas.line));

    // Back panel with its tab.
    QPainterPath back;
    // Runs clockwise from the lower left corner. The slope from (17, 8) to (21, 12) is the tab's
    // right side, and the two quadTo calls round the corners.
    back.moveTo(3, 40);
    back.lineTo(3, 10);
    back.quadTo(3, 8, 5, 8);
    back.lineTo(17, 8);
    back.lineTo(21, 12);
    back.lineTo(43, 12);
    back.quadTo(45, 12, 45, 14);
    back.lineTo(45, 40);
    back.closeSubpath();
    painter.setBrush(QColor(0x3a, 0x6c, 0xc0));
    painter.drawPath(back);

    // Front panel.
    QLinearGradient front(0, 16, 0, 42);
    front.setColorAt(0, QColor(0x7c, 0xb0, 0xf0));
    front.setColorAt(1, QColor(0x40, 0x7c, 0xd4));
    painter.setBrush(front);
    // Covers the back panel from 16 downwards, so only the tab and a strip of it remain visible.
    painter.drawRoundedRect(QRectF(3, 16, 42, 26), 2, 2);

    // Highlight along the front's top edge.
    painter.setPen(outline(QColor(0xc8, 0xe0, 0xff), canvas.line));
    // Moving down with the line width keeps it clear of the front's outline at 16: at size 16 it
    // lies at 21, at size 48 at 19.5.
    painter.drawLine(QPointF(5.5, 18 + canvas.line), QPointF(42.5, 18 + canvas.line));
    return canvas.image;
}

QPixmap setIcon(int size) { return QPixmap::fromImage(setIconImage(size)); }

QImage setIconImage(int size) {
    Canvas canvas(size);
    QPainter painter(&canvas.image);
    begin(painter, size);
    const QColor edge(0x50, 0x50, 0x58);
    const QPointF pivot(24, 46);
    const bool tiny = size < 24;  // ruled lines and the bow's loops only blur at 16

    // Three pages fanned out from a point below their middle.
    const QRectF page(12, 4, 24, 32);
    for (const qreal angle : {-18.0, 0.0, 18.0}) {
        painter.save();
        // Turns the page about the pivot instead of the origin. The calls act on a point in
        // reverse order: the pivot is moved to the origin, the page turned, and the pivot moved
        // back.
        painter.translate(pivot);
        painter.rotate(angle);
        painter.translate(-pivot);
        painter.setPen(outline(edge, canvas.line));
        painter.setBrush(angle == 0.0 ? QColor(0xff, 0xff, 0xff) : QColor(0xe4, 0xe8, 0xee));
        painter.drawRect(page);
        if (!tiny) {
            painter.setPen(outline(QColor(0x90, 0xa8, 0xc8), canvas.line));
            for (qreal y = 10; y <= 18; y += 4)
                painter.drawLine(QPointF(16, y), QPointF(32, y));
        }
        painter.restore();
    }

    // The red cord round the stack, with a bow and two loose ends.
    const QColor cord(0xd0, 0x20, 0x28);
    // The tiny cord is wider in grid units to stay visible: 6 units at size 16 are 2 pixels, where
    // 3.2 would be about one.
    QPen band(cord, tiny ? 6.0 : 3.2);
    band.setCapStyle(Qt::FlatCap);
    painter.setPen(band);
    // drawPath fills even an open path, so without this a brush would fill the curve's hollow.
    painter.setBrush(Qt::NoBrush);
    QPainterPath wrap;
    wrap.moveTo(5, 25);
    wrap.quadTo(24, 32, 43, 25);
    painter.drawPath(wrap);

    painter.setPen(outline(cord.darker(150), canvas.line));
    painter.setBrush(cord);
    if (!tiny) {
        painter.drawEllipse(QPointF(19, 27.5), 5, 3.5);
        painter.drawEllipse(QPointF(29, 27.5), 5, 3.5);
    }
    QPen ends(cord, tiny ? 3.0 : 2.4);
    ends.setCapStyle(Qt::RoundCap);
    painter.setPen(ends);
    painter.drawLine(QPointF(23, 30), QPointF(19, 39));
    painter.drawLine(QPointF(25, 30), QPointF(29, 39));
    painter.setPen(outline(cord.darker(150), canvas.line));
    // Drawn last to hide where the loops and ends meet. The cord's curve has its midpoint at (24,
    // 28.5), so a change to the curve has to move the knot as well.
    painter.drawEllipse(QPointF(24, 28.5), 3, 3);  // the knot
    return canvas.image;
}

QIcon overflowIcon(Qt::Orientation orientation, const QColor& colour) {
    QIcon icon;
    for (const int size : {16, 32}) {
        Canvas canvas(size);
        QPainter painter(&canvas.image);
        begin(painter, size);
        if (orientation == Qt::Vertical) {
            // The same chevrons turned a quarter clockwise: right becomes down.
            painter.translate(kGrid, 0);
            // A point (x, y) lands on (48 - y, x): the tip (22, 24) goes to (24, 22), between and
            // below its two ends, which are at height 12.
            painter.rotate(90);
        }
        QPen pen = outline(colour, 4.5);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        for (const qreal left : {12.0, 26.0})
            painter.drawPolyline(QPolygonF({QPointF(left, 14), QPointF(left + 10, 24), QPointF(left, 34)}));
        // The painter must let go of the image before it is turned into a pixmap.
        painter.end();
        icon.addPixmap(QPixmap::fromImage(canvas.image));
    }
    return icon;
}

}  // namespace vistrel
