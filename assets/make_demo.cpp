// make-demo LIBRARY_DIR DRIVE_C_DIR: draws the demo library of screen sets and the
// screens "installed" on a virtual C: drive. Files that already exist are kept.
// make-demo --samples DIR: draws the sample sets a new library of Vistrel's own
// starts with, as the group "Samples" in DIR.

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "assets/art/Bmp.h"
#include "assets/art/MedianCut.h"

namespace {

namespace fs = std::filesystem;
using vistrel::art::Rgb;

// Screens are 320 x 400 pixels shown stretched to a 4:3 display, so each is drawn
// on a 4:3 canvas of square units and squeezed sideways into the bitmap.
constexpr int kWidth = 320;
constexpr int kHeight = 400;
// About 533.3 units, which the bitmap squeezes to 320 pixels, a factor of 0.6. A disc of radius 40
// is thus stored 48 pixels wide and 80 tall, and looks round again on the stretched display.
constexpr qreal kWide = kHeight * 4.0 / 3.0;

// The values 0, 1 and 2 also index the colour tables of the scenes, so the order here and the
// order of those rows must change together.
enum class Moment { Start, Closing, Off };

using Painter = std::function<void(QPainter&)>;

// The size is in canvas units. The canvas is not scaled vertically, so it also equals bitmap rows.
QFont font(const char* family, int pixels, bool bold = false, bool italic = false) {
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

void fillVertical(QPainter& p, const QRectF& area, const QColor& top, const QColor& bottom) {
    // The gradient spans exactly the given area, so two areas that meet, such as sky and sea, each
    // run through their full colour range.
    QLinearGradient g(area.topLeft(), area.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(area, g);
}

// Centred text with a soft shadow so it reads on any background.
void caption(QPainter& p, const QString& text, const QFont& f, const QColor& colour, qreal y) {
    // `y` is the top of the text, not its baseline. The box spans the whole canvas, which centres
    // the line, and is two font sizes high so that descenders fit.
    const QRectF box(0, y, kWide, f.pixelSize() * 2.0);
    p.setFont(f);
    p.setPen(QColor(0, 0, 0, 140));
    // The shadow goes first, two units to the right and down, so the text lies on top of it.
    p.drawText(box.translated(2, 2), Qt::AlignHCenter | Qt::AlignTop, text);
    p.setPen(colour);
    p.drawText(box, Qt::AlignHCenter | Qt::AlignTop, text);
}

void glowDisc(QPainter& p, QPointF centre, qreal radius, const QColor& colour) {
    // The halo reaches three radii out: a disc of radius 40 glows as far as 120 units from its
    // centre. Inner and outer colour differ in alpha alone, so the glow fades without changing its
    // hue.
    QRadialGradient halo(centre, radius * 3);
    QColor inner = colour;
    inner.setAlpha(110);
    QColor outer = colour;
    outer.setAlpha(0);
    halo.setColorAt(0, inner);
    halo.setColorAt(1, outer);
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(centre, radius * 3, radius * 3);
    p.setBrush(colour);
    p.drawEllipse(centre, radius, radius);
}

void crescent(QPainter& p, QPointF centre, qreal radius, const QColor& colour) {
    QPainterPath moon;
    moon.addEllipse(centre, radius, radius);
    QPainterPath bite;
    // The circle cut out is a little smaller and moved right and up, which leaves the crescent on
    // the lower left. For radius 38 it has radius 34.2 and lies 17.1 to the right and 7.6 up. It
    // is subtracted from the path rather than painted over, so the sky and halo show through.
    bite.addEllipse(centre + QPointF(radius * 0.45, -radius * 0.2), radius * 0.9, radius * 0.9);
    QRadialGradient halo(centre, radius * 2.5);
    halo.setColorAt(0, QColor(colour.red(), colour.green(), colour.blue(), 60));
    halo.setColorAt(1, QColor(colour.red(), colour.green(), colour.blue(), 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(centre, radius * 2.5, radius * 2.5);
    p.setBrush(colour);
    p.drawPath(moon.subtracted(bite));
}

void stars(QPainter& p, int count, qreal maxY, unsigned seed) {
    // A generator of its own with a fixed seed, so a scene's stars do not depend on what was drawn
    // before.
    std::mt19937 random(seed);
    std::uniform_real_distribution<qreal> x(0, kWide), y(0, maxY), size(0.5, 1.8);
    std::uniform_int_distribution<int> light(120, 255);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const int l = light(random);
        // Slightly blue: the blue channel gets 30 more, capped at 255, so a lightness of 240 gives
        // 255 and not 270.
        p.setBrush(QColor(l, l, std::min(255, l + 30)));
        const qreal r = size(random);
        p.drawEllipse(QPointF(x(random), y(random)), r, r);
    }
}

// A rolling skyline from (0, base) to (kWide, base) with the given humps.
QPainterPath hills(qreal base, std::initializer_list<QPointF> crests) {
    // The control point lies halfway to the crest but already at its height, so the curve arrives
    // there level: from (0, 300) to a crest at (120, 270) it is (60, 270). Crests must be listed
    // from left to right.
    QPainterPath path(QPointF(0, base));
    QPointF last(0, base);
    for (const QPointF& crest : crests) {
        path.quadTo(QPointF((last.x() + crest.x()) / 2, crest.y()), crest);
        last = crest;
    }
    // Closes the shape down to the canvas's lower edge, so that the hill is a solid area which
    // covers whatever was painted behind it.
    path.lineTo(kWide, base);
    path.lineTo(kWide, kHeight);
    path.lineTo(0, kHeight);
    path.closeSubpath();
    return path;
}

void nightSky(QPainter& p, Moment m) {
    // Only the start screen has the brighter sky. The closing screen shares the dark one with the
    // last screen but keeps the full number of stars and the larger moon.
    const bool start = m == Moment::Start;
    fillVertical(p, QRectF(0, 0, kWide, kHeight),
                 start ? QColor(0x06, 0x0c, 0x2e) : QColor(0x02, 0x04, 0x14),
                 start ? QColor(0x3a, 0x2c, 0x78) : QColor(0x14, 0x10, 0x34));
    // With the same seed and height, the 90 stars of the last screen are the first 90 of the 160
    // on the others, so the stars thin out without moving. Those that fall behind the hills are
    // painted over below.
    stars(p, m == Moment::Off ? 90 : 160, 300, 7);
    crescent(p, QPointF(400, 90), m == Moment::Off ? 26 : 38, QColor(0xf6, 0xee, 0xc4));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x14, 0x18, 0x44));
    p.drawPath(hills(300, {{120, 270}, {260, 300}, {420, 262}, {kWide, 290}}));
    p.setBrush(QColor(0x06, 0x08, 0x1c));
    p.drawPath(hills(330, {{90, 318}, {230, 300}, {380, 336}, {kWide, 312}}));
    const QColor text(0xe8, 0xe4, 0xff);
    switch (m) {
    case Moment::Start:
        caption(p, "Vistrel", font("Liberation Serif", 64, true, true), text, 140);
        caption(p, "Warming up...", font("Liberation Serif", 26, false, true), text, 350);
        break;
    case Moment::Closing:
        caption(p, "Winding down, one moment please", font("Liberation Serif", 26, false, true), text, 350);
        break;
    case Moment::Off:
        caption(p, "All done. You may switch off now.", font("Liberation Serif", 28, false, true), text, 170);
        break;
    }
}

// Filled by position in the table below, so a new or moved field has to be matched in each of its
// rows.
struct SeaLight {
    QColor skyTop, skyLow, seaTop, seaLow, sun;
    qreal sunY, sunRadius;
};

void seaside(QPainter& p, Moment m) {
    const qreal horizon = 250;
    // One row per Moment, in the order of the enum: a high sun for the start, one sinking into the
    // sea for closing, and a small pale disc for the last screen.
    static const SeaLight lights[] = {
        {{0x4a, 0x9c, 0xe4}, {0xff, 0xee, 0xc0}, {0x2a, 0x86, 0xc0}, {0x0a, 0x3a, 0x70}, {0xff, 0xf4, 0xa8}, 170, 34},
        {{0x30, 0x24, 0x68}, {0xff, 0x8a, 0x3c}, {0x6a, 0x3a, 0x6a}, {0x1a, 0x14, 0x3c}, {0xff, 0xb0, 0x50}, 248, 40},
        {{0x04, 0x06, 0x18}, {0x1a, 0x20, 0x48}, {0x10, 0x18, 0x3c}, {0x02, 0x04, 0x10}, {0xd8, 0xdc, 0xf0}, 80, 16},
    };
    const SeaLight& l = lights[static_cast<int>(m)];
    fillVertical(p, QRectF(0, 0, kWide, horizon), l.skyTop, l.skyLow);
    if (m == Moment::Off)
        stars(p, 80, horizon - 20, 11);
    p.save();
    // The closing sun is centred at 248 with radius 40, so it would reach 38 units below the
    // horizon at 250. The clip cuts that part off, together with the halo's lower part.
    p.setClipRect(QRectF(0, 0, kWide, horizon));
    glowDisc(p, QPointF(kWide / 2, l.sunY), l.sunRadius, l.sun);
    p.restore();
    fillVertical(p, QRectF(0, horizon, kWide, kHeight - horizon), l.seaTop, l.seaLow);

    // Glitter on the water below the sun, narrowing towards the horizon.
    QColor glint = l.sun;
    glint.setAlpha(m == Moment::Off ? 120 : 190);
    p.setPen(QPen(glint, 2));
    for (int row = 0; row < 10; ++row) {
        // The squared term spreads the rows apart towards the viewer: the first lies at 256, the
        // last at 250 + 6 + 64.8 = 320.8.
        const qreal y = horizon + 6 + row * row * 0.8;
        // The remainder makes the lengths uneven, like ripples: rows 6, 7 and 8 give 40, 51 and
        // 62. The right side is drawn at 0.7 of this length, so the glitter is not symmetrical
        // either.
        const qreal half = 10 + row * 5.0 + (row % 3) * 6;
        p.drawLine(QPointF(kWide / 2 - half, y), QPointF(kWide / 2 + half * 0.7, y));
    }
    // For captions on the sky, which is light only on the start screen; the sea is dark enough for
    // white on all that use it.
    const QColor text = m == Moment::Start ? QColor(0x0a, 0x2a, 0x50) : QColor(0xff, 0xf0, 0xd8);
    const QColor onSea(0xff, 0xff, 0xff);
    switch (m) {
    case Moment::Start:
        caption(p, "Seaside", font("Liberation Sans", 54, true), text, 40);
        caption(p, "Warming up...", font("Liberation Sans", 24), onSea, 350);
        break;
    case Moment::Closing:
        caption(p, "The tide is going out. One moment please.", font("Liberation Sans", 22), onSea, 350);
        break;
    case Moment::Off:
        caption(p, "All done. You may switch off now.", font("Liberation Sans", 26, true), text, 140);
        break;
    }
}

void mountains(QPainter& p, Moment m) {
    const QColor skies[3][2] = {
        {{0x6c, 0xb4, 0xf0}, {0xe4, 0xf2, 0xff}},
        {{0x5a, 0x48, 0x90}, {0xf0, 0xa0, 0x80}},
        {{0x06, 0x08, 0x1a}, {0x20, 0x24, 0x44}},
    };
    const int i = static_cast<int>(m);
    fillVertical(p, QRectF(0, 0, kWide, kHeight), skies[i][0], skies[i][1]);
    if (m == Moment::Off)
        stars(p, 110, 220, 23);

    // A factor for QColor::darker, in percent: 100 leaves a colour as it is, 150 divides its
    // brightness by 1.5 and 300 by 3. One number thus darkens all the ridges together.
    const qreal dim = m == Moment::Start ? 100 : m == Moment::Closing ? 150 : 300;
    // The last two points take the shape down to the lower corners, so no sky appears between this
    // ridge and the nearer ones.
    const QPolygonF far{{0, 260}, {70, 190}, {130, 230}, {220, 120}, {300, 210},
                        {370, 150}, {450, 230}, {kWide, 180}, {kWide, kHeight}, {0, kHeight}};
    QPainterPath farPath;
    farPath.addPolygon(far);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x6a, 0x7c, 0xa8).darker(static_cast<int>(dim)));
    p.drawPath(farPath);
    p.save();
    // The snow shapes are rough, with only their lower edges drawn with care. The clip trims them
    // to the outline of the two peaks, so they have to be adjusted when the ridge changes.
    p.setClipPath(farPath);
    // Darkened by a tenth less than the rock, so that the snow still stands out at dusk and at
    // night: 135 against 150, and 270 against 300.
    p.setBrush(QColor(0xf8, 0xfa, 0xff).darker(static_cast<int>(dim * 0.9)));
    p.drawPolygon(QPolygonF{{150, 150}, {190, 170}, {215, 158}, {250, 175}, {290, 150}, {290, 100}, {150, 100}});
    p.drawPolygon(QPolygonF{{340, 180}, {365, 172}, {385, 185}, {410, 170}, {410, 130}, {340, 130}});
    p.restore();
    // From here on each layer is nearer and covers the foot of the one before. The restore brought
    // back the state without a pen, so the ridges have no outlines.
    p.setBrush(QColor(0x3a, 0x5a, 0x50).darker(static_cast<int>(dim)));
    p.drawPolygon(QPolygonF{{0, 290}, {110, 220}, {190, 280}, {280, 230}, {360, 290}, {460, 240},
                            {kWide, 280}, {kWide, kHeight}, {0, kHeight}});
    p.setBrush(QColor(0x1c, 0x30, 0x24).darker(static_cast<int>(dim)));
    p.drawPath(hills(340, {{100, 320}, {260, 345}, {420, 315}, {kWide, 330}}));

