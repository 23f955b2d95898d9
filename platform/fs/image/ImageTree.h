#pragma once
// Every folder and file of a FAT volume with its attributes, read at once
// from one mtools listing (mattrib -X -/: the attribute letters, D for a
// folder, and the path) and kept while the image is unchanged.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/Entries.h"

namespace vistrel::fs {

class ImageTree {
public:
    struct Node {
        std::string path;                   // as stored, from the root: "/WINDOWS/LogoW.sys"; "/" for the root
        std::string name;                   // the last name as stored
        Attributes attributes;              // folder included
        std::vector<std::string> children;  // keys of the entries in a folder, in the folder's order
    };

    ImageTree();
    // From the output of `mattrib -X -/ ::/`.
    static ImageTree parse(std::string_view listing);

    // The node at names below the root, each matched without regard to case.
    const Node* find(const std::vector<std::string>& names) const;
    const Node* find(const std::string& path) const;
    const Node& root() const { return *find(std::string("/")); }
    const Node* child(const Node& folder, std::string_view name) const;
    const Node& node(const std::string& key) const { return nodes_.at(key); }

    // Records what an mtools command did: a file or folder now at path (its
    // folder must be known), or nothing there any more.
    void put(const std::string& path, const Attributes& attributes);
    void erase(const std::string& path);
    void setAttributes(const std::string& path, const Attributes& attributes);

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
