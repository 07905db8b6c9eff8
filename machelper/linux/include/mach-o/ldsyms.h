// The executable's own image, as the section lookup of <mach-o/getsect.h> takes it.
#ifndef CORVANE_MACHO_LDSYMS_H
#define CORVANE_MACHO_LDSYMS_H

struct mach_header_64;
extern const struct mach_header_64 _mh_execute_header;

#endif