    const QColor text(0xff, 0xff, 0xff);
    switch (m) {
    case Moment::Start:
        caption(p, "High Country", font("Liberation Serif", 48, true), QColor(0x1a, 0x30, 0x60), 30);
        caption(p, "Warming up...", font("Liberation Sans", 24), text, 352);
        break;
    case Moment::Closing:
        caption(p, "Heading down the trail, one moment please", font("Liberation Sans", 21), text, 352);
        break;
    case Moment::Off:
        caption(p, "All done. You may switch off now.", font("Liberation Sans", 26, true), text, 90);
        break;
    }
}

void sunrise(QPainter& p) {
    const qreal horizon = 270;
    fillVertical(p, QRectF(0, 0, kWide, horizon), QColor(0x38, 0x5c, 0xb0), QColor(0xff, 0xc8, 0x78));
    const QPointF sun(kWide / 2, horizon);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xf0, 0xb0, 70));
    for (int ray = 0; ray < 12; ++ray) {
        // The rays start at 7, 22 and so on up to 172 degrees and are 6 degrees wide, so the last
        // ends at 178 and all stay above the horizon. With the minus signs below, they sweep from
        // the left over the top to the right. A length of 600 carries them past the upper corners.
        const qreal a = (ray * 15 + 7) * 3.14159265 / 180;
        const qreal b = a + 6 * 3.14159265 / 180;
        p.drawPolygon(QPolygonF{sun, sun + QPointF(-600 * std::cos(a), -600 * std::sin(a)),
                                sun + QPointF(-600 * std::cos(b), -600 * std::sin(b))});
    }
    // Centred on the horizon itself. The field painted next hides the lower half of the disc and
    // its halo, so the order of these two calls matters.
    glowDisc(p, sun, 56, QColor(0xff, 0xe0, 0x70));
    fillVertical(p, QRectF(0, horizon, kWide, kHeight - horizon), QColor(0x6a, 0xa0, 0x40), QColor(0x24, 0x50, 0x1c));
    p.setPen(QPen(QColor(0x2c, 0x60, 0x20), 2));
    // Seventeen lines that are 8 units apart at the horizon and 70 at the lower edge, which gives
    // the field its depth. The outer ones run off the canvas.
    for (int furrow = -8; furrow <= 8; ++furrow)
        p.drawLine(QPointF(kWide / 2 + furrow * 8, horizon), QPointF(kWide / 2 + furrow * 70, kHeight));
    caption(p, "Good morning", font("Liberation Serif", 50, true, true), QColor(0x20, 0x2c, 0x60), 60);
    caption(p, "Warming up...", font("Liberation Sans", 24), QColor(0xff, 0xff, 0xff), 352);
}

