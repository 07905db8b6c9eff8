// Finds a section that the executable carries: here the ELF section of that name in the
// executable's file, for segment "__TEXT" (the helper's property lists go into the sections
// "__info_plist" and "__launchd_plist" through an assembler .incbin).
#ifndef CORVANE_MACHO_GETSECT_H
#define CORVANE_MACHO_GETSECT_H

#include <stdint.h>

#include <mach-o/ldsyms.h>

// The section's bytes (valid for the process's life) and, in *size, its length; NULL (and
// *size 0) when the executable has no such section.
uint8_t *getsectiondata(const struct mach_header_64 *mhp, const char *segname, const char *sectname,
                        unsigned long *size);

#endif
