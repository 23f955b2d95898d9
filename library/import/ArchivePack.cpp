#include "library/import/ArchivePack.h"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

#include "library/import/ZipNames.h"

namespace vistrel::import {

namespace {

struct ArchiveFree {
    // archive_read_free also closes the file, so dropping the pointer is all the clean-up a reader
    // needs.
    void operator()(archive* a) const { archive_read_free(a); }
};
using Archive = std::unique_ptr<archive, ArchiveFree>;

// libarchive turns names into the locale's character set: while it reads,
// this thread's is UTF-8, whatever the program's is, so that no name is lost.
class Utf8Names {
public:
    // newlocale gives null where the system lacks this locale; the thread then keeps its own and
    // the destructor has nothing to undo.
    Utf8Names() : utf8_(newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr)) {
        if (utf8_) previous_ = uselocale(utf8_);
    }
    ~Utf8Names() {
        if (!utf8_) return;
        // The earlier locale goes back first, because a locale must not be freed while the thread
        // still uses it.
        uselocale(previous_);
        freelocale(utf8_);
    }
    Utf8Names(const Utf8Names&) = delete;
    Utf8Names& operator=(const Utf8Names&) = delete;

private:
    locale_t utf8_;
    locale_t previous_ = nullptr;
};

// Every format and compression libarchive has, but never "raw": a file that
// is no archive must not pass for one.
Archive openReader(const std::filesystem::path& path, std::string& error) {
    Archive a(archive_read_new());
    archive_read_support_filter_all(a.get());
    archive_read_support_format_all(a.get());
    // Reads in blocks of 1 << 16 = 65,536 bytes. The error text belongs to the reader, so it is
    // copied out before the return frees it.
    if (archive_read_open_filename(a.get(), path.c_str(), 1 << 16) != ARCHIVE_OK) {
        error = archive_error_string(a.get()) ? archive_error_string(a.get()) : "cannot be read";
        return nullptr;
    }
    return a;
}

std::string reason(archive* a) {
    const char* text = archive_error_string(a);
    return text ? text : "the archive is damaged";
}


std::string stoppedAfter(const std::string& last, const std::string& why) {
    return (last.empty() ? "at its first entry" : "after " + last) + ": " + why;
}

std::string insideOf(const std::string& name, const std::string& why) { return "inside " + name + ": " + why; }

PackEntry entryOf(archive_entry* e) {
    PackEntry entry;
    const char* name = archive_entry_pathname(e);
    entry.name = readableName(name ? name : "");
    const mode_t type = archive_entry_filetype(e);
    // Hard links are tested first, as such an entry can carry the type of a regular file.
    entry.kind = archive_entry_hardlink(e) || type == AE_IFLNK ? EntryKind::Link
                 : type == AE_IFDIR                             ? EntryKind::Folder
                 : type == AE_IFREG                             ? EntryKind::File
                                                                : EntryKind::Other;
    entry.sizeKnown = archive_entry_size_is_set(e);
    // An unset or negative size becomes 0 and so adds nothing to the total in list; read still
    // counts the real bytes.
    entry.size = entry.sizeKnown && archive_entry_size(e) > 0 ? std::uint64_t(archive_entry_size(e)) : 0;
    entry.encrypted = archive_entry_is_encrypted(e);
    return entry;
}

// An entry whose name libarchive could not convert: the archive marks it as
// UTF-8 and it is not. Its bytes are had from a ZIP's directory, to be shown.
void markUnreadableName(PackEntry& entry, archive* a, const std::filesystem::path& path, std::size_t index,
                        std::vector<std::string>& rawNames, const ImportLimits& limits) {
    entry.nameProblem = "a name that is not valid UTF-8, though the archive says it is";
    if ((archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) != ARCHIVE_FORMAT_ZIP) return;
    if (rawNames.empty()) rawNames = zipEntryNames(path, limits.entries);
    // Taken only when it is a name that cannot be the one read: one that is not UTF-8.
    if (index < rawNames.size() && readableName(rawNames[index]) != rawNames[index]) entry.name = rawNames[index];
}

class ArchivePack : public PackSource {
public:
    ArchivePack(std::filesystem::path path, Archive opened) : path_(std::move(path)), opened_(std::move(opened)) {}

    PackKind kind() const override { return PackKind::Archive; }