// A phosphor terminal: lines of monospaced text and faint scan lines.
void terminal(QPainter& p, Moment m, const QColor& phosphor) {
    QRadialGradient glass(QPointF(kWide / 2, kHeight / 2), kWide * 0.7);
    // A ninth of the phosphor's brightness in the middle, falling to black outwards, so the glass
    // takes its tint from the text colour.
    glass.setColorAt(0, phosphor.darker(900));
    glass.setColorAt(1, QColor(0, 0, 0));
    p.fillRect(QRectF(0, 0, kWide, kHeight), glass);

    const QFont mono = font("Liberation Mono", 18, true);
    const QFont big = font("Liberation Mono", 30, true);
    p.setPen(phosphor);
    // `top` is the baseline of the first line, since drawText with a point places the baseline
    // there. An empty string prints nothing but still moves down 26 units, which makes a blank
    // line: the seven lines of the start screen run from 70 to 226.
    auto lines = [&](std::initializer_list<const char*> text, qreal top) {
        p.setFont(mono);
        qreal y = top;
        for (const char* line : text) {
            p.drawText(QPointF(36, y), QString::fromLatin1(line));
            y += 26;
        }
    };
    switch (m) {
    case Moment::Start:
        lines({"VISTREL  3.0", "", "Checking memory ..... 640K OK", "Counting sheep ...... 3 found",
               "Loading screens ..... done", "", "Warming up..._"}, 70);
        break;
    case Moment::Closing:
        lines({"Saving your work ..... done", "Closing programs ..... done", "Parking the heads ..... ok",
               "", "Winding down,", "one moment please_"}, 90);
        break;
    case Moment::Off:
        caption(p, "ALL DONE.", big, phosphor, 140);
        caption(p, "You may switch off now.", mono, phosphor, 200);
        break;
    }
    // Drawn last, so that the scan lines dim the text as well as the background. They are
    // translucent and three units apart, and one unit is one bitmap row.
    p.setPen(QPen(QColor(0, 0, 0, 90), 1));
    for (int y = 1; y < kHeight; y += 3)
        p.drawLine(QPointF(0, y), QPointF(kWide, y));
}

