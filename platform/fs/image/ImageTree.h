#pragma once
// The folders and files of a FAT volume with their attributes and sizes, each
// folder's entries read from a listing of it (ImageListing.h) when it is first
// looked at, and kept while the image is unchanged.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/Entries.h"
#include "platform/fs/image/ImageListing.h"

namespace vistrel::fs {

class ImageTree {
public:
    struct Node {
        std::string path;                   // as stored, from the root: "/WINDOWS/LogoW.sys"; "/" for the root
        std::string name;                   // the last name as stored
        Attributes attributes;              // folder included
        std::uint64_t size = 0;             // of a file, as its directory entry gives it
        std::vector<std::string> children;  // keys of the entries in a folder, in the folder's order
        bool listed = false;                // a folder whose entries were read: children are all of them
    };

    ImageTree();

    // The node at names below the root, each matched without regard to case.
    const Node* find(const std::vector<std::string>& names) const;
    const Node* find(const std::string& path) const;
    const Node& root() const { return *find(std::string("/")); }
    const Node* child(const Node& folder, std::string_view name) const;
    const Node& node(const std::string& key) const { return nodes_.at(key); }
    // Every entry known but the root, in no particular order.
    template <class Visit>
    void forEach(Visit visit) const {
        for (const auto& [key, node] : nodes_)
            if (key != "/") visit(node);
    }

    // Records what an mtools command did: a file or folder now at path (its
    // folder must be known), or nothing there any more.
    void put(const std::string& path, const Attributes& attributes, std::uint64_t size = 0);
    void erase(const std::string& path);
    void setAttributes(const std::string& path, const Attributes& attributes);
    // The entries a listing of the known folder at path found, in place of
    // any known before; the folder is listed from now on.
    void fill(const std::string& path, const std::vector<ListedEntry>& entries);

private:
    static std::string key(std::string_view path);
    Node& ensure(const std::string& path, bool folder);

    std::map<std::string, Node> nodes_;
};

// "/a/b" -> "/a"; "/a" -> "/".
std::string parentOf(const std::string& path);
// "/a" + "b" -> "/a/b"; "/" + "b" -> "/b".
std::string childPath(const std::string& folder, std::string_view name);

}  // namespace vistrel::fs