    PackListing list(const ImportLimits& limits) override {
        Utf8Names names;
        PackListing out;
        Archive a = take();
        if (!a) {
            out.refusal = error_;
            return out;
        }
        std::uint64_t total = 0;
        std::vector<std::string> rawNames;  // read only when a name cannot be
        archive_entry* e = nullptr;
        for (;;) {
            const int r = archive_read_next_header(a.get(), &e);
            if (r == ARCHIVE_EOF) break;
            if (r < ARCHIVE_WARN) {
                // A 7-Zip archive whose headers are encrypted shows nothing, not even its names.
                if (out.entries.empty() && archive_read_has_encrypted_entries(a.get()) > 0) {
                    out.refusal = "it is encrypted, even its list of entries, and Vistrel asks for no password";
                    break;
                }
                out.stopped = stoppedAfter(out.entries.empty() ? "" : out.entries.back().name, reason(a.get()));
                break;
            }
            if (out.entries.size() == limits.entries) {
                out.refusal = "it holds more than " + std::to_string(limits.entries) + " entries";
                break;
            }
            out.entries.push_back(entryOf(e));
            if (!archive_entry_pathname(e))
                markUnreadableName(out.entries.back(), a.get(), path_, out.entries.size() - 1, rawNames, limits);
            total += out.entries.back().size;
            if (total > limits.totalBytes) {
                out.refusal = "it would expand to more than " + megabytes(limits.totalBytes);
                break;
            }
        }
        if (!out.refusal.empty()) out.entries.clear();
        return out;
    }

    ReadStop read(const std::vector<std::size_t>& wanted, const ImportLimits& limits,
                  const std::function<bool(EntryBytes)>& deliver) override {
        Utf8Names names;
        Archive a = take();
        if (!a) return {error_};
        std::uint64_t total = 0;
        std::size_t index = 0, next = 0;
        std::string last;  // the raw name of the entry last read, for where a damaged archive stopped
        archive_entry* e = nullptr;
        while (next < wanted.size()) {
            const int r = archive_read_next_header(a.get(), &e);
            if (r == ARCHIVE_EOF) return {stoppedAfter(readableName(last), "the archive ended sooner than its listing")};
            if (r < ARCHIVE_WARN) return {stoppedAfter(readableName(last), reason(a.get()))};
            const char* name = archive_entry_pathname(e);
            last = name ? name : "";
            if (index++ != wanted[next]) continue;
            EntryBytes got{wanted[next++], {}, {}};
            if (archive_entry_size_is_set(e) && std::uint64_t(archive_entry_size(e)) <= limits.entryBytes)
                got.bytes.reserve(std::size_t(archive_entry_size(e)));
            for (;;) {
                const void* block = nullptr;
                std::size_t size = 0;
                la_int64_t offset = 0;
                const int d = archive_read_data_block(a.get(), &block, &size, &offset);
                if (d == ARCHIVE_EOF) break;
                if (d < ARCHIVE_WARN) {
                    // Nothing after it can be read: where it stopped names the entry.
                    if (d == ARCHIVE_FATAL) return {insideOf(readableName(last), reason(a.get())), got.index};
                    got.error = "damaged: " + reason(a.get());
                    break;
                }
                // Bounded however the entry's header understated it.
                const std::uint64_t end = std::uint64_t(offset) + size;
                if (offset < 0 || std::uint64_t(offset) < got.bytes.size() || end > limits.entryBytes) {
                    got.error = "larger than any picture Vistrel reads (" + megabytes(limits.entryBytes) + ")";
                    break;
                }
                total += end - got.bytes.size();
                if (total > limits.totalBytes)
                    return {insideOf(readableName(last), "the archive would expand to more than " + megabytes(limits.totalBytes)),
                            got.index};
                // A hole of a sparse entry reads as zeros.
                got.bytes.resize(std::size_t(offset));
                got.bytes.append(static_cast<const char*>(block), size);
            }
            if (!got.error.empty()) got.bytes.clear();
            if (!deliver(std::move(got))) return {};
        }
        return {};
    }

private:
    // The reader of the first pass is the one openArchive tried; each later pass opens anew.
    Archive take() {
        // Moving out leaves opened_ null, which sends the next pass to openReader; if that fails,
        // error_ holds the reason for the caller.
        if (opened_) return std::move(opened_);
        return openReader(path_, error_);
    }

    std::filesystem::path path_;
    Archive opened_;
    std::string error_;
};

}  // namespace

std::unique_ptr<PackSource> openArchive(const std::filesystem::path& path) {
    Utf8Names names;
    std::string error;
    Archive a = openReader(path, error);
    if (!a) return nullptr;
    // No header has been read from this reader yet, so the first pass begins at the first entry.
    return std::make_unique<ArchivePack>(path, std::move(a));
}

}  // namespace vistrel::import
