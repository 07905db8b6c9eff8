// Finds a section that the executable carries. Only the helper's two property-list sections of
// segment "__TEXT" exist here ("__info_plist" and "__launchd_plist"), made by an assembler
// .incbin into ELF sections of those names.
#ifndef CORVANE_MACHO_GETSECT_H
#define CORVANE_MACHO_GETSECT_H

#include <stdint.h>

#include <mach-o/ldsyms.h>

// The section's bytes and, in *size, its length; NULL (and *size 0) when the executable has no
// such section.
uint8_t *getsectiondata(const struct mach_header_64 *mhp, const char *segname, const char *sectname,
                        unsigned long *size);

#endif
