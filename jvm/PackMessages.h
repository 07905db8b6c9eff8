#pragma once
// What the VM pack flow writes to standard output: its progress and failure messages, left out
// when the launcher is silent, and the checksum's failure lines, which are written in any case.
// Each text is written at once (flushed), so the download's progress marks show as they come.
#include <string_view>

class PackMessages {
public:
    explicit PackMessages(bool silent) : silent_(silent) {}

    // Writes the text unless the launcher is silent.
    void say(std::string_view text) const;
    // Writes the text also when the launcher is silent.
    void always(std::string_view text) const;

private:
    bool silent_;
};
