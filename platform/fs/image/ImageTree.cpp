/*
 * Keeps the known entries in one flat map keyed by lower-cased full path, while each folder node
 * also holds its children's keys, so the two must change together. A put goes through ensure,
 * which links a new node into its parent; fill replaces a folder's content by way of erase and
 * put. Lookups see just what was recorded: a name not found in a folder that is not yet listed may
 * still be on the volume.
 */
#include "platform/fs/image/ImageTree.h"

#include <algorithm>

#include "platform/fs/WinPath.h"

namespace vistrel::fs {

std::string parentOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string childPath(const std::string& folder, std::string_view name) {
    return (folder == "/" ? folder : folder + "/") + std::string(name);
}

std::string ImageTree::key(std::string_view path) {
    std::string k(path);
    std::transform(k.begin(), k.end(), k.begin(), lowerAscii);
    return k;
}

ImageTree::ImageTree() {
    Node root{"/", "", {}, 0, {}};
    root.attributes.folder = true;
    nodes_.emplace("/", std::move(root));
}

// Climbs through parentOf until it meets a known node, at the latest the root made by the
// constructor: for /a/b/c in an empty tree it also creates /a and /a/b as folders, with listed
// still false.
ImageTree::Node& ImageTree::ensure(const std::string& path, bool folder) {
    const std::string k = key(path);
    if (auto it = nodes_.find(k); it != nodes_.end()) {
        it->second.attributes.folder = it->second.attributes.folder || folder;
        return it->second;
    }
    const std::string parent = parentOf(path);
    Node& up = ensure(parent, true);
    up.children.push_back(k);
    Node node{path, path.substr(path.find_last_of('/') + 1), {}, 0, {}};
    node.attributes.folder = folder;
    return nodes_.emplace(k, std::move(node)).first->second;
}

const ImageTree::Node* ImageTree::find(const std::string& path) const {
    auto it = nodes_.find(key(path));
    return it == nodes_.end() ? nullptr : &it->second;
}

const ImageTree::Node* ImageTree::find(const std::vector<std::string>& names) const {
    std::string path = "/";
    for (const std::string& name : names) path = childPath(path, name);
    return find(path);
}

const ImageTree::Node* ImageTree::child(const Node& folder, std::string_view name) const {
    return find(childPath(folder.path, name));
}

// Putting /a/LOGO.SYS where /a/logo.sys is known finds the same node: path and name take the new
// spelling, while children and listed stay.
void ImageTree::put(const std::string& path, const Attributes& attributes, std::uint64_t size) {
    Node& node = ensure(path, attributes.folder);
    node.path = path;
    node.name = path.substr(path.find_last_of('/') + 1);
    node.attributes = attributes;
    node.size = size;
}

void ImageTree::erase(const std::string& path) {
    const std::string k = key(path);
    auto it = nodes_.find(k);
    if (it == nodes_.end() || k == "/") return;
    // Loops over a copy, since each nested erase takes its key out of this node's children.
    for (const std::string& child : std::vector<std::string>(it->second.children)) erase(nodes_.at(child).path);
    nodes_.erase(k);
    if (auto up = nodes_.find(key(parentOf(path))); up != nodes_.end()) std::erase(up->second.children, k);
}

void ImageTree::setAttributes(const std::string& path, const Attributes& attributes) {
    if (auto it = nodes_.find(key(path)); it != nodes_.end()) {
        const bool folder = it->second.attributes.folder;
        it->second.attributes = attributes;
        it->second.attributes.folder = folder;
    }
}

// The folder must be known, or at throws. Subfolders go with everything below them, so one that is
// listed again starts out unread.
void ImageTree::fill(const std::string& path, const std::vector<ListedEntry>& entries) {
    Node& folder = nodes_.at(key(path));
    for (const std::string& child : std::vector<std::string>(folder.children)) erase(nodes_.at(child).path);
    for (const ListedEntry& entry : entries) put(entry.path, entry.attributes, entry.size);
    nodes_.at(key(path)).listed = true;
}

}  // namespace vistrel::fs
