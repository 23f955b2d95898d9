// Screens in the file manager, as installed: `cmake --install` into a folder
// of the test's own, then what a file manager does with what it finds there.
// The MIME database says what a screen file is, and the command that the
// thumbnailer entry names draws it, 4:3, as a PNG of the size asked for; a
// file that is no screen gets no thumbnail and nothing is written.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QUrl>
#include <fstream>
#include <set>
#include <sstream>

#include "assets/art/Bmp.h"
#include "assets/art/SampleScreen.h"
#include "platform/process/Process.h"
#include "tests/fixtures/Command.h"
#include "tests/fixtures/TestDrive.h"

using namespace vistrel;
using namespace vistrel::testing;

namespace {

namespace stdfs = std::filesystem;

// A screen of four quadrants, one colour each: top left, top right, bottom
// left, bottom right.
const art::Rgb kQuadrants[] = {{200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {220, 220, 40}};

std::string quadrantScreen(int firstCycling = 0) {
    art::Palette palette{};
    for (int i = 0; i < 4; ++i) palette[std::size_t(i + 1)] = kQuadrants[i];
    std::vector<std::uint8_t> pixels(320 * 400);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 320; ++x) pixels[std::size_t(y * 320 + x)] = std::uint8_t(1 + (x >= 160) + 2 * (y >= 200));
    return art::writeBmp8(320, 400, palette, pixels, firstCycling);
}

std::string pictureBytes(const QImage& picture, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes.toStdString();
}

std::set<std::string> namesIn(const stdfs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : stdfs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// The value of a key of a desktop-entry style file, "" when it has none.
std::string keyOf(const stdfs::path& file, const std::string& key) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.starts_with(key + "=")) return line.substr(key.size() + 1);
    return "";
}

class Installed : public ::testing::Test {
public:
    void SetUp() override {
        prefix = drive.root() / "prefix";
        // As a user runs it, with the programs of their PATH at hand.
        const char* path = std::getenv("PATH");
        const ProgramRun install =
            runCommand({VISTREL_CMAKE, "--install", VISTREL_BUILD_DIR, "--prefix", prefix.string()}, drive.root(),
                       {std::string("PATH=") + (path ? path : "/usr/bin:/bin")});
        ASSERT_EQ(install.status, 0) << install.out << install.err;
        entry = prefix / "share" / "thumbnailers" / "vistrel.thumbnailer";
        ASSERT_TRUE(stdfs::exists(entry));
    }

    // Runs the command the thumbnailer entry names, as a file manager does:
    // its program found on a PATH that holds the installed programs only, and
    // %s, %i and %o given the size, the file and where the thumbnail goes.
    ProgramRun thumbnail(const std::string& input, int size, const stdfs::path& output) {
        std::istringstream words(keyOf(entry, "Exec"));
        std::vector<std::string> argv;
        for (std::string word; words >> word;) {
            if (word == "%s") word = std::to_string(size);
            else if (word == "%i") word = input;
            else if (word == "%o") word = output.string();
            argv.push_back(argv.empty() ? (prefix / "bin" / word).string() : word);
        }
        return runCommand(argv, drive.root(), {"PATH=" + (prefix / "bin").string()});
    }

    TestDrive drive;
    stdfs::path prefix, entry;
};

