// Drive C: on a virtual machine's own disk format, reached through QEMU's
// storage daemon: every kind qemu-img makes from one Windows 95 disk takes an
// install (a qcow2 the Randomizer and a restore too), and afterwards QEMU finds
// the image sound and holding exactly the screens; an overlay is written and
// its base is not; an image another program holds is read but never written;
// an encrypted image and a differencing VHD are refused with their reasons.

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>

#include "tests/platform/VmDisks.h"

namespace vistrel::testing {
namespace {

TEST_F(VmDisks, AQcow2ImageTakesAnInstallTheRandomizerAndARestore) {
    const stdfs::path image = convert("win95.qcow2", "-O qcow2");
    ProgramRun run = vistrel(image, {"install", "Sun"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(screensOf(image, drive.root()), screensOfSeed(100));
    run = vistrel(image, {"status"});
    EXPECT_EQ(run.out.substr(0, run.out.find("Random")),
              "c:\\logo.sys: as in Sun\nC:\\WINDOWS\\logow.sys: as in Sun\nC:\\WINDOWS\\logos.sys: as in Sun\n");

    run = runProgram(drive, VISTREL_RANDOMIZER, drive.library(), drivesIni(image));
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> randomized = screensOf(image, drive.root());
    EXPECT_TRUE(randomized == screensOfSeed(100) || randomized == screensOfSeed(500) ||
                randomized == screensOfSeed(400));

    run = vistrel(image, {"restore"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The first install saved the image's own screens, read through QEMU.
    EXPECT_EQ(TestDrive::read(drive.lib("Originals/logow.sys")), TestDrive::screenBytes(401));
    EXPECT_EQ(screensOf(image, drive.root()), screensOfSeed(400));
    EXPECT_EQ(checked(image), "");
    EXPECT_EQ(leftBehind(drive), "");
}

TEST_F(VmDisks, EveryKindQemuReadsIsWrittenWhereTheVirtualMachineReadsIt) {
    struct Kind {
        const char* name;
        const char* file;
        const char* options;
    };
    const Kind kinds[] = {
        {"qcow2, old version", "win95 v2.qcow2", "-O qcow2 -o compat=0.10"},
        {"VDI", "win95.vdi", "-O vdi"},
        {"VMDK, sparse", "win95.vmdk", "-O vmdk"},
        {"VMDK, flat", "win95 flat.vmdk", "-O vmdk -o subformat=monolithicFlat"},
        {"VMDK, split", "win95 split.vmdk", "-O vmdk -o subformat=twoGbMaxExtentSparse"},
        {"VHDX", "win95.vhdx", "-O vhdx"},
        {"VHD, dynamic", "win95.vhd", "-O vpc"},
        {"VHD, fixed", "win95 fixed.vhd", "-O vpc -o subformat=fixed"},
        {"qcow2 named as a raw image", "win95.img", "-O qcow2"},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const stdfs::path image = convert(kind.file, kind.options);
        const ProgramRun run = vistrel(image, {"install", "Moon"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(screensOf(image, drive.root()), screensOfSeed(500));
        EXPECT_EQ(checked(image), "");
    }
    EXPECT_EQ(leftBehind(drive), "");
}

TEST_F(VmDisks, AnOverlayIsWrittenAndItsBaseIsNot) {
    const stdfs::path base = convert("base.qcow2", "-O qcow2");
    const stdfs::path top = folder / "top.qcow2";
    ASSERT_EQ(std::system(("qemu-img create -q -f qcow2 -F qcow2 -b " + shellQuoted(base.string()) + " " +
                           shellQuoted(top.string()))
                              .c_str()),
              0);
    const std::string baseBefore = TestDrive::read(base);

    const ProgramRun run = vistrel(top, {"install", "Sun"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(screensOf(top, drive.root()), screensOfSeed(100));
    EXPECT_EQ(TestDrive::read(base), baseBefore);
    EXPECT_EQ(checked(top), "");
}

TEST_F(VmDisks, ABackingFileIsOnlyEverThePlainFileTheOverlayNames) {
    const stdfs::path base = convert("base.qcow2", "-O qcow2");
    const std::string baseBefore = TestDrive::read(base);
    auto overlay = [&](const std::string& name, const std::string& backing, const std::string& format) {
        const stdfs::path top = folder / name;
        EXPECT_EQ(std::system(("qemu-img create -q -u -f qcow2 -F " + format + " -b " + shellQuoted(backing) + " " +
                               shellQuoted(top.string()) + " 16M")
                                  .c_str()),
                  0);
        return top;
    };
    struct Case {
        stdfs::path image;
        std::string why;
    };
    const std::string json = "json:{\"driver\": \"qcow2\", \"file\": {\"driver\": \"file\", \"filename\": \"" +
                             base.string() + "\"}}";
    const std::vector<Case> cases = {
        {overlay("json.qcow2", json, "qcow2"),
         "its backing file is named \"" + json + "\", which is no plain file (Vistrel opens a backing file only as a file)"},
        {overlay("nbd.qcow2", "nbd://localhost:10809/win95", "raw"),
         "its backing file is named \"nbd://localhost:10809/win95\", which is no plain file (Vistrel opens a backing "
         "file only as a file)"},
        {overlay("orphan.qcow2", "gone.qcow2", "qcow2"), "its backing file " + (folder / "gone.qcow2").string() + " is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image.string());
        const std::string before = TestDrive::read(c.image);
        ProgramRun run = vistrel(c.image, {"install", "Sun"});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("use disk image " + c.image.string() + ": it is a qcow2 image; " + c.why), std::string::npos)
            << run.err;
        run = vistrel(c.image, {"status"});
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;
        EXPECT_EQ(TestDrive::read(c.image), before);
        stdfs::remove(c.image);
    }

    // The base of an overlay beside it is never written, behind the overlay's back.
    const stdfs::path top = overlay("top.qcow2", "base.qcow2", "qcow2");
    const ProgramRun run = vistrel(base, {"install", "Sun"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("the disk image " + base.string() + " is the backing file of " + top.string() +
                           ", which builds on it: a change here would change that image's disk behind its back; "
                           "nothing was written"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(TestDrive::read(base), baseBefore);
    EXPECT_EQ(leftBehind(drive), "");
}

TEST_F(VmDisks, AnImageAnotherProgramHoldsIsReadAndNeverWritten) {
    const stdfs::path image = convert("held.qcow2", "-O qcow2");
    // A daemon of QEMU's own with the image open for writing and QEMU's lock on
    // it, as a virtual machine running on it holds it.
    const stdfs::path other = drive.root() / "other-view";
    std::ofstream(other).put('\0');
    const std::string pidFile = (drive.root() / "holder.pid").string();
    std::string quotedImage = image.string();
    for (std::size_t at = quotedImage.find(','); at != std::string::npos; at = quotedImage.find(',', at + 2))
        quotedImage.insert(at, ",");
    ASSERT_EQ(std::system(("qemu-storage-daemon --daemonize --pidfile " + shellQuoted(pidFile) +
                           " --blockdev " + shellQuoted("driver=file,node-name=f,filename=" + quotedImage) +
                           " --blockdev driver=qcow2,node-name=q,file=f --export " +
                           shellQuoted("type=fuse,id=e,node-name=q,writable=on,mountpoint=" + other.string()))
                              .c_str()),
              0);
    const std::string before = TestDrive::read(image);

    ProgramRun run = vistrel(image, {"install", "Sun"});
    EXPECT_EQ(run.status, 1);
    // One refusal, naming the holder, before anything is saved or written.
    EXPECT_TRUE(run.err.starts_with("vistrel install: The disk image of drive C: is in use, so nothing was installed.\n"
                                    "  use disk image " + image.string() + ": it is locked by qemu-storage-daemon (process "))
        << run.err;
    EXPECT_FALSE(stdfs::exists(drive.lib("Originals")));
    run = vistrel(image, {"status"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "c:\\logo.sys: in no set of the library") << run.out;

    // The holder ends (its pid file goes a moment before it does), however loaded the machine.
    const int holder = std::stoi(output("cat " + shellQuoted(pidFile)));
    ASSERT_EQ(::kill(holder, SIGTERM), 0);
    // An ended process that nobody has reaped yet has no arguments.
    for (int i = 0; i < 3000 && !process::commandLine(holder).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(TestDrive::read(image), before) << "the image was written while another program held it";
    EXPECT_EQ(leftBehind(drive), "");
}

// A VHD's footer (at its end, and a copy at the start of a dynamic one) with
// its disk type changed, and its checksum made again.
void setVhdType(std::string& bytes, std::uint32_t type) {
    for (std::size_t at : {std::size_t(0), bytes.size() - 512}) {
        char* footer = bytes.data() + at;
        for (int i = 0; i < 4; ++i) footer[60 + i] = char(type >> (24 - 8 * i));
        std::memset(footer + 64, 0, 4);
        std::uint32_t sum = 0;
        for (int i = 0; i < 512; ++i) sum += static_cast<unsigned char>(footer[i]);
        sum = ~sum;
        for (int i = 0; i < 4; ++i) footer[64 + i] = char(sum >> (24 - 8 * i));
    }
}

TEST_F(VmDisks, AnEncryptedImageAndADifferencingVhdAreRefusedWithTheirReasons) {
    const stdfs::path secret = folder / "secret.qcow2";
    // qemu-img times its key derivation in CPU milliseconds and refuses when it measures none, which a
    // fast SHA-256 can make happen; SHA-512 takes long enough, and a second try covers a busy moment.
    const std::string create = "qemu-img create -q -f qcow2 --object secret,id=s,data=pw -o "
                               "encrypt.format=luks,encrypt.key-secret=s,encrypt.iter-time=10,encrypt.hash-alg=sha512 " +
                               shellQuoted(secret.string()) + " 16M";
    int created = -1;
    for (int attempt = 0; attempt < 3 && created != 0; ++attempt) created = std::system(create.c_str());
    ASSERT_EQ(created, 0);
    // A differencing VHD as Virtual PC leaves one; QEMU would read it without its parent.
    const stdfs::path child = convert("child.vhd", "-O vpc");
    std::string bytes = TestDrive::read(child);
    setVhdType(bytes, 4);
    std::ofstream(child, std::ios::binary | std::ios::trunc) << bytes;

    const std::pair<stdfs::path, std::string> cases[] = {
        {secret, "it is a qcow2 image; it is encrypted, and Vistrel opens no image that needs a secret (decrypt it "
                 "with qemu-img convert first)"},
        {child, "it is a differencing VHD; QEMU cannot read the parent image it builds on; merge it into its parent "
                "first"},
    };
    for (const auto& [image, why] : cases) {
        const ProgramRun run = runProgram(drive, VISTREL_RANDOMIZER, drive.library(), drivesIni(image));
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "Randomizer: use disk image " + image.string() + ": " + why + ", so nothing was installed.\n");
    }
    EXPECT_EQ(TestDrive::read(child), bytes);
}

}  // namespace
}  // namespace vistrel::testing