// The look of the screens that come installed on the virtual drive.
void factory(QPainter& p, Moment m) {
    // The last screen has a plain black look of its own and returns early, so the code below
    // handles only the other two moments.
    if (m == Moment::Off) {
        p.fillRect(QRectF(0, 0, kWide, kHeight), QColor(0, 0, 0));
        caption(p, "Finished.", font("Liberation Sans", 40, true), QColor(0xff, 0xa0, 0x30), 140);
        caption(p, "The power switch is all yours.", font("Liberation Sans", 24), QColor(0xff, 0xa0, 0x30), 200);
        return;
    }
    QLinearGradient backdrop(0, 0, kWide, kHeight);
    backdrop.setColorAt(0, QColor(0x10, 0x80, 0x88));
    backdrop.setColorAt(1, QColor(0x06, 0x20, 0x40));
    p.fillRect(QRectF(0, 0, kWide, kHeight), backdrop);

    // Painted in this order, each over the ones before. The fourth colour value is an alpha below
    // 255, so the overlaps show both colours.
    const struct { QRectF box; QColor colour; } tiles[] = {
        {{150, 90, 130, 100}, {0xe8, 0x40, 0x3c, 220}},
        {{220, 140, 130, 110}, {0x3c, 0xb0, 0x48, 200}},
        {{290, 80, 100, 120}, {0x3a, 0x78, 0xe8, 200}},
        {{180, 200, 80, 60}, {0xf4, 0xc8, 0x30, 220}},
    };
    p.setPen(QPen(QColor(255, 255, 255, 160), 2));
    for (const auto& tile : tiles) {
        p.setBrush(tile.colour);
        p.drawRect(tile.box);
    }
    caption(p, "Vistrel", font("Liberation Sans", 56, true), QColor(0xff, 0xff, 0xff), 270);
    caption(p, m == Moment::Start ? "Starting up..." : "Shutting things down. Hold on a moment.",
            font("Liberation Sans", 22), QColor(0xd0, 0xf0, 0xff), 350);
}

