// The small C-level calls of the platform that the helper uses: the once primitive, the lookup
// of the executable's own sections, and the release of Core Foundation objects.
#define _GNU_SOURCE
#import <Foundation/Foundation.h>
#import <CoreFoundation/CoreFoundation.h>

#include <dispatch/dispatch.h>
#include <elf.h>
#include <mach-o/getsect.h>
#include <pthread.h>
#include <string.h>

void dispatch_once(dispatch_once_t *predicate, dispatch_block_t block)
{
    // ~0 marks a predicate whose block has run. The lock is recursive so that a once block may
    // itself run another predicate's block.
    static pthread_mutex_t lock = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
    if (__atomic_load_n(predicate, __ATOMIC_ACQUIRE) == ~0L) {
        return;
    }
    pthread_mutex_lock(&lock);
    if (*predicate != ~0L) {
        block();
        __atomic_store_n(predicate, ~0L, __ATOMIC_RELEASE);
    }
    pthread_mutex_unlock(&lock);
}

struct mach_header_64 {
    uint32_t magic;
};
const struct mach_header_64 _mh_execute_header = {0xfeedfacf};

// The executable's own file, read once; its section headers tell where each section lies.
static NSData *executableImage;

static void ReadExecutableImage(void)
{
    @autoreleasepool {
        executableImage = [[NSData alloc] initWithContentsOfFile:@"/proc/self/exe"];
    }
}

// The section of the executable's file called name, or NULL when it has none or its headers do
// not hold together.
static const uint8_t *SectionOfExecutable(const char *name, unsigned long *size)
{
    static pthread_once_t once = PTHREAD_ONCE_INIT;
    pthread_once(&once, ReadExecutableImage);
    const uint8_t *image = [executableImage bytes];
    uint64_t length = [executableImage length];
    const Elf64_Ehdr *header = (const Elf64_Ehdr *)image;
    if (length < sizeof *header || memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 ||
        header->e_ident[EI_CLASS] != ELFCLASS64 || header->e_shentsize != sizeof(Elf64_Shdr) ||
        header->e_shoff > length || header->e_shnum > (length - header->e_shoff) / sizeof(Elf64_Shdr) ||
        header->e_shstrndx >= header->e_shnum) {
        return NULL;
    }
    const Elf64_Shdr *sections = (const Elf64_Shdr *)(image + header->e_shoff);
    const Elf64_Shdr *names = &sections[header->e_shstrndx];
    if (names->sh_offset > length || names->sh_size > length - names->sh_offset) {
        return NULL;
    }
    size_t nameLength = strlen(name);
    for (uint16_t i = 0; i < header->e_shnum; i++) {
        const Elf64_Shdr *section = &sections[i];
        if (section->sh_name < names->sh_size && nameLength < names->sh_size - section->sh_name &&
            memcmp(image + names->sh_offset + section->sh_name, name, nameLength + 1) == 0 &&
            section->sh_type == SHT_PROGBITS && section->sh_offset <= length &&
            section->sh_size <= length - section->sh_offset) {
            *size = section->sh_size;
            return image + section->sh_offset;
        }
    }
    return NULL;
}

uint8_t *getsectiondata(const struct mach_header_64 *mhp, const char *segname, const char *sectname,
                        unsigned long *size)
{
    *size = 0;
    if (mhp != &_mh_execute_header || strcmp(segname, "__TEXT") != 0) {
        return NULL;
    }
    const uint8_t *data = SectionOfExecutable(sectname, size);
    if (data == NULL || *size == 0) {
        *size = 0;
        return NULL;
    }
    return (uint8_t *)data;
}

void CFRelease(CFTypeRef cf)
{
    [(id)cf release];
}
