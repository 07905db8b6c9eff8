"""Finishes a linked Windows program of ours, in place:

- points its load configuration directory at its _load_config_used structure
  (common/DllSearchHardening.cpp) and renews the image checksum: the GNU linker of the toolchain
  leaves that directory empty, and without it Windows never reads the structure's
  DependentLoadFlags;
- checks that every delay-imported function still has its thunk: the i686 linker drops the thunk
  of a delay-import library member whose function is called only through its import pointer
  (a dllimport declaration), and the pointer is then null. The build defines _USER32_ and its
  kin so that the headers declare no such function dllimport; this check fails the build should
  a call through a pointer come back.

    python3 FinishProgram.py PROGRAM.exe
"""
import struct
import sys

LOAD_CONFIG = 10  # the index of the directory


def symbols(image):
    """The symbols of the image's COFF symbol table: (name, relative virtual address) for every
    symbol defined in a section."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    symbols_at, symbol_count = struct.unpack_from("<II", image, pe + 12)
    if symbols_at == 0:
        raise SystemExit("FinishProgram.py: the program has no symbol table (stripped?)")
    strings_at = symbols_at + 18 * symbol_count
    table = pe + 24 + struct.unpack_from("<H", image, pe + 20)[0]
    index = 0
    while index < symbol_count:
        entry = symbols_at + 18 * index
        raw = image[entry:entry + 8]
        if raw[:4] == b"\0\0\0\0":
            offset = strings_at + struct.unpack_from("<I", raw, 4)[0]
            name = bytes(image[offset:image.index(b"\0", offset)])
        else:
            name = bytes(raw.rstrip(b"\0"))
        value, section = struct.unpack_from("<Ih", image, entry + 8)
        if section > 0:
            yield name, struct.unpack_from("<I", image, table + 40 * (section - 1) + 12)[0] + value
        index += 1 + image[entry + 17]


def file_offset(image, rva):
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    sections = struct.unpack_from("<H", image, pe + 6)[0]
    table = pe + 24 + struct.unpack_from("<H", image, pe + 20)[0]
    for i in range(sections):
        size, address, _, raw = struct.unpack_from("<IIII", image, table + 40 * i + 8)
        if address <= rva < address + size:
            return raw + rva - address
    raise SystemExit("FinishProgram.py: address 0x%x lies in no section" % rva)


def checksum(image, checksum_at):
    total = 0
    padded = image + (b"\0" if len(image) % 2 else b"")
    for i, (word,) in enumerate(struct.iter_unpack("<H", padded)):
        if i * 2 in (checksum_at, checksum_at + 2):
            continue
        total += word
        total = (total & 0xFFFF) + (total >> 16)
    return (total + len(image)) & 0xFFFFFFFF


def check_delay_imports(image, wide):
    """Fails when a delay-imported function has no thunk: its slot of the delay import address
    table is null while its name is in the delay import name table."""
    pointer = 8 if wide else 4
    form = "<Q" if wide else "<I"
    for name, rva in symbols(image):
        if not name.startswith(b"__DELAY_IMPORT_DESCRIPTOR_"):
            continue
        descriptor = file_offset(image, rva)
        dll_rva, _, iat_rva, int_rva = struct.unpack_from("<IIII", image, descriptor + 4)
        dll = image[file_offset(image, dll_rva):image.index(b"\0", file_offset(image, dll_rva))].decode()
        iat, names = file_offset(image, iat_rva), file_offset(image, int_rva)
        while True:
            entry = struct.unpack_from(form, image, names)[0]
            if entry == 0:
                break
            if struct.unpack_from(form, image, iat)[0] == 0:
                hint_name = file_offset(image, entry & 0xFFFFFFFF)
                function = image[hint_name + 2:image.index(b"\0", hint_name + 2)].decode()
                raise SystemExit("FinishProgram.py: the delay import %s!%s has no thunk: a call through its "
                                 "import pointer (a dllimport declaration) dropped it" % (dll, function))
            iat += pointer
            names += pointer


def main(path):
    with open(path, "rb") as f:
        image = bytearray(f.read())
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    optional = pe + 24
    magic = struct.unpack_from("<H", image, optional)[0]
    wide = magic == 0x20B
    name = b"_load_config_used" if wide else b"__load_config_used"
    rva = dict(symbols(image)).get(name)
    if rva is None:
        raise SystemExit("FinishProgram.py: no %s in the program" % name.decode())
    size = struct.unpack_from("<I", image, file_offset(image, rva))[0]
    directories = optional + (112 if wide else 96)
    count = struct.unpack_from("<I", image, directories - 4)[0]
    if count <= LOAD_CONFIG:
        raise SystemExit("FinishProgram.py: the program has no load configuration directory entry")
    check_delay_imports(image, wide)
    struct.pack_into("<II", image, directories + 8 * LOAD_CONFIG, rva, size)
    checksum_at = optional + 64
    struct.pack_into("<I", image, checksum_at, checksum(image, checksum_at))
    with open(path, "wb") as f:
        f.write(image)


if __name__ == "__main__":
    main(sys.argv[1])