// One install for all of it: installs share the build's install manifest.
TEST_F(Installed, ScreensAreKnownByNameAndDrawnAsWindowsShowsThem) {
    EXPECT_EQ(keyOf(entry, "MimeType"), "image/x-win9x-screen;");
    EXPECT_TRUE(stdfs::exists(prefix / "bin" / keyOf(entry, "TryExec")));

    const stdfs::path pics = drive.root() / "pics";
    drive.file(pics / "LOGO.SYS", quadrantScreen());
    drive.file(pics / "animated" / "logo.sys", quadrantScreen(236));
    drive.file(pics / "a folder é" / "logow.sys", quadrantScreen());
    const std::string uri =
        QUrl::fromLocalFile(QString::fromStdString((pics / "a folder é" / "logow.sys").string())).toEncoded().toStdString();
    ASSERT_NE(uri.find("%20"), std::string::npos);
    struct Drawn {
        std::string input;
        int size;
        QSize expected;
    };
    const std::vector<Drawn> drawn = {
        {(pics / "LOGO.SYS").string(), 256, {256, 192}},
        {(pics / "LOGO.SYS").string(), 128, {128, 96}},
        {(pics / "LOGO.SYS").string(), 1024, {1024, 768}},
        {(pics / "animated" / "logo.sys").string(), 256, {256, 192}},
        {uri, 256, {256, 192}},
    };
    for (const Drawn& d : drawn) {
        SCOPED_TRACE(d.input + " at " + std::to_string(d.size));
        const stdfs::path out = drive.root() / "thumbnail.png";
        stdfs::remove(out);
        const ProgramRun run = thumbnail(d.input, d.size, out);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(TestDrive::read(out).substr(0, 8), "\x89PNG\r\n\x1a\n");
        const QImage picture(QString::fromStdString(out.string()));
        ASSERT_EQ(picture.size(), d.expected);
        // Each quadrant where Windows shows it: the 400 rows stretched to three quarters of the width.
        const int w = picture.width(), h = picture.height();
        const QPoint centres[] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(picture.pixelColor(centres[i]), QColor(kQuadrants[i].red, kQuadrants[i].green, kQuadrants[i].blue))
                << "quadrant " << i;
    }

    // No thumbnail, and nothing written, for anything else.
    QImage photo(320, 400, QImage::Format_RGB32);
    photo.fill(Qt::red);
    drive.file(pics / "png" / "logo.sys", pictureBytes(photo, "PNG"));
    drive.file(pics / "truecolour" / "logo.sys", pictureBytes(photo, "BMP"));
    drive.file(pics / "small" / "logo.sys", art::sampleScreenBmp(7, 160, 200));
    drive.file(pics / "cut" / "logo.sys", quadrantScreen().substr(0, 5000));
    drive.file(pics / "text" / "logo.sys", "[boot]\r\n");
    const std::vector<std::string> refused = {
        (pics / "png" / "logo.sys").string(),   (pics / "truecolour" / "logo.sys").string(),
        (pics / "small" / "logo.sys").string(), (pics / "cut" / "logo.sys").string(),
        (pics / "text" / "logo.sys").string(),  (pics / "missing" / "logo.sys").string(),
        "sftp://example.org/logo.sys",
    };
    const std::set<std::string> before = namesIn(drive.root());
    for (const std::string& input : refused) {
        SCOPED_TRACE(input);
        const stdfs::path out = drive.root() / "refused.png";
        const ProgramRun run = thumbnail(input, 256, out);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err.starts_with("vistrel-thumbnailer: " + input + ": ")) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(namesIn(drive.root()), before) << "nothing is written beside the thumbnail either";
    }

    // The install brought the MIME database of its folder up to date, as a
    // package's trigger does.
    ASSERT_TRUE(stdfs::exists(prefix / "share" / "mime" / "mime.cache"));
    const auto gio = process::findProgram("gio");
    ASSERT_TRUE(gio) << "gio (libglib2.0-bin) is not installed";
    const stdfs::path files = drive.root() / "files";
    const std::string screen = quadrantScreen();
    struct Case {
        std::string name, type;
    };
    const std::vector<Case> cases = {
        {"logo.sys", "image/x-win9x-screen"}, {"LOGOW.SYS", "image/x-win9x-screen"},
        {"Logos.Sys", "image/x-win9x-screen"}, {"screen.bmp", "image/bmp"}, {"logo.sys.bak", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drive.file(files / c.name, screen);
        const ProgramRun run = runCommand(
            {gio->string(), "info", "--attributes=standard::content-type", (files / c.name).string()}, drive.root(),
            {"XDG_DATA_HOME=" + (drive.root() / "data").string(),
             "XDG_DATA_DIRS=" + (prefix / "share").string() + ":/usr/share", "HOME=" + drive.root().string()});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string said = run.out.substr(run.out.rfind("standard::content-type: ") + 24);
        if (c.type.empty())
            EXPECT_NE(said, "image/x-win9x-screen\n");
        else
            EXPECT_EQ(said, c.type + "\n");
    }
}

}  // namespace