// Paints a screen and stores it as a 320 x 400, 256-colour BMP.
std::string render(const Painter& paint) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        // The painter has a block of its own so that it is finished before the pixels are read
        // below.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Maps the canvas units to the bitmap: 533.3 units across become 320 pixels, while heights
        // stay as they are.
        p.scale(kWidth / kWide, 1.0);
        paint(p);
    }

    std::vector<Rgb> pixels;
    pixels.reserve(static_cast<std::size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        // In this format a pixel is one 32-bit QRgb, which is what allows the cast. The const
        // access spares the image a copy.
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < kWidth; ++x)
            pixels.push_back({static_cast<std::uint8_t>(qRed(line[x])), static_cast<std::uint8_t>(qGreen(line[x])),
                              static_cast<std::uint8_t>(qBlue(line[x]))});
    }
    // The palette is computed from the very pixels it will be used for, at most 256 colours by
    // default, and the conversion then maps the image to that table.
    QList<QRgb> table;
    for (const Rgb& c : vistrel::art::medianCutPalette(pixels))
        table.push_back(qRgb(c.red, c.green, c.blue));
    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8, table);

    // Zero-filled, so entries beyond the colours in use are black.
    vistrel::art::Palette palette{};
    // Read back from the converted image instead of reusing the list above, because the indices
    // refer to this table.
    const QList<QRgb> used = indexed.colorTable();
    for (qsizetype i = 0; i < used.size() && i < 256; ++i)
        palette[i] = {static_cast<std::uint8_t>(qRed(used[i])), static_cast<std::uint8_t>(qGreen(used[i])),
                      static_cast<std::uint8_t>(qBlue(used[i]))};
    std::vector<std::uint8_t> indices;
    indices.reserve(pixels.size());
    for (int y = 0; y < kHeight; ++y)
        indices.insert(indices.end(), indexed.constScanLine(y), indexed.constScanLine(y) + kWidth);
    return vistrel::art::writeBmp8(kWidth, kHeight, palette, indices);
}

