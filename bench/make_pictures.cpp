// bench_pictures FOLDER: draws the pictures the conversion benchmark converts,
// photographs (JPEG) and drawings (PNG), each at 1920 x 1080 and 640 x 480.
// Every run draws the same pixels.

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Smooth noise on a grid of random values, several octaves: clouds, hills, foliage.
class Noise {
public:
    // The grid comes from a seeded mt19937, whose sequence the C++ standard fixes, so one seed
    // gives the same values in each run. Each value lies from 0 to 0.9999.
    explicit Noise(unsigned seed) : values_(kSize * kSize) {
        std::mt19937 random(seed);
        for (float& v : values_) v = float(random() % 10000) / 10000.0f;
    }
    // Adds six octaves with amplitudes 1, 0.5 down to 0.03125 and divides by their sum, 1.96875.
    // The result therefore stays between 0 and 1, and the thresholds in photograph, such as 0.45
    // and 0.55, depend on that range.
    float at(double x, double y) const {
        float sum = 0, weight = 0, amplitude = 1;
        for (int octave = 0; octave < 6; ++octave) {
            sum += amplitude * smooth(x, y);
            weight += amplitude;
            // At a factor of exactly 2, each grid point of one octave would also be a grid point
            // of the next; 2.03 lets them drift apart away from the origin.
            x *= 2.03;
            y *= 2.03;
            amplitude *= 0.5f;
        }
        return sum / weight;
    }

private:
    static constexpr int kSize = 256;
    // The masks wrap both coordinates, so the noise repeats after 256 cells and the neighbour at
    // x0 + 1 stays inside the array: 256 reads column 0, -1 reads column 255. This works only
    // while kSize is a power of two.
    float cell(int x, int y) const { return values_[std::size_t((y & (kSize - 1)) * kSize + (x & (kSize - 1)))]; }
    // Blends the four surrounding cells, with weights eased by 3f² - 2f³: a fraction of 0.25
    // becomes 0.15625. The slope of that curve is zero at 0 and 1, so no creases show along the
    // cell borders.
    float smooth(double x, double y) const {
        const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        const double fx = x - x0, fy = y - y0;
        const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
        const double top = cell(x0, y0) + (cell(x0 + 1, y0) - cell(x0, y0)) * sx;
        const double bottom = cell(x0, y0 + 1) + (cell(x0 + 1, y0 + 1) - cell(x0, y0 + 1)) * sx;
        return float(top + (bottom - top) * sy);
    }
    std::vector<float> values_;
};

// Rounds, then clamps. The clamp is needed because glow and grain push values out of range and
// qRgb keeps just the low eight bits: 260 would come out as 4.
int channel(double v) { return std::clamp(int(std::lround(v)), 0, 255); }

// A landscape: sky with clouds and a low sun, hills, a lake reflecting the sky,
// foliage in the foreground, and the grain of a camera.
QImage photograph(int width, int height, unsigned seed) {
    const Noise noise(seed);
    std::mt19937 grain(seed * 7 + 1);
    std::normal_distribution<double> sensor(0, 3.0);
    QImage image(width, height, QImage::Format_RGB32);
    const double sunX = 0.68, sunY = 0.32;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width, v = double(y) / height;
            // Evaluated from left to right, so v makes the whole product floating point. height /
            // width on its own would be an integer division and give 0 for both picture sizes.
            const double n = noise.at(u * 6, v * 6 * height / width * 1.8);
            // The skyline depends on the column alone, as the second noise coordinate is fixed. It
            // lies between about 0.47 and 0.69, so it stays above the 0.72 where the foreground
            // begins and each column has some hill.
            const double hill = 0.52 + 0.12 * noise.at(u * 3 + 11, 3.3) - 0.05 * std::sin(u * 5);
            double r, g, b;
            if (v < hill) {
                // The vertical distance is converted to units of the width, which keeps the glow
                // round in both aspect ratios. Of the two terms below, the fast falling one forms
                // the sun's disc and the slow one its halo: at d = 0.1 they give about 0.447 and
                // 0.005.
                const double d = std::hypot(u - sunX, (v - sunY) * height / width);
                const double glow = std::exp(-d * 9) * 1.1 + std::exp(-d * 60) * 2.0;
                // No cloud up to a noise of 0.45, full cloud from about 0.78. The lines below then
                // move the sky colour at most 80 percent of the way to the cloud colour.
                const double cloud = std::clamp((noise.at(u * 4 + 5, v * 9) - 0.45) * 3.0, 0.0, 1.0);
                r = 70 + 120 * v + 200 * glow;
                g = 110 + 90 * v + 150 * glow;
                b = 200 - 30 * v + 60 * glow;
                r += (235 - r) * cloud * 0.8;
                g += (225 - g) * cloud * 0.8;
                b += (220 - b) * cloud * 0.8;
            } else if (v < 0.72) {
                const double shade = 0.6 + 0.6 * n;
                r = 60 * shade + 20 * (v - hill) * 10;
                g = 95 * shade;
                b = 55 * shade;
            } else {
                // Foliage over a lake: leaves where the noise is high, water between.
                const double leaf = noise.at(u * 40 + 3, v * 40);
                if (leaf > 0.55) {
                    r = 40 + 120 * (leaf - 0.55) * 4;
                    g = 90 + 140 * (leaf - 0.55) * 3;
                    b = 30;
                } else {
                    const double ripple = 0.5 + 0.5 * std::sin(v * 300 + 8 * noise.at(u * 10, v * 30));
                    r = 60 + 40 * ripple;
                    g = 100 + 50 * ripple;
                    b = 150 + 60 * ripple;
                }
            }
            line[x] = qRgb(channel(r + sensor(grain)), channel(g + sensor(grain)), channel(b + sensor(grain)));
        }
    }
    return image;
}

