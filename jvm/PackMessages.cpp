#include "PackMessages.h"

#include <cstdio>

void PackMessages::say(std::string_view text) const {
    if (!silent_) always(text);
}

void PackMessages::always(std::string_view text) const {
    if (text.empty()) return;
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    lineOpen_ = text.back() != '\n';
}

void PackMessages::endLine() const {
    if (lineOpen_) always("\n");
}