// Thrown by the file helpers and caught by this type in main, which prints the message and returns
// 1. It does not derive from std::exception.
struct Failure {
    std::string message;
};

// The error number is passed in because later calls may change errno. When `ok` is true it is
// ignored, so a stale value does no harm.
void require(bool ok, const fs::path& path, int error) {
    if (!ok)
        throw Failure{path.string() + ": " + std::strerror(error)};
}

// True when something (even a dangling link) is already at `path`.
bool present(const fs::path& path) {
    std::error_code ec;
    // symlink_status looks at the link itself and not at its target, which is why a dangling link
    // counts as present.
    const bool there = fs::exists(fs::symlink_status(path, ec));
    // Only "not found" means absent. Any other error, such as a folder that may not be searched,
    // stops the run, since it does not tell whether a file is there.
    if (ec && ec != std::errc::no_such_file_or_directory)
        throw Failure{path.string() + ": " + ec.message()};
    return there;
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::error_code ec;
    // Succeeds when the folder already exists, so the screens of a set can each call this.
    fs::create_directories(path.parent_path(), ec);
    if (ec)
        throw Failure{path.parent_path().string() + ": " + ec.message()};
    // The "x" makes fopen fail if the file exists, so even one that appears after the check in
    // present() is not overwritten.
    std::FILE* file = std::fopen(path.c_str(), "wbx");
    require(file != nullptr, path, errno);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Saved at once because fclose may set errno itself.
    const int writeError = errno;
    // Buffered bytes may reach the disk only now, so a full disk can show up here and the result
    // has to be checked. The file is closed before a failed write is reported, so the handle does
    // not leak.
    const bool closed = std::fclose(file) == 0;
    require(written, path, writeError);
    require(closed, path, errno);
}

void makeIfMissing(const fs::path& path, const Painter& paint) {
    // The screen is rendered only when its file is missing, so a second run over a complete
    // library paints nothing.
    if (!present(path))
        writeFile(path, render(paint));
}

// A set of three screens that share one scene.
void makeSet(const fs::path& folder, const std::function<void(QPainter&, Moment)>& scene) {
    // Each screen is checked on its own: if one of the three was deleted, just that one is drawn
    // again. Capturing `scene` by reference is fine because makeIfMissing paints before it
    // returns.
    makeIfMissing(folder / "logo.sys", [&](QPainter& p) { scene(p, Moment::Start); });
    makeIfMissing(folder / "logow.sys", [&](QPainter& p) { scene(p, Moment::Closing); });
    makeIfMissing(folder / "logos.sys", [&](QPainter& p) { scene(p, Moment::Off); });
}

