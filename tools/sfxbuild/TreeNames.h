#pragma once
// What Windows would make of the tree sfxbuild is about to pack: the stub unpacks every file on
// Windows, so a tree that Windows cannot hold as it is (a device name, a character Windows
// refuses, a name Windows changes, two paths that differ only in letter case) is refused before
// anything is written.
#include <string>
#include <vector>

// One line for each offending path of the tree (archive names, forward slashes), saying what is
// wrong with it; empty when Windows can hold every path as it is.
std::vector<std::wstring> WindowsNameProblems(const std::vector<std::wstring>& paths);

// The text in upper case as Windows compares file names (the simple Unicode upper case, whatever
// the process's locale).
std::wstring UpperCaseForNames(const std::wstring& text);
