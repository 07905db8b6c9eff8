#pragma once
// What the VM pack flow writes to standard output: its progress and failure messages, left out
// when the launcher is silent, and the checksum's failure lines, which are written in any case.
// Each text is written at once, through the launcher's console writer, so the download's
// progress marks show as they come. Narrow texts are ASCII; a text with a path is wide.
#include <string>
#include <string_view>

class PackMessages {
public:
    explicit PackMessages(bool silent) : silent_(silent) {}

    // Writes the text unless the launcher is silent.
    void say(std::string_view text) const;
    // Writes the text also when the launcher is silent.
    void always(std::string_view text) const;
    void always(const std::wstring& text) const;
    // Ends the line that the last text left open, if it did: some failure messages end without a
    // line end, and the launcher's error line that follows them belongs on a line of its own.
    void endLine() const;

private:
    bool silent_;
    mutable bool lineOpen_ = false;
};
