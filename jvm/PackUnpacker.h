#pragma once
// Unpacking a VM pack: the pack's entries go into the intermediate folder "downloadIntermediary"
// beside it, then the entries of its "vm.zip" into the target folder.
#include <string>

class PackArchive;

// Unpacks every entry of the archive, in archive order, below `base` (a folder path without a
// final backslash or with one). A folder entry creates its folders; a file entry creates its
// missing folders and the file (replacing one that is there) with the entry's attributes, data
// and times. An entry that cannot be written is skipped: its name would leave the base folder or
// is not a plain name there, its file cannot be created or written, or its data is damaged (the
// part written is then removed, so no damaged file stays behind).
void UnpackEntries(PackArchive& archive, const std::wstring& base);

// Creates the folder and every missing folder above it; true when it exists afterwards.
bool CreateFolderChain(const std::wstring& folder);

// Unpacks the pack in two stages: every entry into "downloadIntermediary" beside the pack, then
// every entry of the "vm.zip" found there into `target`, after which "vm.zip" and
// "vm.properties" are removed and so is the intermediate folder when it is then empty. False,
// with the intermediate folder left in place, when the pack or its "vm.zip" does not open as a
// ZIP archive, or when there is no target folder.
bool UnpackPack(const std::wstring& pack, const std::wstring& target);