// The read-me the About box opens, as plain text that any word processor reads.
const char* const kReadMe =
    "Vistrel 3.0 - start-up and shut-down screens for Windows 95\r\n"
    "\r\n"
    "Each folder of this library is a set of up to three screens: logo.sys (shown while\r\n"
    "Windows starts), logow.sys (while it shuts down) and logos.sys (when it is safe to\r\n"
    "switch off). A folder holding a file group.txt is a group of sets.\r\n"
    "\r\n"
    "Click a set to preview it, press Set as Current to install it, and Restore originals\r\n"
    "to put back the screens Vistrel saved the first time it ran. A screen a set lacks\r\n"
    "comes from the Default set, or else from the Originals.\r\n"
    "\r\n"
    "With Randomize Sets checked, a random set is installed each time you log on.\r\n";

// The mark is the file's presence, not its contents. Writing no bytes counts as success in
// writeFile, since fwrite then returns 0, the size asked for.
void makeGroup(const fs::path& group) {
    if (!present(group / "group.txt"))
        writeFile(group / "group.txt", "");
}

// Both sets use the same scene and differ only in the phosphor colour bound here.
void makeTerminals(const fs::path& group) {
    makeSet(group / "Amber", [](QPainter& p, Moment m) { terminal(p, m, QColor(0xff, 0xb0, 0x20)); });
    makeSet(group / "Green Screen", [](QPainter& p, Moment m) { terminal(p, m, QColor(0x40, 0xff, 0x70)); });
}

void makeDemo(const fs::path& library, const fs::path& driveC) {
    makeSet(library / "Night Sky", nightSky);
    makeSet(library / "Seaside", seaside);
    makeSet(library / "Mountains", mountains);
    // A set with just a start screen, so the demo library also has one that lacks the other two.
    makeIfMissing(library / "Sunrise" / "logo.sys", sunrise);

    makeGroup(library / "Retro");
    makeTerminals(library / "Retro");

    // The start screen lies in the root of the drive, the two shut-down screens in its WINDOWS
    // folder. writeFile creates the folders as needed.
    makeIfMissing(driveC / "logo.sys", [](QPainter& p) { factory(p, Moment::Start); });
    makeIfMissing(driveC / "WINDOWS" / "logow.sys", [](QPainter& p) { factory(p, Moment::Closing); });
    makeIfMissing(driveC / "WINDOWS" / "logos.sys", [](QPainter& p) { factory(p, Moment::Off); });
    if (!present(library / "readme.doc"))
        writeFile(library / "readme.doc", kReadMe);
}

// Whole sets only, so that each shows all three of its own screens.
void makeSamples(const fs::path& folder) {
    // Paints with the same functions as the demo library, so a change to a scene shows up in both.
    // Sunrise is left out, having a single screen.
    const fs::path group = folder / "Samples";
    makeGroup(group);
    makeSet(group / "Night Sky", nightSky);
    makeSet(group / "Seaside", seaside);
    makeSet(group / "Mountains", mountains);
    makeTerminals(group);
}

// Qt's own chatter (for example about a missing runtime folder) would break the
// rule that a successful run prints nothing; our failures are reported ourselves.
void quietHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Debug, info and warning messages are dropped. After a fatal one Qt ends the program itself
    // once this returns.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::cerr << message.toStdString() << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    // Both forms take exactly two arguments, so one count serves for both.
    if (argc != 3) {
        std::cerr << "usage: make-demo LIBRARY_DIR DRIVE_C_DIR\n       make-demo --samples DIR\n";
        return 1;
    }
    // Read before the QGuiApplication exists, since that may remove options it recognises from
    // argv.
    const bool samples = std::strcmp(argv[1], "--samples") == 0;
    // Installed before the application object, so that messages from its start-up are filtered
    // too.
    qInstallMessageHandler(quietHandler);
    // Must be set before the application is constructed, which is when Qt picks its platform.
    // Offscreen needs no display, so the tool also runs on a build machine.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Not used by name, but it has to exist while the scenes draw text, because Qt's fonts depend
    // on it.
    QGuiApplication app(argc, argv);
    try {
        if (samples) makeSamples(argv[2]);
        else makeDemo(argv[1], argv[2]);
    } catch (const Failure& failure) {
        std::cerr << "make-demo: " << failure.message << '\n';
        return 1;
    }
    return 0;
}