// A drawing: flat colours, gradients, outlines and lettering, as a paint
// program or a poster gives them.
QImage drawing(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(20, 30, 90));
    sky.setColorAt(1, QColor(230, 120, 60));
    p.fillRect(image.rect(), sky);
    // Lengths are given for a width of 640 and scaled from there, so at 1920 the outline is 6
    // pixels wide. Positions are drawn modulo the real width and height instead, so the small
    // drawing is no scaled copy of the large one.
    const double s = width / 640.0;
    for (int i = 0; i < 40; ++i) {
        const QColor colour = QColor::fromHsv(int(random() % 360), 120 + int(random() % 136), 150 + int(random() % 106));
        p.setPen(QPen(colour.darker(180), 2 * s));
        p.setBrush(colour);
        const QRectF box(random() % width, random() % height, (20 + random() % 140) * s, (20 + random() % 140) * s);
        switch (i % 4) {
        case 0: p.drawEllipse(box); break;
        case 1: p.drawRoundedRect(box, 8 * s, 8 * s); break;
        case 2: {
            QPainterPath star;
            for (int k = 0; k < 10; ++k) {
                // Ten corners 36 degrees apart, alternating between the full radius and 0.4 of it,
                // make a five-pointed star. Corner 0 points straight up, since y grows downwards.
                // Only the box's width sets the size.
                const double a = k * M_PI / 5, r = (k % 2 ? 0.4 : 1.0) * box.width() / 2;
                const QPointF at = box.center() + QPointF(r * std::sin(a), -r * std::cos(a));
                k ? star.lineTo(at) : star.moveTo(at);
            }
            star.closeSubpath();
            p.drawPath(star);
            break;
        }
        default: {
            // The focal point sits a third of the way in from the top left, which puts the
            // highlight off centre. The gradient replaces the flat brush set above, and the next
            // pass sets a flat one again.
            QRadialGradient ball(box.center(), box.width() / 2, box.topLeft() + QPointF(box.width() / 3, box.height() / 3));
            ball.setColorAt(0, Qt::white);
            ball.setColorAt(1, colour);
            p.setBrush(ball);
            p.drawEllipse(box);
        }
        }
    }
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(int(72 * s));
    font.setBold(true);
    p.setFont(font);
    p.setPen(QPen(Qt::white));
    p.drawText(image.rect().adjusted(0, 0, 0, -int(height * 0.1)), Qt::AlignHCenter | Qt::AlignBottom,
               QStringLiteral("Windows 95"));
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_pictures FOLDER\n");
        return 2;
    }
    QGuiApplication app(argc, argv);  // fonts for the lettering
    const QString folder = QString::fromLocal8Bit(argv[1]);
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{1920, 1080}, Size{640, 480}}) {
        const QString name = QStringLiteral("%1x%2").arg(size.width).arg(size.height);
        // The first save that fails ends the run, and pictures written before it stay in the
        // folder. The seeds are constants, so both sizes of a picture start from the same random
        // sequence.
        if (!photograph(size.width, size.height, 3).save(folder + "/photo-" + name + ".jpg", "JPEG", 92) ||
            !drawing(size.width, size.height, 5).save(folder + "/drawing-" + name + ".png", "PNG")) {
            std::fprintf(stderr, "bench_pictures: cannot write into %s\n", argv[1]);
            return 1;
        }
    }
    return 0;
}
